#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BaseResultados.h"
#include "Numbers.h"
#include "ResultadosNaoMedidos.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "frmResultados.h"

namespace {

class FrmResultadosTest : public BaseResultados {
 protected:
  void SetUp() override {
    BaseResultados::SetUp();
    config.MarcadorMaximo = 2;
    config.MarcadorLA = 0;
    config.NomeMarcador[0] = "M1";
    config.NomeMarcador[1] = "M2";
    config.NomeMarcador[2] = "M3";
    config.UnidadeVelocidade = 1;
  }
  std::unique_ptr<TpFrmCalculos> Janela() {
    auto j = std::make_unique<TpFrmCalculos>(dm);
    j->show();
    QApplication::setActiveWindow(j.get());
    return j;
  }
  static void MostraPagina(TpFrmCalculos& j, QWidget* w) {
    for (int i = 0; i < j.pPageControl->count(); ++i)
      if (j.pPageControl->widget(i)->isAncestorOf(w)) j.pPageControl->setCurrentIndex(i);
  }
  // Types into an edit and leaves it for another.
  void Digita(TpFrmCalculos& j, const QString& coluna, const QString& texto, const QString& proxima = "ERGOMETRO") {
    TDBEdit* e = j.Edit(coluna);
    MostraPagina(j, e);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, texto);
    TDBEdit* outra = j.Edit(proxima);
    MostraPagina(j, outra);
    outra->setFocus();
  }
  TClientDataSet& ergo() { return dm.pTableErgometrias; }
  // The unit shown beside marker n's time.
  static QString UnidadeTempo(const TpFrmCalculos& j, int n) {
    const auto* rotulo = j.findChild<QLabel*>(QString("pLabelUnidadeTempoMarcador%1").arg(n));
    return rotulo ? rotulo->text() : "?";
  }
};

