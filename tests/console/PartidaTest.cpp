#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "AmbienteConsole.h"
#include "EntradaVoran.h"
#include "RespostaModal.h"
#include "TestEnv.h"
#include "TravaMotor.h"

namespace {

// The standard output of a child until it holds `texto` or the child has ended.
QByteArray LeAte(QProcess& filho, const QByteArray& texto) {
  QByteArray saida;
  while (!saida.contains(texto) && filho.state() != QProcess::NotRunning && filho.waitForReadyRead(60000))
    saida += filho.readAllStandardOutput();
  return saida;
}

}  // namespace

// Voran's entry in a child process (this test program started again): each message box is shown for
// real and its text written on the standard output; the entry's code is written at the end.
TEST(Partida, FilhoVoran) {
  if (qgetenv("VORAN_PARTIDA_FILHO").isEmpty()) GTEST_SKIP() << "run by the start-up tests";
  QPointer<QWidget> vista;
  const RespostaModal mensagens([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                                [&vista](QWidget* w) {
                                  if (vista == w) return;
                                  vista = w;
                                  std::printf("mensagem: %s\n",
                                              qPrintable(qobject_cast<QMessageBox*>(w)->text().replace('\n', '|')));
                                  std::fflush(stdout);
                                });
  const int codigo = EntradaVoran();
  std::printf("codigo %d\n", codigo);
  std::fflush(stdout);
  std::quick_exit(codigo);
}

// An engine that does not answer (its lock held, as by a program that ended while it used the
// database): the start says so with the lock folder once the wait is over, and SIGTERM ends the
// program with 0, also while it waits. The program itself ends too, though the engine still holds
// its thread.
TEST(Partida, MotorSemRespostaEDitoEOSinalEncerra) {
  const struct {
    const char* nome;
    bool programa;        // the built program, else the entry in a child of this test program
    const char* esperaMs;
    bool mensagem;        // SIGTERM once the message shows, else while the start waits
  } casos[] = {
      {"the wait runs out", false, "200", true},
      {"SIGTERM while waiting", false, "600000", false},
      {"SIGTERM while waiting, the program", true, "600000", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastasNovas pastas;
    const QString travas = TestEnv::NovaPasta();
    const TravaMotor trava(travas);
    ASSERT_TRUE(trava.Presa());
    QProcess voran;
    QProcessEnvironment ambiente = AmbienteNaTrava(travas, caso.esperaMs);
    ambiente.insert("VORAN_PARTIDA_FILHO", "1");
    voran.setProcessEnvironment(ambiente);
    if (caso.programa)
      voran.start(VORAN_PROGRAMA, QStringList{});
    else
      voran.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Partida.FilhoVoran"});
    ASSERT_TRUE(voran.waitForStarted(10000));
    QByteArray saida;
    if (caso.mensagem) {
      saida = LeAte(voran, "mensagem:");
      const QByteArray linha = saida.mid(saida.indexOf("mensagem:")).split('\n').value(0);
      EXPECT_TRUE(linha.startsWith("mensagem: O motor da base de dados não respondeu")) << saida.toStdString();
      EXPECT_TRUE(linha.contains(QFile::encodeName(travas))) << linha.toStdString();
      EXPECT_TRUE(linha.contains("Feche os outros programas Voran e ConversorDBVoran")) << linha.toStdString();
    } else {
      ASSERT_TRUE(trava.AguardaEspera(voran));
    }
    ASSERT_TRUE(TerminaPorSinal(voran));
    saida += voran.readAllStandardOutput();
    EXPECT_EQ(voran.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(voran.exitCode(), 0);
    if (!caso.programa) {
      EXPECT_TRUE(saida.contains("codigo 0")) << saida.toStdString();
    }
    EXPECT_EQ(saida.count("mensagem:"), caso.mensagem ? 1 : 0) << saida.toStdString();
  }
}

// Voran started on a common data folder it cannot write, or a settings folder it cannot read: a
// message names the file and the system's reason, SIGTERM closes it and the program ends with 1,
// never an abort. Root writes and reads any folder, so the program runs without those capabilities.
TEST(Partida, PastasInacessiveisSaoDitasSemAbortar) {
  const struct {
    const char* nome;
    bool configuracaoIlegivel;
  } casos[] = {
      {"read-only data folder", false},
      {"read-only data folder and unreadable settings", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PastasNovas pastas;
    const QString dados = qEnvironmentVariable("PUBLIC") + "/Dravolen/Voran FB";
    const QString configuracao = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Dravolen/Voran FB";
    QDir().mkpath(dados);
    ASSERT_TRUE(QFile::setPermissions(dados, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::ExeOther));
    if (caso.configuracaoIlegivel) {
      ASSERT_TRUE(QFile::setPermissions(configuracao, {}));
    }
    QProcess voran;
    QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
    ambiente.insert("FIREBIRD_LOCK", TestEnv::NovaPasta());
    voran.setProcessEnvironment(ambiente);
    const QString capacidades = "-dac_override,-dac_read_search";
    voran.start("setpriv", {"--bounding-set=" + capacidades, "--inh-caps=" + capacidades, VORAN_PROGRAMA});
    ASSERT_TRUE(voran.waitForStarted(10000)) << "setpriv (util-linux) could not be run";
    // The message also goes to the standard error, on a line of its own.
    QByteArray erro;
    const auto linhaDaMensagem = [&erro] {
      const qsizetype inicio = erro.indexOf("Voran: ");
      return inicio < 0 || erro.indexOf('\n', inicio) < 0 ? QByteArray() : erro.mid(inicio).split('\n').value(0);
    };
    voran.setReadChannel(QProcess::StandardError);
    while (linhaDaMensagem().isEmpty() && voran.state() != QProcess::NotRunning && voran.waitForReadyRead(60000))
      erro += voran.readAllStandardError();
    const QByteArray arquivo = QFile::encodeName(dados + "/VORANFB.LOG");
    const QByteArray linha = linhaDaMensagem();
    EXPECT_TRUE(linha.contains(arquivo)) << erro.toStdString();
    // The system's reason follows the file's name.
    EXPECT_GT(linha.mid(linha.indexOf(arquivo) + arquivo.size()).size(), 2) << erro.toStdString();
    ASSERT_TRUE(TerminaPorSinal(voran));
    EXPECT_EQ(voran.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(voran.exitCode(), 1);
    QFile::setPermissions(dados, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(configuracao, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}
