#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "../../patients/BasePacientes.h"
#include "../../review/resultados/BaseResultados.h"
#include "Espera.h"
#include "FrmMedidas.h"
#include "JanelasX.h"
#include "TDBEdit.h"
#include "frmAnamnese.h"
#include "frmDialogoConfigGerais.h"
#include "frmEdicaoTabela.h"
#include "frmPaciente.h"
#include "frmRecuperacao.h"
#include "frmRegistros.h"
#include "frmResultados.h"

namespace {

// A number entry of a window: the window opened anew, and the entry in it once shown.
struct Entrada {
  std::string nome;
  std::function<std::unique_ptr<QDialog>()> abre;
  std::function<QLineEdit*(QDialog*)> campo;
};

// What the keys did in the entry.
struct Efeito {
  bool escFechou = false;
  bool tabSaiu = false, shiftTabSaiu = false;
  bool paraLadosOpostos = false;  // Tab and Shift+Tab took the focus to two other controls of the window
  QString original, aposTabs, aposDelete, aposCtrlA;
};

// Each key typed on the X server's keyboard into the entry, focused by a real click: Esc in a window of
// its own, then Tab, Shift+Tab, Home and Delete, Ctrl+A and "9" in another. `fecha` ends a window.
Efeito Experimenta(const Entrada& entrada, const std::function<void(std::unique_ptr<QDialog>&)>& fecha) {
  Efeito e;
  auto janela = entrada.abre();
  janela->show();
  Assentada(janela.get());
  QLineEdit* campo = entrada.campo(janela.get());
  FocaPeloMouse(campo);
  TeclasDoTeclado({"Escape"});
  e.escFechou = EsperaAte([&] { return !janela->isVisible(); }, 5000);
  fecha(janela);

  janela = entrada.abre();
  janela->show();
  Assentada(janela.get());
  campo = entrada.campo(janela.get());
  e.original = campo->text();
  FocaPeloMouse(campo);
  TeclasDoTeclado({"Tab"});
  e.tabSaiu = EsperaAte([&] { return QApplication::focusWidget() && !campo->hasFocus(); }, 5000);
  QWidget* aposTab = QApplication::focusWidget();
  FocaPeloMouse(campo);
  TeclasDoTeclado({"shift+Tab"});
  e.shiftTabSaiu = EsperaAte([&] { return QApplication::focusWidget() && !campo->hasFocus(); }, 5000);
  QWidget* aposShiftTab = QApplication::focusWidget();
  e.paraLadosOpostos = aposTab && aposShiftTab && aposTab != aposShiftTab && janela->isAncestorOf(aposTab) &&
                       janela->isAncestorOf(aposShiftTab);
  e.aposTabs = campo->text();
  FocaPeloMouse(campo);
  TeclasDoTeclado({"Home", "Delete"});
  EsperaAte([&] { return campo->text() == e.original.mid(1); }, 5000);
  e.aposDelete = campo->text();
  TeclasDoTeclado({"ctrl+a"});
  DigitaNoTeclado("9");
  EsperaAte([&] { return campo->text() == "9"; }, 5000);
  e.aposCtrlA = campo->text();
  fecha(janela);
  return e;
}

void ConfereEfeitos(const std::vector<Entrada>& entradas, const QList<Efeito>& efeitos) {
  ASSERT_EQ(efeitos.size(), static_cast<qsizetype>(entradas.size()));
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const Efeito& e = efeitos[static_cast<qsizetype>(i)];
    SCOPED_TRACE(entradas[i].nome);
    ASSERT_FALSE(e.original.isEmpty());
    EXPECT_TRUE(e.escFechou);
    EXPECT_TRUE(e.tabSaiu);
    EXPECT_TRUE(e.shiftTabSaiu);
    EXPECT_TRUE(e.paraLadosOpostos);
    EXPECT_EQ(e.aposTabs.toStdString(), e.original.toStdString());
    EXPECT_EQ(e.aposDelete.toStdString(), e.original.mid(1).toStdString());
    EXPECT_EQ(e.aposCtrlA.toStdString(), "9");
  }
}