TEST_F(FrmResultadosTest, MostraECalcula) {
  CriaExame({{"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}, {"FCMAXAVAL", 150}, {"FCMAXPREV", 0},
             {"PESO", 70.0}, {"ERGOMETRO", "Bicicleta"}, {"IDADE", 30}, {"TABELA", "AHA"}});
  auto j = Janela();
  EXPECT_EQ(j->windowTitle(), "Resultados");
  EXPECT_GE(j->width(), 600);
  EXPECT_GE(j->height(), 488);
  EXPECT_EQ(j->pLabelVE->text(), "VE BTPS");
  EXPECT_FALSE(j->pEditDistanciaPercorrida->isVisible());
  EXPECT_EQ(j->pGroupBoxMarcador[0]->title(), "M1 (L.A.)");
  EXPECT_EQ(j->pGroupBoxMarcador[2]->title(), QStringLiteral("M3 (Máximo)"));
  EXPECT_EQ(j->pPaineis[4]->text(), "");  // no predicted heart rate
  EXPECT_EQ(ergo().State(), TDataSetState::dsEdit);
  EXPECT_DOUBLE_EQ(ergo().FieldByName("VARIACAOPAS").AsFloat(), 6.0);
  EXPECT_EQ(j->pDBComboBoxAptidao->currentText(), "boa");  // stored "Boa", matched without case
  EXPECT_FALSE(j->Alterado);
  EXPECT_FALSE(j->pBotaoRespostaPAS->isEnabled());
}

// An exam whose pressures were not all taken (0, as a new exam stores them, or never stored): the window,
// which computes the results on opening, shows a pressure not taken and each variation that needs it
// empty, and the pressures taken and the variation of a pair taken as numbers.
TEST_F(FrmResultadosTest, PressaoNaoMedidaMostradaVazia) {
  const QVariant nulo;
  const struct {
    QVariant psMax, psPre, pdMax, pdPre;
    const char* textos;  // PSMAX, PSPREESF, PDMAX, PDPREESF, VARIACAOPAS, VARIACAOPAD
  } casos[] = {
      {170, 120, 85, 80, "170 | 120 | 85 | 80 | 5,0 | 0,5"},
      {170, 0, 85, 0, "170 |  | 85 |  |  | "},
      {170, 120, 85, 0, "170 | 120 | 85 |  | 5,0 | "},
      {170, 120, 85, nulo, "170 | 120 | 85 |  | 5,0 | "},
      {170, 120, 0, 80, "170 | 120 |  | 80 | 5,0 | "},
      {170, 120, nulo, 80, "170 | 120 |  | 80 | 5,0 | "},
      {170, 0, 85, 80, "170 |  | 85 | 80 |  | 0,5"},
      {170, nulo, 85, 80, "170 |  | 85 | 80 |  | 0,5"},
      {0, 120, 85, 80, " | 120 | 85 | 80 |  | 0,5"},
      {nulo, 120, 85, 80, " | 120 | 85 | 80 |  | 0,5"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.textos);
    ApagaExame();
    CriaExame({{"VO2RELMAXAVAL", 35.0}, {"PESO", 70.0}, {"PSMAX", c.psMax}, {"PDMAX", c.pdMax},
               {"PSPREESF", c.psPre}, {"PDPREESF", c.pdPre}});
    auto j = Janela();
    QStringList mostrados;
    for (const char* coluna : {"PSMAX", "PSPREESF", "PDMAX", "PDPREESF", "VARIACAOPAS", "VARIACAOPAD"})
      mostrados << j->Edit(coluna)->text();
    EXPECT_EQ(mostrados.join(" | ").toStdString(), c.textos);
  }
}

// Each input of the derived results in turn not measured (0, or never stored): the window, which
// computes the results on opening, shows every result that uses it empty and the others computed.
TEST_F(FrmResultadosTest, ResultadoVazioSemCadaEntrada) {
  for (const CasoNaoMedido& caso : CasosNaoMedidos()) {
    SCOPED_TRACE(caso.Descricao().toStdString());
    ApagaExame();
    CriaExame(caso.Colunas());
    auto j = Janela();
    const QString mostrados = ResultadosEmLinhas([&](const ResultadoDerivado& r) -> QString {
      if (r.nome.startsWith("PAINEL")) return j->pPaineis[r.nome.mid(7).toUInt()]->text();
      if (r.nome == "GRUPOFUNCIONAL") return j->pDBComboBoxGrupoFuncional->currentText();
      return j->Edit(r.nome)->text();
    });
    EXPECT_EQ(mostrados.toStdString(),
              ResultadosEmLinhas([&](const ResultadoDerivado& r) { return caso.Texto(r); }).toStdString());
  }
}

// Each value with a partner or a total, in turn emptied (or, as the control, typed), left, OK and the
// exam saved: its partner, total and their copies between the markers and the maximum (marker 3) or
// threshold (marker 1) sets are stored empty, never 0; typed, they are stored as computed by hand.
TEST_F(FrmResultadosTest, ParceiroDeValorEsvaziadoFicaVazio) {
  const QVariantMap exame{{"PESO", 70.0},           {"ERGOMETRO", "Bicicleta"}, {"VO2RELMAXAVAL", 30.0},
                          {"VO2ABSMAXAVAL", 2.1},   {"POTMAXAVAL", 140.0},     {"POTRELMAXAVAL", 2.0},
                          {"VO2RELMARCADOR1", 20.0}, {"VO2ABSMARCADOR1", 1.4}, {"POTENCIAMARCADOR1", 105.0},
                          {"POTENCIARELMARCADOR1", 1.5}, {"CALORIASFAT", 30.0}, {"CALORIASCHO", 50.0},
                          {"CALORIASTOT", 80.0},    {"GRAMASFAT", 10.0},       {"GRAMASCHO", 20.0},
                          {"GRAMASTOT", 30.0}};
  const struct {
    const char* coluna;
    const char* digitado;
    QStringList derivados;  // "COLUNA texto typed"
  } casos[] = {
      {"VO2RELMAXAVAL", "35", {"VO2ABSMAXAVAL 2,45", "VO2RELMARCADOR3 35,00", "VO2ABSMARCADOR3 2,45"}},
      {"POTMAXAVAL", "175", {"POTRELMAXAVAL 2,50", "POTENCIAMARCADOR3 175,0", "POTENCIARELMARCADOR3 2,50"}},
      {"POTRELMAXAVAL", "2,5", {"POTMAXAVAL 175,0", "POTENCIAMARCADOR3 175,0", "POTENCIARELMARCADOR3 2,50"}},
      {"VO2RELMARCADOR1", "21", {"VO2ABSMARCADOR1 1,47", "VO2RELLAAVAL 21,00", "VO2ABSLAAVAL 1,47"}},
      {"VO2ABSMARCADOR1", "1,75", {"VO2RELMARCADOR1 25,00", "VO2RELLAAVAL 25,00", "VO2ABSLAAVAL 1,75"}},
      {"POTENCIAMARCADOR1", "140", {"POTENCIARELMARCADOR1 2,00", "POTLAAVAL 140,0", "POTRELLAAVAL 2,00"}},
      {"POTENCIARELMARCADOR1", "2", {"POTENCIAMARCADOR1 140,0", "POTLAAVAL 140,0", "POTRELLAAVAL 2,00"}},
      {"CALORIASFAT", "100", {"CALORIASTOT 150,0"}},
      {"CALORIASCHO", "80", {"CALORIASTOT 110,0"}},
      {"GRAMASFAT", "15", {"GRAMASTOT 35,0"}},
      {"GRAMASCHO", "25", {"GRAMASTOT 35,0"}},
  };
  for (const auto& caso : casos)
    for (const bool esvaziado : {true, false}) {
      SCOPED_TRACE(std::string(caso.coluna) + (esvaziado ? " emptied" : " typed"));
      ApagaExame();
      CriaExame(exame);
      {
        auto j = Janela();
        TDBEdit* e = j->Edit(caso.coluna);
        MostraPagina(*j, e);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        if (!esvaziado) QTest::keyClicks(e, caso.digitado);
        TDBEdit* outra = j->Edit("ERGOMETRO");
        MostraPagina(*j, outra);
        outra->setFocus();
        j->pBotaoOK->click();
      }
      GravaERele();
      QStringList esperados, gravados;
      for (const QString& derivado : caso.derivados) {
        const QString coluna = derivado.section(' ', 0, 0);
        esperados << coluna + " " + (esvaziado ? "(null)" : derivado.section(' ', 1));
        const TField& campo = Ergo(coluna.toLatin1().constData());
        gravados << coluna + " " + (campo.IsNull() ? "(null)" : campo.DisplayText());
      }
      EXPECT_EQ(gravados.join('\n').toStdString(), esperados.join('\n').toStdString());
    }
}

// A cycle exam without a gas analyzer (its values at the maximum and the markers as a new exam
// starts them, pressures, predictions and the classes of a new exam stored): what comes from the
// gas analyzer, the indices computed from it and both classes show empty, not 0 nor a class of 0.
TEST_F(FrmResultadosTest, ExameSemAnalisadorDeGasesMostraResultadosVazios) {
  CriaExame({{"ERGOMETRO", "Bicicleta"}, {"IDADE", 45}, {"TABELA", "AHA"}, {"GRUPOALTERADO", 0}, {"PESO", 80.0},
             {"VO2RELMAXAVAL", 0.0}, {"VO2ABSMAXAVAL", 0.0}, {"VO2RELLAAVAL", 0.0}, {"FCMAXAVAL", 0},
             {"POTMAXAVAL", 0.0}, {"POTRELMAXAVAL", 0.0}, {"VEMAXAVAL", 0.0}, {"FCMARCADOR1", 0},
             {"VO2RELMARCADOR1", 0.0}, {"POTENCIAMARCADOR3", 0.0}, {"FCPREESF", 75}, {"FCMAXPREV", 175},
             {"VO2MAXRELPREV", 32.0}, {"MVV", 120.0}, {"PSMAX", 170}, {"PSPREESF", 120}, {"PDMAX", 85},
             {"PDPREESF", 80}, {"CALORIASTOT", 0.0}, {"APTIDAOCARDIORESPIRATORIA", "muito fraca"},
             {"GRUPOFUNCIONAL", "IV"}});
  auto j = Janela();
  QStringList cheios;
  for (const char* coluna : {"VO2RELMAXAVAL", "FCMAXAVAL", "POTMAXAVAL", "POTRELMAXAVAL", "VEMAXAVAL", "VARIACAOPAS",
                             "VARIACAOPAD", "RESERVACRONO", "CT", "RR", "RFC", "RLA", "RELACAOVO2POTENCIA",
                             "FCMARCADOR1", "VO2RELMARCADOR1", "POTENCIAMARCADOR3", "CALORIASTOT"}) {
    TDBEdit* e = j->Edit(coluna);
    if (!e || !e->text().isEmpty()) cheios << QString(coluna) + " \"" + (e ? e->text() : "?") + "\"";
  }
  EXPECT_TRUE(cheios.isEmpty()) << cheios.join(", ").toStdString();
  for (std::size_t p = 0; p < j->pPaineis.size(); ++p) {
    if (p == 1) continue;
    EXPECT_EQ(j->pPaineis[p]->text(), "") << p;
  }
  EXPECT_EQ(j->pPaineis[1]->text(), "14,6");  // the predicted O2 pulse is known
  EXPECT_EQ(j->pDBComboBoxAptidao->currentText(), "");
  EXPECT_EQ(j->pDBComboBoxGrupoFuncional->currentText(), "");
  // What the exam does hold stays: the pressures and the predictions.
  EXPECT_EQ(j->Edit("PSMAX")->text(), "170");
  EXPECT_EQ(j->Edit("FCMAXPREV")->text(), "175");

  // A maximum heart rate typed in is shown and what depends on it alone is computed again.
  Digita(*j, "FCMAXAVAL", "150");
  EXPECT_EQ(j->Edit("FCMAXAVAL")->text(), "150");
  EXPECT_EQ(j->Edit("RESERVACRONO")->text(), "75");
  EXPECT_EQ(j->pPaineis[4]->text(), "85,7");
  // Every percentage panel has room for "100,0".
  for (QLabel* painel : j->pPaineis)
    EXPECT_GE(painel->contentsRect().width(), painel->fontMetrics().horizontalAdvance("100,0"));
  EXPECT_EQ(j->Edit("CT")->text(), "");
  EXPECT_EQ(j->pDBComboBoxGrupoFuncional->currentText(), "");
}

// Every field of every page shows at its natural height, and the window stays on the screen.
TEST_F(FrmResultadosTest, CamposComSuaAlturaNatural) {
  CriaExame({{"ERGOMETRO", "Esteira"}});
  auto j = Janela();
  const QRect tela = j->screen()->availableGeometry();
  EXPECT_LE(j->width(), tela.width());
  EXPECT_LE(j->height(), tela.height());
  int vistos = 0;
  for (int p = 0; p < j->pPageControl->count(); ++p) {
    j->pPageControl->setCurrentIndex(p);
    QApplication::processEvents();
    QWidget* pagina = j->pPageControl->widget(p);
    QList<QWidget*> campos;
    for (QWidget* w : pagina->findChildren<QWidget*>())
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
        campos << w;
    for (QWidget* w : campos) {
      if (!w->isVisible() || qobject_cast<QLineEdit*>(w->parentWidget())) continue;
      ++vistos;
      EXPECT_GE(w->height(), w->minimumSizeHint().height())
          << j->pPageControl->tabText(p).toStdString() << " " << w->objectName().toStdString();
    }
  }
  EXPECT_GT(vistos, 40);
}

// The numbers of every page show in their fields' display formats while the row is
// being edited, not with every digit of the stored single-precision value.
TEST_F(FrmResultadosTest, NumerosNosFormatosDosCampos) {
  CriaExame({{"VO2RELMAXAVAL", 35.123456}, {"VO2MAXRELPREV", 26.9174995422363}, {"VEMAXAVAL", 80.456789},
             {"MVV", 120.34567}, {"POTMAXAVAL", 150.56}, {"POTRELMAXAVAL", 2.14567}, {"PSMAX", 181},
             {"PSPREESF", 120}, {"PDMAX", 90}, {"PDPREESF", 80}, {"FCMAXAVAL", 170}, {"FCMAXPREV", 180},
             {"VO2RELLAAVAL", 20.3333}, {"VO2ABSMAXAVAL", 2.4587}, {"VO2MINIMO", 0.3}, {"PESO", 70.0},
             {"INCLINACAOVEXVCO2", 28.123456}, {"CORRELACAOVEXVCO2", 0.987654},
             {"VO2RELMARCADOR1", 20.3333}, {"VO2ABSMARCADOR1", 1.42333},
             {"POTENCIAMARCADOR1", 100.04}, {"POTENCIARELMARCADOR1", 1.42914}, {"CALORIASFAT", 12.3456},
             {"CALORIASCHO", 30.0000019073486}, {"CALORIASTOT", 42.3456}, {"GRAMASFAT", 1.33333},
             {"GRAMASTOT", 1.33333}, {"IMC", 26.9387760162354},
             {"ERGOMETRO", "Bicicleta"}, {"IDADE", 40}, {"TABELA", "AHA"}});
  auto j = Janela();
  struct Caso {
    const char* coluna;
    const char* formato;
    const char* texto;  // when the value is known here
  };
  const Caso casos[] = {
      {"VO2RELMAXAVAL", "##0.00", "35,12"}, {"VO2MAXRELPREV", "##0.00", "26,92"}, {"VEMAXAVAL", "##0.00", "80,46"},
      {"MVV", "##0.0", "120,3"}, {"POTMAXAVAL", "##0.0", "150,6"}, {"POTRELMAXAVAL", "##0.00", "2,15"},
      {"VARIACAOPAS", "##0.0", nullptr}, {"VARIACAOPAD", "##0.0", nullptr}, {"CT", "##0.0", nullptr},
      {"RR", "##0.0", nullptr}, {"RFC", "##0.0", nullptr}, {"RLA", "##0.0", nullptr},
      {"RELACAOVO2POTENCIA", "##0.0", nullptr}, {"INCLINACAOVEXVCO2", "##0.00", "28,12"},
      {"CORRELACAOVEXVCO2", "##0.00", "0,99"},
      {"VO2RELMARCADOR1", "##0.00", "20,33"}, {"VO2ABSMARCADOR1", "##0.00", "1,42"},
      {"POTENCIAMARCADOR1", "##0.0", "100,0"}, {"POTENCIARELMARCADOR1", "##0.00", "1,43"},
      {"CALORIASFAT", "##0.0", "12,3"}, {"CALORIASCHO", "##0.0", "30,0"}, {"GRAMASFAT", "##0.0", "1,3"},
  };
  ASSERT_EQ(ergo().State(), TDataSetState::dsEdit);
  for (const Caso& c : casos) {
    TDBEdit* e = j->Edit(c.coluna);
    ASSERT_TRUE(e) << c.coluna;
    const QString esperado =
        c.texto ? QString::fromUtf8(c.texto) : FormatFloat(c.formato, ergo().FieldByName(c.coluna).AsFloat());
    EXPECT_EQ(e->text(), esperado) << c.coluna;
  }
  // The anamnesis edits the BMI through the same field text.
  EXPECT_EQ(ergo().FieldByName("IMC").Text(), "26,9");
}

// A marker's time shows and is typed as mm:ss, its unit.
TEST_F(FrmResultadosTest, TempoDoMarcadorEmMinutosESegundos) {
  CriaExame({{"PESO", 70.0}, {"POSICAOMARCADOR1", 3}, {"TEMPOMARCADOR1", QTime(0, 0, 7)}});
  auto j = Janela();
  EXPECT_EQ(j->Edit("TEMPOMARCADOR1")->text(), "00:07");
  Digita(*j, "TEMPOMARCADOR1", "01:30");
  EXPECT_EQ(ergo().FieldByName("TEMPOMARCADOR1").Value().toTime(), QTime(0, 1, 30));
  EXPECT_EQ(j->Edit("TEMPOMARCADOR1")->text(), "01:30");
}

// A marker's time is typed as m:ss, mm:ss or h:mm:ss and shows its hours past an hour, its unit
// beside it saying so: what it shows, typed back, is the same time. A minute or second past 59 is
// refused as a time.
TEST_F(FrmResultadosTest, TempoDoMarcadorDigitadoEMostradoDeVolta) {
  CriaExame({{"PESO", 70.0}, {"POSICAOMARCADOR1", 3}, {"TEMPOMARCADOR1", QTime(0, 0, 7)}});
  auto j = Janela();
  const auto texto = [](const QTime& t) { return t.toString("H:mm:ss").toStdString(); };
  const auto tempo = [this, texto] { return texto(ergo().FieldByName("TEMPOMARCADOR1").Value().toTime()); };
  const struct {
    const char* digitado;
    QTime tempo;
    const char* mostrado;
    const char* unidade;
  } casos[] = {
      {"1:30", QTime(0, 1, 30), "01:30", "mm:ss"},          {"01:30", QTime(0, 1, 30), "01:30", "mm:ss"},
      {"59:59", QTime(0, 59, 59), "59:59", "mm:ss"},        {"1:05:30", QTime(1, 5, 30), "1:05:30", "h:mm:ss"},
      {"01:30:00", QTime(1, 30, 0), "1:30:00", "h:mm:ss"}, {"12:00:05", QTime(12, 0, 5), "12:00:05", "h:mm:ss"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitado);
    Digita(*j, "TEMPOMARCADOR1", c.digitado);
    EXPECT_EQ(tempo(), texto(c.tempo));
    const QString mostrado = j->Edit("TEMPOMARCADOR1")->text();
    EXPECT_EQ(mostrado.toStdString(), c.mostrado);
    EXPECT_EQ(UnidadeTempo(*j, 1).toStdString(), c.unidade);
    Digita(*j, "TEMPOMARCADOR1", "0:01");
    Digita(*j, "TEMPOMARCADOR1", mostrado);
    EXPECT_EQ(tempo(), texto(c.tempo));
  }
  for (const char* recusado : {"1:75", "75:00", "1:60:00", "1:30:"}) {
    SCOPED_TRACE(recusado);
    respostas.Limpa();
    Digita(*j, "TEMPOMARCADOR1", recusado);
    EXPECT_EQ(tempo(), "12:00:05");
    ASSERT_EQ(respostas.Avisos().size(), 1);
    EXPECT_TRUE(respostas.Avisos()[0].texto.startsWith(QString(recusado) + " não é um tempo válido!"))
        << respostas.Avisos()[0].texto.toStdString();
    j->Edit("TEMPOMARCADOR1")->setFocus();
    QTest::keyClick(j->Edit("TEMPOMARCADOR1"), Qt::Key_Escape);
  }
}

// Each marker's stored time shows on opening with the unit that fits it: its hours first past an hour.
TEST_F(FrmResultadosTest, UnidadeDoTempoDoMarcadorGravado) {
  CriaExame({{"PESO", 70.0}, {"POSICAOMARCADOR1", 3}, {"POSICAOMARCADOR2", 4}, {"POSICAOMARCADOR3", 5},
             {"TEMPOMARCADOR1", QTime(0, 59, 59)}, {"TEMPOMARCADOR2", QTime(1, 5, 30)},
             {"TEMPOMARCADOR3", QTime(10, 0, 0)}});
  auto j = Janela();
  QStringList mostrados;
  for (int n = 1; n <= 3; ++n)
    mostrados << j->Edit(QString("TEMPOMARCADOR%1").arg(n))->text() + " " + UnidadeTempo(*j, n);
  EXPECT_EQ(mostrados.join(" | ").toStdString(), "59:59 mm:ss | 1:05:30 h:mm:ss | 10:00:00 h:mm:ss");
}

// Unchanged OK and Cancel undo only this window's edits: what another window left
// pending, even an inserted row, is kept. Cancel discards what the window computed at show;
// OK keeps it.
TEST_F(FrmResultadosTest, OKSemAlteracaoECancelaPreservamOutrasEdicoes) {
  CriaExame({{"PESO", 70.0}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}});
  ergo().Edit();
  ergo().FieldByName("PESO").SetAsFloat(80);
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    auto j = Janela();
    EXPECT_FALSE(j->Alterado);
    j->done(ok ? 1 : 2);
    EXPECT_EQ(ergo().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ergo().FieldByName("PESO").AsFloat(), 80.0);
    EXPECT_EQ(ergo().FieldByName("VARIACAOPAS").IsNull(), !ok);
    if (ok) {
      EXPECT_DOUBLE_EQ(ergo().FieldByName("VARIACAOPAS").AsFloat(), 6.0);
    }
  }
  GravaERele();
  EXPECT_EQ(ergo().FieldByName("PESO").AsFloat(), 80.0);

  // A new exam's inserted row survives a cancelled window.
  ApagaExame();
  Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO) VALUES ('B', '1980-01-01', 1, 'Feminino')");
  Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (1, 'ERGOMETRIA', 1)");
  Abre();
  ASSERT_TRUE(ergo().IsEmpty());
  ergo().Append();
  ergo().FieldByName("PESO").SetAsFloat(65);
  auto j = Janela();
  j->done(2);
  EXPECT_EQ(ergo().RecordCount(), 1);
  EXPECT_EQ(ergo().FieldByName("PESO").AsFloat(), 65.0);
}

