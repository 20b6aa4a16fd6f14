/*
 * Drives one exam through the console entry with two printers that each fail in their own way, and
 * checks what the user is told and which buttons stay usable. Settings, the PDF backend and the
 * simulators are put in place first, because the console runs inside EntradaVoranLimitada and
 * hands control back only through the AoIniciar callback. The callback presses keys, waits for
 * each record and stores a snapshot in passos, while the dialog responder fills avisos. Most
 * assertions compare those two lists after the console has returned.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "Dialogs.h"
#include "Espera.h"
#include "Impressoras.h"
#include "ImpressorasFalhas.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TEsteira.h"
#include "TestEnv.h"
#include "main.h"

namespace {

// The controls of the exam that a print must leave to the user.
const char* const ControlesDoExame[] = {"pBotaoRegistroDeRepouso", "pBotaoRegistroCurto",
                                        "pBotaoRegistroLongo", "pBotaoFase", "pBotaoControles"};

// Returns the names rather than a flag, so a failure shows which button was off; an empty list
// means every one is enabled. Each name in the table must be a QPushButton of the window, since
// the result of findChild is used unchecked.
QStringList ControlesDesabilitados(TpJanelaMonitorECG& janela) {
  QStringList desabilitados;
  for (const char* nome : ControlesDoExame)
    if (!janela.findChild<QPushButton*>(nome)->isEnabled()) desabilitados << nome;
  return desabilitados;
}

// Compared whole with the notice, so the printer name must match the one given to the backend
// below.
const QString Removida =
    "A impressora \"Jato Ergometria\", escolhida em Configurar Impressão, não está mais instalada. Nada foi "
    "impresso.";
const QString NaoComeca =
    "Não foi possível iniciar a impressão na impressora \"Laser Recepção\". Nada foi impresso.";

}  // namespace

// Records printed on line during an exercise test with automatic stage records, the printer chosen in
// "Configurar Impressão" taken out of the system: the failure is said once, in a notice that waits on
// nobody, and after every record (stage records, F9) the exam's record keys, "Fase" and "Controles" are
// the user's, F9 takes its record. Choosing another printer that fails too is said once more.
TEST(FalhaImpressaoExame, ImpressoraRetiradaDitaUmaVezSemTomarOsControles) {
  // Declared first so that they are destroyed last, after the simulators and the local lists.
  PastasNovas pastas;
  FimServicosEImpressora fim;
  PreparaBaseEConfiguracao();
  {
    // The inner block ends the store's life before the console starts.
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Ergometro", "ControleAutomatico", true);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", true);
    registro.WriteBool("Registro", "RegistroAutomaticoCurto", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
    registro.WriteBool("Registro", "ImpressaoOnLine", true);
  }
  auto backend = std::make_unique<TBackendImpressaoPdf>(
      QList<TImpressoraPdf>{{"Laser Recepção", ImpressorasFalhas::PastaQueNaoComeca(), 300, QPoint(25, 40)},
                            {"Jato Ergometria", TestEnv::NovaPasta(), 600, QPoint(90, 30)}});
  // Kept because the unique_ptr is empty after the move; the test still needs the backend to
  // remove a printer in mid-run.
  TBackendImpressaoPdf* pdf = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Impressora", 70);

  // The responder captures this by reference, so assigning it changes the answer to the next
  // printer dialog.
  QString impressoraEscolhida = "Jato Ergometria";
  struct Aviso {
    QString texto;
    bool espera;
  };
  QList<Aviso> avisos;  // of printing
  InstalaRespondedor([&](const PerguntaDialogo& p) {
    RespostaTeste r;
    if (p.tipo == PerguntaDialogo::Tipo::Impressora) {
      r.texto = impressoraEscolhida;
      return r;
    }
    // Boxes offering a choice get Yes and are not counted; only plain OK boxes that mention
    // printing enter avisos.
    if (p.botoes != MB_OK)
      r.botao = IDYES;
    else if (p.texto.contains("impress"))
      avisos << Aviso{p.texto, p.espera};
    return r;
  });
  struct Passo {
    QString caso;
    QStringList desabilitados;
    // Running total of notices up to this step, not the number the step added.
    qsizetype avisos = 0;
  };
  QList<Passo> passos;
  bool online = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    TemposEsteira tempos;
    tempos.Aceleracao = 10;
    janela.Esteira()->DefineTempos(tempos);
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    // Removed only after the dialog has accepted it, so that the failure comes up at the first
    // print and not at the choice.
    pdf->Remove("Jato Ergometria");
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    const auto registros = [&](int n) {
      // Waits for exactly n, so a record too many fails the step as surely as a missing one.
      return EsperaAte([&] { return contagem->text() == QString::number(n); }, 30000);
    };
    const auto passo = [&](const QString& caso, int n) {
      EXPECT_TRUE(registros(n)) << caso.toStdString();
      // Lets events still queued run before the buttons and notices are sampled.
      QCoreApplication::processEvents();
      passos << Passo{caso, ControlesDesabilitados(janela), avisos.size()};
    };
    ComecaExame(janela);
    online = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->isChecked();
    passo("record on leaving rest", 1);
    QTest::keyClick(&janela, Qt::Key_F1);
    for (int s = 1; s <= 3; ++s) Tica(janela);
    passo("record at the end of stage 1", 2);
    QTest::keyClick(&janela, Qt::Key_F9);
    passo("F9", 3);
    impressoraEscolhida = "Laser Recepção";
    // The new name has to be set before this trigger, which opens the dialog that reads it.
    janela.Acao("pMenuItemConfigurarImpressao")->trigger();
    for (int s = 4; s <= 6; ++s) Tica(janela);
    passo("record at the end of stage 2, another printer chosen", 4);
    QTest::keyClick(&janela, Qt::Key_F9);
    passo("F9 on the other printer", 5);
    RespondedorFila fecha;
    DescartaExameESai(janela, fecha, {"impress"});
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  // The responder refers to locals of this test, so it is taken out before they go.
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};

  EXPECT_TRUE(online);
  // Totals: the removed printer accounts for 1 through three records, the second printer raises it
  // to 2 at the fourth, and the last F9 adds none.
  const struct {
    const char* caso;
    qsizetype avisos;
  } esperados[] = {{"record on leaving rest", 1},
                   {"record at the end of stage 1", 1},
                   {"F9", 1},
                   {"record at the end of stage 2, another printer chosen", 2},
                   {"F9 on the other printer", 2}};
  // Fatal, because the loop indexes passos by the rows of esperados.
  ASSERT_EQ(passos.size(), std::size(esperados));
  for (std::size_t i = 0; i < std::size(esperados); ++i) {
    SCOPED_TRACE(esperados[i].caso);
    EXPECT_EQ(passos[i].caso.toStdString(), esperados[i].caso);
    EXPECT_EQ(passos[i].desabilitados.join(", ").toStdString(), "");
    EXPECT_EQ(passos[i].avisos, esperados[i].avisos);
  }
  ASSERT_EQ(avisos.size(), 2);
  EXPECT_EQ(avisos[0].texto.toStdString(), Removida.toStdString());
  EXPECT_EQ(avisos[1].texto.toStdString(), NaoComeca.toStdString());
  for (const Aviso& a : avisos) EXPECT_FALSE(a.espera) << "the notice waits for the user";
}
