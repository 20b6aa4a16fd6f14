#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "../EntradaLimitada.h"
#include "Dialogs.h"
#include "RespostaModal.h"
#include "TEletro.h"
#include "TestEnv.h"
#include "main.h"

// scripts/simulate as a newcomer runs it, with this program (on the test below) in place of Voran:
// the console reaches idle on the simulated devices with no message box, on the ECG screen.
TEST(SimulacaoNova, ConsoleOciosoNaTelaDoEletroSemMensagens) {
  if (qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "the program started by the script";
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("HOME", TestEnv::NovaPasta());
  ambiente.insert("BUILD_DIR", VORAN_BUILD_DIR);
  ambiente.insert("VORAN_PROGRAMA", QCoreApplication::applicationFilePath());
  ambiente.insert("VORAN_SIMULACAO_FILHO", "1");
  ambiente.insert("GTEST_FILTER", "SimulacaoNova.Programa");
  QProcess script;
  script.setProcessEnvironment(ambiente);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(VORAN_SCRIPT_SIMULATE, {});
  const bool terminou = script.waitForFinished(90000);
  if (!terminou) script.kill(), script.waitForFinished(5000);
  const QString saida = QString::fromLocal8Bit(script.readAll());
  ASSERT_TRUE(terminou) << saida.toStdString();
  EXPECT_EQ(script.exitCode(), 0) << saida.toStdString();
  EXPECT_TRUE(saida.contains("console ocioso, tela do eletro")) << saida.toStdString();
}

// The program that scripts/simulate starts for the test above.
TEST(SimulacaoNova, Programa) {
  if (!qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "started by scripts/simulate";
  RespondedorFila respostas;
  QStringList janelas;
  const RespostaModal fecha([](QWidget*) { return true; },
                            [&janelas](QWidget* w) {
                              if (!janelas.contains(w->windowTitle())) janelas << w->windowTitle();
                              if (auto* d = qobject_cast<QDialog*>(w))
                                d->reject();
                              else
                                w->close();
                            });
  QStringList antesDoOcioso;
  int modo = -1;
  bool eletro = false, telaEletro = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    eletro = QTest::qWaitFor([&] { return janela.Eletro() && janela.Eletro()->AmostrasProcessadas() >= 600; }, 20000);
    antesDoOcioso = respostas.Textos() + janelas;
    modo = janela.ModoDoExame();
    telaEletro = janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex() == 0 &&
                 !janela.Acao("pMenuItemGraficosMet")->isChecked() && janela.isVisible();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_TRUE(antesDoOcioso.isEmpty()) << antesDoOcioso.join(" | ").toStdString();
  EXPECT_EQ(modo, 0);
  EXPECT_TRUE(eletro);
  EXPECT_TRUE(telaEletro);
  if (antesDoOcioso.isEmpty() && modo == 0 && eletro && telaEletro) std::printf("console ocioso, tela do eletro\n");
  std::fflush(stdout);
  std::quick_exit(::testing::Test::HasFailure() ? 1 : 0);
}