TEST_F(FrmResultadosTest, OKAposEdicaoGrava) {
  CriaExame({{"PESO", 70.0}, {"VO2RELMAXAVAL", 35.0}, {"PSMAX", 180}, {"PSPREESF", 120}, {"PICODOESFORCOALTERADO", 0}});
  auto j = Janela();
  Digita(*j, "PSMAX", "190");
  EXPECT_TRUE(j->Alterado);
  EXPECT_NEAR(ergo().FieldByName("VARIACAOPAS").AsFloat(), 7.0, 1e-5);
  EXPECT_EQ(ergo().FieldByName("PICODOESFORCOALTERADO").AsInteger(), 1);
  j->pBotaoOK->click();
  EXPECT_EQ(ergo().State(), TDataSetState::dsBrowse);
  GravaERele();
  EXPECT_EQ(ergo().FieldByName("PSMAX").AsInteger(), 190);
  EXPECT_NEAR(ergo().FieldByName("VARIACAOPAS").AsFloat(), 7.0, 1e-5);

  auto k = Janela();
  Digita(*k, "PSMAX", "200");
  k->pBotaoCancela->click();
  EXPECT_EQ(ergo().FieldByName("PSMAX").AsInteger(), 190);
}

TEST_F(FrmResultadosTest, IntervalosRRContamComoAlteracao) {
  CriaExame({{"PESO", 70.0}});
  auto j = Janela();
  Digita(*j, "INTERVALORRB", "800");
  EXPECT_TRUE(j->Alterado);
  j->done(1);
  GravaERele();
  EXPECT_EQ(ergo().FieldByName("INTERVALORRB").AsFloat(), 800.0);
}