// The review windows with the exam's rows: an ECG record, a pressure, a gas sample and the results.
class TeclasNaRevisao : public BaseResultados {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
    BaseResultados::SetUp();
    CriaExame({{"PESO", 70.0},
               {"FCMAXAVAL", 150},
               {"PSMAX", 180},
               {"PSPREESF", 120},
               {"PDMAX", 90},
               {"PDPREESF", 80},
               {"FCMARCADOR1", 110},
               {"FCMARCADOR2", 130},
               {"FCMARCADOR3", 150}});
    Executa(
        "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FASE, SEGUNDOSTOTAL, FC) "
        "VALUES (1, 1, 0, 30, 120, 101)");
    Executa(
        "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, FC) "
        "VALUES (1, 1, 30, 120, 140, 80, 100)");
    Executa(
        "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, ESTAGIO, VE, VO2, VCO2, FC, BORG, SPO2, PAS, PAD) "
        "VALUES (1, 1, 'Repouso', 30, 1.5, 1.2, 100, 12, 95, 130, 85)");
    Abre();
  }
  // A closed window leaves no row in edit for the next one.
  void Fecha(std::unique_ptr<QDialog>& janela) {
    if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
    janela.reset();
    for (TClientDataSet* t :
         {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableAmostrasGas, &dm.pTableErgometrias})
      if (t->State() != TDataSetState::dsBrowse) t->Cancel();
  }
  Entrada Editor(int tipo, int pagina, const char* coluna) {
    return {"row editor " + std::to_string(tipo) + " " + coluna,
            [this, tipo] {
              auto j = std::make_unique<TpFrmEdicaoTabela>(dm);
              j->TipoEdicao = tipo;
              return std::unique_ptr<QDialog>(std::move(j));
            },
            [pagina, coluna](QDialog* d) { return static_cast<TpFrmEdicaoTabela*>(d)->Edit(pagina, coluna); }};
  }
  Entrada Resultados(const char* coluna) {
    return {std::string("results ") + coluna, [this] { return std::make_unique<TpFrmCalculos>(dm); },
            [coluna](QDialog* d) {
              auto* c = static_cast<TpFrmCalculos*>(d);
              TDBEdit* e = c->Edit(coluna);
              for (int i = 0; i < c->pPageControl->count(); ++i)
                if (c->pPageControl->widget(i)->isAncestorOf(e)) c->pPageControl->setCurrentIndex(i);
              return e;
            }};
  }
  GerenteDeJanelas gerente;
};

// An exam of 3 leads with two ECG records (FC 100, every measure 0.12 mV), open in the data module, for
// the records window and its measures window.
class RegistrosDoExame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
    UsaTaxa(600);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    pFrmDialogoConfigGerais = &config;
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Ana");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
    dm.pTablePacientes.Post();
    dm.pTablePacientes.ApplyUpdates(0);
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(5);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    dm.AbreTabelasDoExame();
    dm.pTableErgometrias.Append();
    dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(3);
    for (int k = 1; k <= 3; ++k)
      dm.pTableErgometrias.FieldByName(QString("NOMECANAL%1_3DER").arg(k)).SetAsString(QString("T%1").arg(k));
    dm.pTableErgometrias.Post();
    std::array<float, 13> medidas{};
    medidas.fill(0.12f);
    const QByteArray blob(reinterpret_cast<const char*>(medidas.data()), sizeof medidas);
    for (int n = 1; n <= 2; ++n) {
      TClientDataSet& r = dm.pTableRegistros;
      r.Append();
      r.FieldByName("NUMEROEXAME").SetAsInteger(5);
      r.FieldByName("NUMEROREGISTRO").SetAsInteger(n);
      r.FieldByName("TIPOREGISTRO").SetAsInteger(0);
      r.FieldByName("FC").SetAsInteger(100);
      r.FieldByName("CANALRITMO").SetAsInteger(0);
      r.FieldByName("COMPRIMENTOMEDIAS").SetAsInteger(480);
      const std::vector<int16_t> amostras(3 * 4400, 0), medias(3 * 480, 0);
      r.FieldByName("AMOSTRAS").SetAsBytes(QByteArray(reinterpret_cast<const char*>(amostras.data()),
                                                      static_cast<qsizetype>(amostras.size() * 2)));
      r.FieldByName("MEDIAS").SetAsBytes(
          QByteArray(reinterpret_cast<const char*>(medias.data()), static_cast<qsizetype>(medias.size() * 2)));
      for (const char* campo : {"NIVELPTJ", "NIVELST", "INCLST", "AMPLR"}) r.FieldByName(campo).SetAsBytes(blob);
      r.Post();
    }
    dm.pTableRegistros.First();
  }
  void TearDown() override { pFrmDialogoConfigGerais = nullptr; }
  void Fecha(std::unique_ptr<QDialog>& janela) {
    if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
    janela.reset();
    if (dm.pTableRegistros.State() != TDataSetState::dsBrowse) dm.pTableRegistros.Cancel();
  }
  GerenteDeJanelas gerente;
  TpDataModuleTolvex dm;
  TpFrmDialogoConfigGerais config;
};

