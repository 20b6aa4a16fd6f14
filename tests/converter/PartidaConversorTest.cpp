#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "BaseLegada.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaConversor.h"
#include "Main.h"
#include "TestEnv.h"
#include "TravaMotor.h"

// The converter's entry in a child process (this test program started again): "Sim" is clicked,
// the window's texts are written on the standard output and the window waits to be ended.
TEST(PartidaConversor, Filho) {
  if (qgetenv("VORAN_PARTIDA_CONVERSOR").isEmpty()) GTEST_SKIP() << "run by the converter's start-up tests";
  RespondedorFila respostas;
  const int codigo = EntradaConversor([](Conversor::TpFrmPrincipal& janela) {
    janela.ButtonTransporta->click();
    std::printf("passo: %s\nerro: %s\n", qPrintable(janela.pLabel->text()),
                qPrintable(janela.pLabelErro->text().replace('\n', '|')));
    std::fflush(stdout);
  });
  std::printf("codigo %d mensagens %d\n", codigo, int(respostas.Perguntas().size()));
  std::fflush(stdout);
  std::quick_exit(codigo);
}

// An engine that does not answer (its lock held, as by a program that ended while it used the
// database): the window says so with the lock folder once the wait is over, and SIGTERM ends the
// converter with 0, also while it waits.
TEST(PartidaConversor, MotorSemRespostaEDitoEOSinalEncerra) {
  const struct {
    const char* nome;
    const char* esperaMs;
    bool mensagem;  // SIGTERM once the window tells, else while the connection waits
  } casos[] = {
      {"the wait runs out", "200", true},
      {"SIGTERM while waiting", "600000", false},
  };
  GravaBaseLegada(TestEnv::NovaPasta(), {{"pacientes.db", {{{"Nome", "Ana"}, {"DataNascimento", QDate(1970, 1, 2)}}}}});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // DBC.INI is written again with its defaults: the database is made at the first connection.
    QFile::remove(ArquivoDBC());
    const QString travas = TestEnv::NovaPasta();
    const TravaMotor trava(travas);
    ASSERT_TRUE(trava.Presa());
    QProcess conversor;
    QProcessEnvironment ambiente = AmbienteNaTrava(travas, caso.esperaMs);
    ambiente.insert("VORAN_PARTIDA_CONVERSOR", "1");
    conversor.setProcessEnvironment(ambiente);
    conversor.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PartidaConversor.Filho"});
    ASSERT_TRUE(conversor.waitForStarted(10000));
    QByteArray saida;
    if (caso.mensagem) {
      while (!saida.contains("erro:") && conversor.state() != QProcess::NotRunning && conversor.waitForReadyRead(60000))
        saida += conversor.readAllStandardOutput();
      EXPECT_TRUE(saida.contains("passo: Erro ao conectar à base de dados Firebird.")) << saida.toStdString();
      const QByteArray erro = saida.mid(saida.indexOf("erro:")).split('\n').value(0);
      EXPECT_TRUE(erro.startsWith("erro: O motor da base de dados não respondeu")) << saida.toStdString();
      EXPECT_TRUE(erro.contains(QFile::encodeName(travas))) << erro.toStdString();
    } else {
      ASSERT_TRUE(trava.AguardaEspera(conversor));
    }
    ASSERT_TRUE(TerminaPorSinal(conversor));
    saida += conversor.readAllStandardOutput();
    EXPECT_EQ(conversor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(conversor.exitCode(), 0);
    // No message box: the window tells.
    EXPECT_TRUE(saida.contains("codigo 0 mensagens 0")) << saida.toStdString();
  }
}
