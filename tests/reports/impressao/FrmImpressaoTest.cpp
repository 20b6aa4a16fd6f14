/*
 * Builds the print dialog over exams inserted in the test database and checks which section boxes
 * come up ticked, enabled and saved. Exam rows go in first, Abre() opens them, Dialogo() builds a
 * new print centre and dialog, and the test then sets the results flag or settings keys it needs.
 * Showing the dialog blocks, so the checks are queued on a timer and run while it is up, ending
 * with a click that closes it. What was chosen is then read from the boxes, from the settings
 * store or from the print centre.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "BaseImpressao.h"
#include "FrmCentralDeImpressao.h"
#include "frmImpressao.h"

// Lists print as text in failures.
void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(", ").toStdString(); }

namespace {

// Object names of the 22 section boxes. Marcadas() and Desligadas() walk this list and the results
// are compared as ordered lists, so expected lists must follow the same order.
const QStringList TodasAsSecoes = {
    "pCheckBoxDados",          "pCheckBoxAnamnese",         "pCheckBoxIndiceVagalCardiaco",
    "pCheckBoxResumoResultados", "pCheckBoxResPrevistosXAvaliados", "pCheckBoxComportamentoPressao",
    "pCheckBoxCalculos",       "pCheckBoxValoresMarcadores", "pCheckBoxCalorimetria",
    "pCheckBoxTabelaRegistros", "pCheckBoxTabelaPressao",    "pCheckBoxTabelaDadosMetabolicos",
    "pCheckBoxLaudo",          "pCheckBoxGraficos",         "pCheckBoxGraficosMetabolicos",
    "pCheckBoxGraficoMetabolicoGrande", "pCheckBoxMarcadoresNosGraficos", "pCheckBoxCondicionamento",
    "pCheckBoxRegistros",      "pCheckBoxRegistrosRitmo",   "pCheckBoxTodaDerivacaoRitmo",
    "pCheckBoxTrechoDerivacaoRitmo"};

class FrmImpressaoTest : public BaseImpressao {
 protected:
  // An exam with data for every section.
  void ExameCompleto(int derivacoes = 12) {
    // BANDEIRAINICIO and BANDEIRAFIM both hold a position here, which the rhythm stretch box
    // needs; a later test sets the second to -1 to turn that box off.
    CriaExame({{"NUMERODERIVACOES", derivacoes},
               {"INDICEVAGALCARDIACO", 1.5},
               {"VO2RELMAXAVAL", 32.0},
               {"LAUDO", QByteArray("{\\rtf1 laudo}")},
               {"AMOSTRASFC", QByteArray(8, '\1')},
               {"POSICAOMARCADOR2", 4},
               {"POSICAOMARCADOR1", -1},
               {"POSICAOMARCADOR3", -1},
               {"BANDEIRAINICIO", 2},
               {"BANDEIRAFIM", 6},
               {"INCLINACAOVEXVCO2", 0.0}});
    for (int i = 1; i <= 3; ++i) {
      Registro(i);
      Pressao(i);
      Gas(i);
    }
    Insere("RITMO", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", 1}, {"FC", 90}});
    Insere("REGISTROSRITMO", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"FC", 90}});
  }
  // Can be called again within a test. The dialog holds a reference to the print centre, so the
  // old dialog goes before the old centre. Flags set on the dialog are lost with it and must be
  // set after this call.
  void Dialogo() {
    dialogo.reset();
    central.reset();
    central = std::make_unique<TpFrmCentralDeImpressao>(dm);
    dialogo = std::make_unique<TpFrmImpressao>(dm, *central);
  }
  // Returns null when no child has that name. The callers use the pointer at once, so a name in
  // the tests must match a box of the dialog.
  QCheckBox* Caixa(const QString& nome) const { return dialogo->findChild<QCheckBox*>(nome); }
  QStringList Marcadas() const {
    QStringList r;
    for (const QString& n : TodasAsSecoes)
      if (Caixa(n)->isChecked()) r << n;
    return r;
  }
  QStringList Desligadas() const {
    QStringList r;
    for (const QString& n : TodasAsSecoes)
      if (!Caixa(n)->isEnabled()) r << n;
    return r;
  }
  // Shows the dialog in print mode, runs check while it is up, then closes it.
  void Mostra(const std::function<void()>& verifica, bool imprimir = false) {
    // Must be queued before ExecutaImprimir(), which blocks in the dialog's own event loop; the
    // timer fires inside that loop. The captures by reference hold because this function is still
    // waiting there. A failed ASSERT in verifica leaves just verifica, so the closing click still
    // happens.
    QTimer::singleShot(0, [&] {
      verifica();
      if (imprimir)
        dialogo->pBotaoImprimir->click();
      else
        dialogo->pBotaoCancelar->click();
    });
    dialogo->ExecutaImprimir();
  }

  // Declared before the dialog so that it is destroyed after it, as the dialog refers to it.
  std::unique_ptr<TpFrmCentralDeImpressao> central;
  std::unique_ptr<TpFrmImpressao> dialogo;
};

// With no key written, the ticks come from the defaults. The exam has data for the sections and
// results are flagged as available, so no box is turned off and the unticked ones are off by
// default alone.
TEST_F(FrmImpressaoTest, SemChavesMarcaAsDezSecoesPadrao) {
  ExameCompleto();
  Abre();
  Dialogo();
  dialogo->ResultadosDisponiveis = true;
  Mostra([&] {
    EXPECT_EQ(Marcadas(), QStringList({"pCheckBoxDados", "pCheckBoxAnamnese", "pCheckBoxResumoResultados",
                                       "pCheckBoxResPrevistosXAvaliados", "pCheckBoxTabelaRegistros",
                                       "pCheckBoxTabelaDadosMetabolicos", "pCheckBoxLaudo", "pCheckBoxGraficos",
                                       "pCheckBoxGraficosMetabolicos", "pCheckBoxGraficoMetabolicoGrande"}));
    EXPECT_EQ(Desligadas(), QStringList());
    EXPECT_EQ(dialogo->windowTitle(), "Impressão");
    EXPECT_EQ(dialogo->pBotaoImprimir->text(), "Imprimir");
  });
}

// Which boxes each kind of exam leaves off in print mode.
TEST_F(FrmImpressaoTest, SecoesSemDadosFicamDesligadas) {
  // The flags feed ResultadosDisponiveis and dm.ExameDeRepouso; vazio inserts an exam with nothing
  // but its number of leads.
  struct Caso {
    const char* nome;
    bool resultados, repouso, vazio;
    QStringList desligadas;
  };
  const QStringList resultados = {"pCheckBoxResumoResultados", "pCheckBoxResPrevistosXAvaliados",
                                  "pCheckBoxComportamentoPressao", "pCheckBoxCalculos", "pCheckBoxValoresMarcadores",
                                  "pCheckBoxCalorimetria"};
  const QStringList graficos = {"pCheckBoxGraficos", "pCheckBoxGraficosMetabolicos",
                                "pCheckBoxGraficoMetabolicoGrande", "pCheckBoxMarcadoresNosGraficos"};
  // Without results the six result boxes go off, and a resting exam loses the four graph boxes.
  // The exam without data loses 14 of 22, which leaves patient data, anamnesis and the six result
  // sections.
  const std::vector<Caso> casos = {
      {"ocioso", false, false, false, resultados},
      {"repouso", true, true, false, graficos},
      {"sem dados", true, false, true,
       {"pCheckBoxIndiceVagalCardiaco", "pCheckBoxTabelaRegistros", "pCheckBoxTabelaPressao",
        "pCheckBoxTabelaDadosMetabolicos", "pCheckBoxLaudo", "pCheckBoxGraficos", "pCheckBoxGraficosMetabolicos",
        "pCheckBoxGraficoMetabolicoGrande", "pCheckBoxMarcadoresNosGraficos", "pCheckBoxCondicionamento",
        "pCheckBoxRegistros", "pCheckBoxRegistrosRitmo", "pCheckBoxTodaDerivacaoRitmo",
        "pCheckBoxTrechoDerivacaoRitmo"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The cases insert the same exam again, so the rows of the previous one have to go first.
    Executa("DELETE FROM RITMO");
    Executa("DELETE FROM REGISTROSRITMO");
    for (const char* t : {"REGISTROS", "REGISTROSPRESSAO", "AMOSTRASGAS", "ERGOMETRIAS", "EXAMES", "PACIENTES"})
      Executa(QString("DELETE FROM ") + t);
    if (c.vazio)
      CriaExame({{"NUMERODERIVACOES", 12}});
    else
      ExameCompleto();
    Abre();
    dm.ExameDeRepouso = c.repouso;
    Dialogo();
    dialogo->ResultadosDisponiveis = c.resultados;
    // Asks for the complete exam, so a box found unticked below can be blamed on missing data and
    // not on a default that is off.
    config.ArquivoRegistro->WriteBool("Impressao", "ExameCompleto", true);
    Mostra([&] {
      EXPECT_EQ(Desligadas(), c.desligadas);
      for (const QString& n : c.desligadas) EXPECT_FALSE(Caixa(n)->isChecked()) << n.toStdString();
      for (const QString& n : TodasAsSecoes) {
        if (!c.desligadas.contains(n)) {
          EXPECT_TRUE(Caixa(n)->isChecked()) << n.toStdString();
        }
      }
    });
  }
  dm.ExameDeRepouso = false;
}

TEST_F(FrmImpressaoTest, TrechoDoRitmoPedeAsDuasBandeiras) {
  ExameCompleto();
  // Done before Abre() so that the opened exam already lacks the end flag, while the start flag
  // stays at 2.
  Executa("UPDATE ERGOMETRIAS SET BANDEIRAFIM = -1");
  Abre();
  Dialogo();
  // Both choices are saved as on. The stretch box must still come up unticked, which shows that a
  // missing flag wins over the saved key, while the whole rhythm needs no flags.
  config.ArquivoRegistro->WriteBool("Impressao", "TodoRitmo", true);
  config.ArquivoRegistro->WriteBool("Impressao", "TrechoRitmo", true);
  Mostra([&] {
    EXPECT_FALSE(Caixa("pCheckBoxTrechoDerivacaoRitmo")->isEnabled());
    EXPECT_FALSE(Caixa("pCheckBoxTrechoDerivacaoRitmo")->isChecked());
    EXPECT_TRUE(Caixa("pCheckBoxTodaDerivacaoRitmo")->isEnabled());
    EXPECT_TRUE(Caixa("pCheckBoxTodaDerivacaoRitmo")->isChecked());
  });
}

TEST_F(FrmImpressaoTest, ExameCompletoMarcaTudoEDesmarcarDevolveEscolhaSalva) {
  ExameCompleto();
  Abre();
  Dialogo();
  dialogo->ResultadosDisponiveis = true;
  Mostra([&] {
    // Taken before the first click: with no keys these are the ten default sections. The count
    // then goes 10, 22, 21 without the calculations, 22 again, and back to these 10.
    const QStringList salvas = Marcadas();
    dialogo->pCheckBoxExameCompleto->click();
    EXPECT_EQ(Marcadas(), TodasAsSecoes);
    // Unticking one section only unticks "Exame completo".
    Caixa("pCheckBoxCalculos")->click();
    EXPECT_FALSE(dialogo->pCheckBoxExameCompleto->isChecked());
    QStringList semCalculos = TodasAsSecoes;
    semCalculos.removeAll("pCheckBoxCalculos");
    EXPECT_EQ(Marcadas(), semCalculos);
    // Ticking it again and unticking it by hand brings the saved choice back.
    dialogo->pCheckBoxExameCompleto->click();
    dialogo->pCheckBoxExameCompleto->click();
    EXPECT_EQ(Marcadas(), salvas);
  });
}

// The exam has no data, which in print mode would turn 14 boxes off. Save mode keeps them enabled
// because it stores a preference and does not print this exam.
TEST_F(FrmImpressaoTest, ModoSalvarNaoDesligaNadaEGravaAs23Chaves) {
  CriaExame({{"NUMERODERIVACOES", 12}});
  Abre();
  Dialogo();
  config.ArquivoRegistro->WriteBool("Impressao", "Calorimetria", true);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(Desligadas(), QStringList());
    EXPECT_EQ(dialogo->pBotaoImprimir->text(), "Salvar");
    // One box that is off by default goes on and one that is on goes off. With the Calorimetria
    // key written above, the ten defaults become 10 + 1 + 1 - 1 = 11 keys that are on.
    Caixa("pCheckBoxRegistrosRitmo")->click();
    Caixa("pCheckBoxDados")->click();
    dialogo->pBotaoImprimir->click();
  });
  EXPECT_EQ(dialogo->ExecutaSalvar(), QDialog::Accepted);
  const TSettingsStore& r = *config.ArquivoRegistro;
  const QStringList chaves = r.Valores("Impressao");
  EXPECT_EQ(chaves.size(), 23);
  const QStringList ligadas = {"Anamnese", "ResumoResultados", "ResPrevAval", "Calorimetria", "TabelaRegistros",
                               "TabelaDadosMetabolicos", "Laudo", "Graficos", "GraficosMetabolicos",
                               "GraficoMetabolicoGrande", "RegistrosRitmo"};
  // Goes through the stored keys, so the ones outside the list must have been written as false.
  // Key names differ from box names, as in ResPrevAval, and there is one key more than the 22
  // boxes.
  for (const QString& c : chaves) EXPECT_EQ(r.ReadBool("Impressao", c, false), ligadas.contains(c)) << c.toStdString();
}

TEST_F(FrmImpressaoTest, RegistrosDeUmaDerivacaoSelecionamTodos) {
  struct Caso {
    int derivacoes;
    bool selecionados1, todos;
  };
  // With one lead, asking for the records gives a selection that has them all marked; with twelve
  // leads it gives the flag for all records.
  for (const Caso& c : {Caso{1, true, false}, Caso{12, false, true}}) {
    SCOPED_TRACE(c.derivacoes);
    for (const char* t : {"REGISTROS", "REGISTROSPRESSAO", "AMOSTRASGAS", "RITMO", "REGISTROSRITMO", "ERGOMETRIAS",
                          "EXAMES", "PACIENTES"})
      Executa(QString("DELETE FROM ") + t);
    ExameCompleto(c.derivacoes);
    // Adds records 4 to 7 to the three of ExameCompleto(), seven in total.
    for (int i = 4; i <= 7; ++i) Registro(i, 0, 0);
    Abre();
    Dialogo();
    dialogo->ResultadosDisponiveis = true;
    // The records section is off by default, so it has to be asked for through its key.
    config.ArquivoRegistro->WriteBool("Impressao", "Registros", true);
    Mostra([] {}, true);
    const TSecoesDaImpressao& s = central->SecoesDaImpressao;
    EXPECT_EQ(s.RegSelecionados1, c.selecionados1);
    EXPECT_EQ(s.RegTodos, c.todos);
    EXPECT_TRUE(s.Dados);
    EXPECT_TRUE(s.TabelaRegistros);
    EXPECT_FALSE(s.Calculos);
    if (c.selecionados1) {
      // Entries are read by record number from 1, so seven records need a size of 8. ASSERT stops
      // here on a wrong size, before the loop reads entries that may not exist.
      ASSERT_EQ(central->SelecaoRegistros.Tamanho(), 8);
      for (int i = 1; i <= 7; ++i) EXPECT_EQ(central->SelecaoRegistros.Valor(i), 1);
    }
    EXPECT_TRUE(dialogo->isHidden());
  }
}

}  // namespace