class TeclasNosRegistros : public RegistrosDoExame {
 protected:
  RespondedorFila respostas;
};

// The measures window's messages in real boxes, answered by the mouse.
class RecusaNasMedidas : public RegistrosDoExame {
 protected:
  RespostaPeloMouse mouse;
};

// A value typed into a field of the measures window, then the window closed.
struct DigitadoNasMedidas {
  const char* nome;
  std::size_t campo;
  QString digitado;
  const char* guardado;  // FC and the lead's STJ the database then holds
  bool recusado;
};

void PrintTo(const DigitadoNasMedidas& d, std::ostream* os) { *os << d.nome; }

// The measures window over records already in the database, its messages answered by the mouse.
class FechaAsMedidas : public RecusaNasMedidas, public ::testing::WithParamInterface<DigitadoNasMedidas> {
 protected:
  void SetUp() override {
    RecusaNasMedidas::SetUp();
    dm.pTableErgometrias.ApplyUpdates(0);
    dm.pTableRegistros.ApplyUpdates(0);
    comoEra = dm.pTableRegistros.FieldByName("NIVELPTJ").AsBytes();
  }
  // The first record as it was, in the database too.
  void Restaura() {
    TClientDataSet& r = dm.pTableRegistros;
    r.First();
    r.Edit();
    r.FieldByName("FC").SetAsInteger(100);
    r.FieldByName("NIVELPTJ").SetAsBytes(comoEra);
    r.Post();
    r.ApplyUpdates(0);
  }
  // The first record's FC and its STJ on the second lead (channel 1), as the database has them.
  QString Guardado() {
    const QList<QVariantList> linhas = dm.pDatabaseTolvex->Consulta(
        "SELECT FC, NIVELPTJ FROM REGISTROS WHERE NUMEROEXAME = 5 AND NUMEROREGISTRO = 1");
    if (linhas.size() != 1) return "?";
    const QByteArray blob = linhas[0][1].toByteArray();
    if (blob.size() < 52) return "?";
    std::array<float, 13> stj{};
    std::memcpy(stj.data(), blob.constData(), sizeof stj);
    return linhas[0][0].toString() + " | " + QString::number(static_cast<double>(stj[1]), 'f', 2);
  }
  QByteArray comoEra;
};

// The patient windows: the recovery set-up and the anamnesis of a new exam.
class TeclasNoPaciente : public BasePacientes {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(gerente.Pronto()) << "openbox did not start on the X server";
    BasePacientes::SetUp();
    config.RecuperacaoFixa = true;
    config.VelocRecuperacao = 3.0f;
    config.InclRecuperacao = 2.5f;
    config.TempoEntreRegistrosRecuperacao = 2;
    config.VelocidadeMaximaEsteira = 18;
    config.InclinacaoMaximaEsteira = 20;
    config.TipoErgometro = 0;
    config.UnidadeVelocidade = 1;
    InserePaciente(1, "Rui", QDate::currentDate().addYears(-40), "Masculino");
    Recarrega();
    dm.pTablePacientes.Locate("NUMERO", 1);
    ergometria.NovoExame();
    console.modo = 10;
  }
  static void Fecha(std::unique_ptr<QDialog>& janela) {
    if (janela->isVisible()) janela->QDialog::done(QDialog::Rejected);
    janela.reset();
  }
  GerenteDeJanelas gerente;
};

}  // namespace