TEST_F(FrmResultadosTest, DistanciaEmMilhas) {
  CriaExame({{"PESO", 70.0}, {"ERGOMETRO", "Esteira"}, {"DISTANCIAPERCORRIDA", 10.0}});
  config.UnidadeVelocidade = 0;
  auto j = Janela();
  EXPECT_TRUE(j->pEditDistanciaPercorrida->isVisible());
  EXPECT_EQ(j->pEditDistanciaPercorrida->text(), "6,21");
  EXPECT_EQ(j->pLabelUnidadeDistancia->text(), "Milhas");
  Digita(*j, "PSMAX", "150");
  j->done(1);
  GravaERele();
  EXPECT_EQ(ergo().FieldByName("DISTANCIAPERCORRIDA").AsFloat(), 10.0);

  // Typing a distance in miles stores kilometres.
  auto k = Janela();
  k->pEditDistanciaPercorrida->setFocus();
  k->pEditDistanciaPercorrida->selectAll();
  QTest::keyClicks(k->pEditDistanciaPercorrida, "5");
  k->Edit("ERGOMETRO")->setFocus();
  k->done(1);
  EXPECT_NEAR(ergo().FieldByName("DISTANCIAPERCORRIDA").AsFloat(), 8.04672, 1e-9);
}

// A distance never stored shows empty in either unit, and OK leaves it unstored.
TEST_F(FrmResultadosTest, DistanciaNaoGravadaFicaVazia) {
  for (const int unidade : {0, 1}) {
    SCOPED_TRACE(unidade);
    CriaExame({{"PESO", 70.0}, {"ERGOMETRO", "Esteira"}});
    config.UnidadeVelocidade = unidade;
    auto j = Janela();
    EXPECT_TRUE(j->pEditDistanciaPercorrida->isVisible());
    EXPECT_EQ(j->pEditDistanciaPercorrida->text(), "");
    j->done(1);
    GravaERele();
    EXPECT_TRUE(ergo().FieldByName("DISTANCIAPERCORRIDA").IsNull());
    j.reset();
    ApagaExame();
  }
}

