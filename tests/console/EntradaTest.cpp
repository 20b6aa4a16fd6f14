/*
 * Runs the whole program once on empty folders, from its first start to its exit, and checks what
 * it leaves behind. Answers to the message boxes are queued beforehand; the steps then run inside
 * EntradaVoran, drive the main window through its menu actions and store what they see in local
 * variables. The checks come after EntradaVoran has returned, when the database, the settings and
 * the released services can be examined too.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosBibliotecas.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TEletro.h"
#include "TestEnv.h"
#include "RespostaModal.h"
#include "frmPaciente.h"
#include "main.h"

namespace {
int ContaComeco(const QStringList& textos, const QString& comeco) {
  int n = 0;
  for (const QString& t : textos) n += t.startsWith(comeco);
  return n;
}
}  // namespace

TEST(EntradaVoran, PrimeiraPartidaCriaABaseChegaAoModoOciosoESaiGravandoAPosicao) {
  // Declared first and so destroyed last: the temporary folders and settings must outlive the
  // checks at the end.
  PastasNovas pastas;
  // Answers are taken in order, so the four start-up messages must come before the two exit
  // questions.
  RespondedorFila respostas;
  respostas.Responde(IDOK);   // resolution
  respostas.Responde(IDOK);   // treadmill port
  respostas.Responde(IDOK);   // ECG module
  respostas.Responde(IDOK);   // analyzer program
  respostas.Responde(IDNO);   // exit question: stays
  respostas.Responde(IDYES);  // exit question
  // The starting values differ from the expected ones, so a step that did not run shows as a
  // failure.
  int modo = -1, segunda = -1;
  QString legenda;
  bool restaurou = false, continuou = false, bibliotecas = false, paginaDados = false, anamnese = false;
  int modoAposCancelar = -1;
  QStringList antesDeSair;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    modo = janela.ModoDoExame();
    legenda = janela.windowTitle();
    bibliotecas = pServicosBibliotecas != nullptr;
    janela.showMinimized();
    // A second start asks this one to restore its window and ends with 0.
    QProcess outra;
    outra.start(VORAN_PROGRAMA, {});
    // A nested event loop, not a blocking wait, keeps this instance able to handle the second
    // one's request.
    QEventLoop laco;
    QObject::connect(&outra, &QProcess::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(20000, &laco, &QEventLoop::quit);
    laco.exec();
    // A crash gives -2, so that it is not taken for a normal end with 0.
    segunda = outra.exitStatus() == QProcess::NormalExit ? outra.exitCode() : -2;
    // The restore may come after the second process has ended; this waits up to 50 * 20 ms, one
    // second, with events running.
    for (int i = 0; i < 50 && janela.isMinimized(); ++i) QTest::qWait(20);
    restaurou = !janela.isMinimized();
    // "Novo" opens the real patient window on a new patient's data; Cancel leaves the console idle.
    {
      // Must be in place before the trigger, which does not return while the modal window is open;
      // the braces end it afterwards.
      const auto resposta = RespondeA<TpFrmPaciente>([&](TpFrmPaciente* paciente) {
        paginaDados = paciente->pPageControlPaciente->currentWidget() == paciente->pTabSheetDadosPaciente;
        QTest::mouseClick(paciente->pBotaoCancelar, Qt::LeftButton);
      });
      janela.Acao("pMenuItemNovo")->trigger();
    }
    modoAposCancelar = janela.ModoDoExame();
    anamnese = bool(JanelasConsole().Anamnese);
    // Copied before the exit questions are asked, so the count of 4 covers the start-up messages
    // only.
    antesDeSair = respostas.Textos();
    // The first exit takes the queued IDNO and must leave the window open and idle; the second
    // takes IDYES and ends the program.
    janela.Acao("pMenuItemSair")->trigger();
    continuou = janela.isVisible() && janela.ModoDoExame() == 0;
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);

  EXPECT_TRUE(QFile::exists(PastaDadosVoran() + "/DBC.INI"));
  EXPECT_TRUE(QFile::exists(PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB"));
  EXPECT_EQ(modo, 0);
  EXPECT_EQ(legenda, "Tolvex Voran Windows");
  EXPECT_TRUE(bibliotecas);
  EXPECT_EQ(pServicosBibliotecas, nullptr);
  EXPECT_EQ(segunda, 0);
  EXPECT_TRUE(paginaDados);
  EXPECT_EQ(modoAposCancelar, 0);
  EXPECT_TRUE(anamnese);
  EXPECT_FALSE(JanelasConsole().NovoPaciente);
  EXPECT_TRUE(restaurou);
  EXPECT_TRUE(continuou);
  EXPECT_EQ(ContaComeco(antesDeSair, "O Voran foi feito para ser executado na resolução mínima"), 1);
  EXPECT_EQ(ContaComeco(antesDeSair, "A porta serial de comunicação com a esteira ( COM1 )"), 1);
  EXPECT_EQ(ContaComeco(antesDeSair, "Não foi possível encontrar o Metasoft."), 1);
  EXPECT_EQ(antesDeSair.count(TEletro::MensagemErro(ErroInicializacao)), 1) << antesDeSair.join("|").toStdString();
  EXPECT_EQ(antesDeSair.size(), 4);
  ASSERT_FALSE(respostas.Perguntas().isEmpty());
  const PerguntaDialogo& sair = respostas.Perguntas().last();
  EXPECT_EQ(sair.texto, "Deseja realmente sair do Voran?");
  EXPECT_EQ(sair.titulo, "Atenção!");
  // No is the default button, so a hasty Enter does not close the program.
  EXPECT_EQ(sair.padrao, IDNO);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  EXPECT_TRUE(registro.ValorExiste("Geral", "PosH"));
  EXPECT_TRUE(registro.ValorExiste("Geral", "PosV"));
}