// Every range-filtered field of the review windows (pressures, heart rates, Borg, SpO2) takes the keys
// as any edit does: Esc cancels the window, Tab and Shift+Tab move on, Delete deletes, Ctrl+A selects
// all for the digit typed next. Nothing is said on the way.
TEST_F(TeclasNaRevisao, FaixaDeixaAsTeclasDaJanelaEDaEdicao) {
  const std::vector<Entrada> entradas = {
      Editor(0, 0, "FC"),         Editor(20, 1, "PAS"),        Editor(20, 1, "PAD"),
      Editor(20, 1, "FC"),        Editor(30, 2, "FC"),         Editor(30, 2, "SPO2"),
      Editor(40, 3, "FC"),        Editor(40, 3, "BORG"),       Editor(40, 3, "PAS"),
      Editor(40, 3, "PAD"),       Resultados("FCMAXAVAL"),     Resultados("PSMAX"),
      Resultados("PSPREESF"),     Resultados("PDMAX"),         Resultados("PDPREESF"),
      Resultados("FCMARCADOR1"),  Resultados("FCMARCADOR2"),   Resultados("FCMARCADOR3"),
  };
  QList<Efeito> efeitos;
  for (const Entrada& e : entradas) efeitos << Experimenta(e, [this](auto& j) { Fecha(j); });
  ConfereEfeitos(entradas, efeitos);
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join(" / ").toStdString();
}

// The same in the records window's heart rate and in the measures window's.
TEST_F(TeclasNosRegistros, FaixaDeixaAsTeclasDaJanelaEDaEdicao) {
  const std::vector<Entrada> entradas = {
      {"records FC", [] { return std::make_unique<TpFrmRegistros>(); },
       [](QDialog* d) { return static_cast<TpFrmRegistros*>(d)->pDBEditFC; }},
      {"measures FC", [] { return std::make_unique<TpFrmMedidas>(); },
       [](QDialog* d) { return static_cast<TpFrmMedidas*>(d)->Campos[4]; }},
  };
  QList<Efeito> efeitos;
  for (const Entrada& e : entradas) efeitos << Experimenta(e, [this](auto& j) { Fecha(j); });
  ConfereEfeitos(entradas, efeitos);
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join(" / ").toStdString();
}

// A value the measures window refuses (the rate emptied, "1,,6" in STJ), left by Tab, by a click on another
// field, by Alt+V, by Alt+O or by a click on the menu bar's "Visualizar", all through the X server: the
// program goes on, the refusal is said once, in a real box answered by the mouse, and the field has its
// value back.
TEST_F(RecusaNasMedidas, DitaUmaVezEOValorAnteriorVolta) {
  const struct {
    const char* nome;
    std::size_t campo;
    QStringList teclas;
    QString digitado, anterior;
  } campos[] = {{"FC emptied", 4, {"ctrl+a", "Delete"}, "", "100"},
                {"STJ 1,,6", 0, {"ctrl+a"}, "1,,6", "0,12"}};
  enum class Saida { Tab, Clique, AltV, AltO, MenuPeloMouse };
  const std::pair<const char*, Saida> saidas[] = {{"Tab", Saida::Tab},
                                                  {"click on Amp R", Saida::Clique},
                                                  {"Alt+V", Saida::AltV},
                                                  {"Alt+O", Saida::AltO},
                                                  {"menu bar clicked", Saida::MenuPeloMouse}};
  for (const auto& c : campos)
    for (const auto& [nomeSaida, saida] : saidas) {
      SCOPED_TRACE(std::string(c.nome) + ", " + nomeSaida);
      std::unique_ptr<QDialog> janela = std::make_unique<TpFrmMedidas>();
      auto* medidas = static_cast<TpFrmMedidas*>(janela.get());
      janela->show();
      Assentada(janela.get());
      QLineEdit* campo = medidas->Campos[c.campo];
      ASSERT_EQ(campo->text(), c.anterior);
      FocaPeloMouse(campo);
      TeclasDoTeclado(c.teclas);
      if (!c.digitado.isEmpty()) DigitaNoTeclado(c.digitado);
      ASSERT_TRUE(EsperaAte([&] { return campo->text() == c.digitado; }, 5000));
      mouse.Mensagens.clear();
      switch (saida) {
        case Saida::Tab:
          TeclasDoTeclado({"Tab"});
          break;
        case Saida::Clique:
          CliqueNoControle(medidas->Campos[3]);
          break;
        case Saida::AltV:
          TeclasDoTeclado({"alt+v"});
          break;
        case Saida::AltO:
          TeclasDoTeclado({"alt+o"});
          break;
        case Saida::MenuPeloMouse: {
          auto* barra = janela->findChild<QMenuBar*>();
          CliqueNoControle(barra, barra->actionGeometry(barra->actions().first()).center());
          break;
        }
      }
      EsperaAte(
          [&] {
            return !mouse.Mensagens.isEmpty() && !CaixaAberta() && !QApplication::activePopupWidget() &&
                   janela->isActiveWindow() && campo->text() == c.anterior;
          },
          20000);
      // Another field taken by the mouse: a second box, had one come, is seen by now.
      FocaPeloMouse(medidas->Campos[2]);
      EsperaAte([&] { return !CaixaAberta(); }, 20000);
      EXPECT_EQ(campo->text().toStdString(), c.anterior.toStdString());
      QStringList ditas;
      for (const MensagemNaTela& m : mouse.Mensagens) ditas << m.Titulo + ": " + m.Texto;
      EXPECT_EQ(ditas.join(" / ").toStdString(), "Erro: O número digitado não é válido.");
      Fecha(janela);
    }
}