TEST_F(FrmResultadosTest, TeclasDecimaisEFaixa) {
  CriaExame({{"PESO", 0.0}, {"VO2ABSMARCADOR1", 1.0}, {"VO2RELMARCADOR1", 15.0}});
  auto j = Janela();
  TDBEdit* pot = j->Edit("POTMAXAVAL");
  pot->setFocus();
  pot->clear();
  QTest::keyClicks(pot, "-12.5");
  EXPECT_EQ(pot->text(), "12,5");
  // PESO 0: leaving the marker's absolute VO2 gives a relative VO2 of 0.
  Digita(*j, "VO2ABSMARCADOR1", "2", "VO2RELMARCADOR1");
  EXPECT_EQ(ergo().FieldByName("VO2RELMARCADOR1").AsFloat(), 0.0);

  TDBEdit* fc = j->Edit("FCMAXAVAL");
  j->pPageControl->setCurrentIndex(0);
  fc->setFocus();
  fc->clear();
  respostas.Responde(IDOK);
  QTest::keyClicks(fc, "241");
  EXPECT_EQ(fc->text(), "24");
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "O valor digitado deve estar entre 0 e 240.");
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Valor fora de faixa");
}

TEST_F(FrmResultadosTest, ClasseManualETabela) {
  CriaExame({{"PESO", 70.0}, {"VO2RELMAXAVAL", 35.0}, {"IDADE", 30}, {"TABELA", "AHA"}, {"GRUPOALTERADO", 0}},
            "Masculino");
  auto j = Janela();
  EXPECT_EQ(ergo().FieldByName("APTIDAOCARDIORESPIRATORIA").AsString(), "Regular");
  ASSERT_TRUE(QTest::qWaitForWindowActive(j.get()));
  j->pDBComboBoxAptidao->setCurrentIndex(5);
  emit j->pDBComboBoxAptidao->activated(5);
  EXPECT_EQ(ergo().FieldByName("GRUPOALTERADO").AsInteger(), 1);
  EXPECT_EQ(ergo().FieldByName("APTIDAOCARDIORESPIRATORIA").AsString(), "superior");
  j->done(1);
  // A hidden recomputation keeps the chosen class.
  TpFrmCalculos oculta(dm);
  oculta.CalculaIndicesDerivados(true);
  EXPECT_EQ(ergo().FieldByName("APTIDAOCARDIORESPIRATORIA").AsString(), "superior");
  EXPECT_EQ(ergo().State(), TDataSetState::dsBrowse);

  // Changing the table reclassifies at once.
  auto k = Janela();
  emit k->pDBComboBoxTabelaEditavel->activated(0);
  EXPECT_EQ(ergo().FieldByName("TABELA").AsString(), "Cooper");
  EXPECT_EQ(ergo().FieldByName("APTIDAOCARDIORESPIRATORIA").AsString(), "Fraca");
  EXPECT_EQ(ergo().FieldByName("GRUPOALTERADO").AsInteger(), 0);
  EXPECT_TRUE(k->Alterado);
}

}  // namespace
