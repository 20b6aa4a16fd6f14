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
#include "TEletroBluetooth.h"
#include "TEletroSkyvane.h"
#include "TEletroUSB.h"
#include "TEletroUSBR2.h"
#include "TestEnv.h"
#include "main.h"

namespace {
// Kind of the connected module, numbered as the settings' "Versao Eletro"; 0 without one.
int TipoDoModulo(const TEletro* e) {
  if (dynamic_cast<const TEletroUSB*>(e)) return 1;
  if (dynamic_cast<const TEletroSkyvane*>(e)) return 4;
  if (dynamic_cast<const TEletroBluetooth*>(e)) return 3;
  if (dynamic_cast<const TEletroUSBR2*>(e)) return 2;
  return 0;
}

// scripts/simulate with that ECG module kind as its second argument (none when empty).
void SimulaComEletro(const QString& tipo) {
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("HOME", TestEnv::NovaPasta());
  ambiente.insert("BUILD_DIR", VORAN_BUILD_DIR);
  ambiente.insert("VORAN_PROGRAMA", QCoreApplication::applicationFilePath());
  ambiente.insert("VORAN_SIMULACAO_FILHO", "1");
  ambiente.insert("GTEST_FILTER", "SimulacaoNova.Programa");
  QProcess script;
  script.setProcessEnvironment(ambiente);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(VORAN_SCRIPT_SIMULATE, tipo.isEmpty() ? QStringList() : QStringList{"3", tipo});
  const bool terminou = script.waitForFinished(90000);
  if (!terminou) script.kill(), script.waitForFinished(5000);
  const QString saida = QString::fromLocal8Bit(script.readAll());
  ASSERT_TRUE(terminou) << saida.toStdString();
  EXPECT_EQ(script.exitCode(), 0) << saida.toStdString();
  const QString esperado = "console ocioso, tela do eletro, eletro tipo " + (tipo.isEmpty() ? QString("1") : tipo);
  EXPECT_TRUE(saida.contains(esperado)) << saida.toStdString();
}
}  // namespace

// scripts/simulate as a newcomer runs it, with this program (on the test below) in place of Voran:
// the console reaches idle on the simulated devices with no message box, on the ECG screen, with
// the ECG module of each kind the script offers (none named: the first USB module).
TEST(SimulacaoNova, ConsoleOciosoNaTelaDoEletroSemMensagens) {
  if (qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "the program started by the script";
  for (const char* tipo : {"", "2", "3", "4"}) {
    SCOPED_TRACE(tipo);
    SimulaComEletro(tipo);
  }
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
  int tipo = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    eletro = QTest::qWaitFor([&] { return janela.Eletro() && janela.Eletro()->AmostrasProcessadas() >= 600; }, 20000);
    antesDoOcioso = respostas.Textos() + janelas;
    tipo = TipoDoModulo(janela.Eletro());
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
  if (antesDoOcioso.isEmpty() && modo == 0 && eletro && telaEletro)
    std::printf("console ocioso, tela do eletro, eletro tipo %d\n", tipo);
  std::fflush(stdout);
  std::quick_exit(::testing::Test::HasFailure() ? 1 : 0);
}