// A value typed into STJ or FC, or one the field refuses, and the window closed at once through the X
// server: by its tool bar's "Sair" (a button that takes no focus), the window manager's close (Alt+F4),
// Esc, the menu's "Sair", or Tab then "Sair". A value taken brings the question, whose "Sim" stores it in
// the database; a refused one is said once, the field has its value back, and the window closed again
// stores nothing and asks nothing.
TEST_P(FechaAsMedidas, ValorDigitadoContaEmQualquerFechamento) {
  const DigitadoNasMedidas& d = GetParam();
  enum class Saida { BarraSair, Fechar, Esc, MenuSair, TabESair };
  const std::pair<const char*, Saida> saidas[] = {{"tool bar Sair", Saida::BarraSair},
                                                  {"Alt+F4", Saida::Fechar},
                                                  {"Esc", Saida::Esc},
                                                  {"menu Sair", Saida::MenuSair},
                                                  {"Tab, then Sair", Saida::TabESair}};
  const QString pergunta =
      "Salvar: As medidas correspondentes à derivação T2 do registro 1 foram modificadas.\n"
      "Deseja salvar as alterações?";
  for (const auto& [nomeSaida, saida] : saidas) {
    SCOPED_TRACE(nomeSaida);
    std::unique_ptr<QDialog> janela = std::make_unique<TpFrmMedidas>();
    auto* medidas = static_cast<TpFrmMedidas*>(janela.get());
    janela->show();
    Assentada(janela.get());
    QLineEdit* campo = medidas->Campos[d.campo];
    const QString anterior = campo->text();
    ASSERT_EQ(anterior, d.campo == 4 ? "100" : "0,12");
    FocaPeloMouse(campo);
    TeclasDoTeclado({"ctrl+a"});
    DigitaNoTeclado(d.digitado);
    ASSERT_TRUE(EsperaAte([&] { return campo->text() == d.digitado; }, 5000));
    mouse.Mensagens.clear();
    mouse.Botoes = QStringList{"&Sim"};
    // The window closed as `saida` says; with the menu, `soAbre` only opens it (a refusal closes it).
    const auto fecha = [&](bool soAbre) {
      switch (saida) {
        case Saida::BarraSair:
          CliqueNoControle(medidas->pToolbarButtonSair);
          break;
        case Saida::Fechar:
          TeclasDoTeclado({"alt+F4"});
          break;
        case Saida::Esc:
          TeclasDoTeclado({"Escape"});
          break;
        case Saida::MenuSair: {
          auto* barra = janela->findChild<QMenuBar*>();
          CliqueNoControle(barra, barra->actionGeometry(barra->actions().first()).center());
          if (soAbre) break;
          QMenu* menu = nullptr;
          ASSERT_TRUE(EsperaAte(
              [&] {
                return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) && menu->isVisible();
              },
              10000));
          CliqueDoMouse(menu->mapToGlobal(menu->actionGeometry(menu->actions().last()).center()));
          break;
        }
        case Saida::TabESair: {
          const auto antes = mouse.Mensagens.size();
          TeclasDoTeclado({"Tab"});
          EsperaAte(
              [&] {
                return !campo->hasFocus() && !CaixaAberta() && janela->isActiveWindow() &&
                       (!d.recusado || mouse.Mensagens.size() > antes);
              },
              20000);
          CliqueNoControle(medidas->pToolbarButtonSair);
          break;
        }
      }
    };
    fecha(d.recusado);
    // Closed, or a refusal said by the close (Tab's came before "Sair").
    EsperaAte(
        [&] {
          return !CaixaAberta() && !QApplication::activePopupWidget() &&
                 (!janela->isVisible() ||
                  (saida != Saida::TabESair && !mouse.Mensagens.isEmpty() && janela->isActiveWindow()));
        },
        20000);
    const QString depois = campo->text();
    const bool ficou = janela->isVisible();
    if (janela->isVisible()) {
      fecha(false);
      EsperaAte([&] { return !janela->isVisible() && !CaixaAberta(); }, 20000);
    }
    const bool fechou = !janela->isVisible();
    Fecha(janela);
    QStringList ditas;
    for (const MensagemNaTela& m : mouse.Mensagens) ditas << m.Titulo + ": " + m.Texto;
    EXPECT_EQ(ditas.join(" / ").toStdString(),
              d.recusado ? "Erro: O número digitado não é válido." : pergunta.toStdString());
    if (d.recusado) {
      EXPECT_EQ(depois.toStdString(), anterior.toStdString());
      // Left by Tab, the field is judged before "Sair"; otherwise the window stays on the value put back.
      EXPECT_EQ(ficou, saida != Saida::TabESair);
    }
    EXPECT_TRUE(fechou);
    dm.pTableRegistros.ApplyUpdates(0);
    EXPECT_EQ(Guardado().toStdString(), d.guardado);
    Restaura();  // the next exit starts from the record as it was
  }
}

INSTANTIATE_TEST_SUITE_P(Campos, FechaAsMedidas,
                         ::testing::Values(DigitadoNasMedidas{"STJ", 0, "0,45", "100 | 0.45", false},
                                           DigitadoNasMedidas{"FC", 4, "130", "130 | 0.12", false},
                                           DigitadoNasMedidas{"STJRecusado", 0, "1,,6", "100 | 0.12", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The number entries with a key rule (the recovery's speed, grade and record interval, the anamnesis
// "Número") take the same keys the same way.
TEST_F(TeclasNoPaciente, RegraDeTeclasDeixaAsTeclasDaJanelaEDaEdicao) {
  const auto recuperacao = [](const char* nome, QLineEdit* TpFrmRecuperacao::*campo) {
    return Entrada{std::string("recovery ") + nome, [] { return std::make_unique<TpFrmRecuperacao>(); },
                   [campo](QDialog* d) { return static_cast<TpFrmRecuperacao*>(d)->*campo; }};
  };
  const std::vector<Entrada> entradas = {
      recuperacao("speed", &TpFrmRecuperacao::pEditVelocidade),
      recuperacao("grade", &TpFrmRecuperacao::pEditInclinacao),
      recuperacao("interval", &TpFrmRecuperacao::pEditTempoEntreRegistros),
      {"anamnesis Número",
       [] {
         auto j = std::make_unique<TpFrmAnamnese>();
         j->ModoAquisicao = true;
         return std::unique_ptr<QDialog>(std::move(j));
       },
       [](QDialog* d) { return static_cast<TpFrmAnamnese*>(d)->pEditNumero; }},
  };
  QList<Efeito> efeitos;
  for (const Entrada& e : entradas) efeitos << Experimenta(e, [](auto& j) { Fecha(j); });
  ConfereEfeitos(entradas, efeitos);
}

// "Novo exame" with the birth date empty is refused; once the message is answered, the date typed on the
// X server's keyboard without a click goes into the field.
TEST_F(TeclasNoPaciente, DataDigitadaAposARecusaEntraNoCampo) {
  auto janela = std::make_unique<TpFrmPaciente>();
  janela->show();
  Assentada(janela.get());
  janela->pBotaoNovoPaciente->click();
  FocaPeloMouse(janela->pDBEditNome);
  DigitaNoTeclado("Carla");
  EsperaAte([&] { return janela->pDBEditNome->text() == "Carla"; }, 5000);
  respostas.Responde(IDOK);
  CliqueNoControle(janela->pBotaoNovoExame2);
  EsperaAte(
      [&] { return !respostas.Perguntas().isEmpty() && janela->pDBEditDataNascimento->hasFocus(); }, 10000);
  ASSERT_EQ(respostas.Textos(),
            QStringList{"É necessário preencher o nome, a data de nascimento e o sexo do paciente!"});
  ASSERT_TRUE(janela->pDBEditDataNascimento->hasFocus());
  DigitaNoTeclado("01021980");
  EsperaAte([&] { return janela->pDBEditDataNascimento->text() == "01/02/1980"; }, 5000);
  EXPECT_EQ(janela->pDBEditDataNascimento->text().toStdString(), "01/02/1980");
  janela->QDialog::done(QDialog::Rejected);
}
