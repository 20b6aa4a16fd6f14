#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QHash>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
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

// Voran's entry in a child process taken, as a user would, to the window named by VORAN_ESTADO on a
// database that cannot be opened: its message ("mensagem"), the location dialog ("local"), that
// dialog's cancel question ("pergunta") or its file dialog ("arquivo"). It writes "pronto" once
// there and waits for its parent's signal.
TEST(Partida, FilhoNoDialogo) {
  const QString estado = qEnvironmentVariable("VORAN_ESTADO");
  if (estado.isEmpty()) GTEST_SKIP() << "run by SinalDeTerminoEncerraEmCadaDialogo";
  const auto pronto = [](QWidget*) {
    std::printf("pronto\n");
    std::fflush(stdout);
  };
  const QHash<QString, QList<std::function<void(QWidget*)>>> passos = {
      {"mensagem", {pronto}},
      {"local", {RespondeMensagem, pronto}},
      {"pergunta", {RespondeMensagem, CancelaLocalizacao, pronto}},
      {"arquivo", {RespondeMensagem, EscolheArquivoNaLocalizacao, pronto}}};
  ASSERT_TRUE(passos.contains(estado)) << estado.toStdString();
  const RoteiroModal roteiro(passos[estado]);
  const int codigo = EntradaVoran();
  std::printf("codigo %d\n", codigo);
  std::fflush(stdout);
  std::quick_exit(codigo);
}

// SIGTERM at each modal window of a start on a database that cannot be opened (random bytes, a
// half-converted one): Voran ends by itself with 0, and the database is as it was.
TEST(Partida, SinalDeTerminoEncerraEmCadaDialogo) {
  const struct {
    const char* estado;
    bool aleatoria;  // random bytes, else a half-converted database
  } casos[] = {
      {"mensagem", true}, {"local", true},     {"pergunta", true},
      {"arquivo", true},  {"mensagem", false}, {"pergunta", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.estado) + (caso.aleatoria ? ", random bytes" : ", half-converted"));
    PastasNovas pastas;
    QString base;
    QByteArray bytes;
    if (caso.aleatoria) {
      base = TestEnv::NovaPasta() + "/TOLVEXVORAN.FDB";
      bytes.resize(64 * 1024);
      QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
      QFile arquivo(base);
      ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
      arquivo.write(bytes);
      arquivo.close();
      GravaDBCLocal(base);
    } else {
      base = NovaBaseVoran();
      GravaDBCLocal(base);
      ConexaoBase c(base);
      c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO) VALUES ('Ana Souza', ?, 1, 'Feminino')",
                {QDate(1980, 6, 15)});
      c.ExecSQL("COMMENT ON DATABASE IS '" + MarcaTransporteConversor + "\npacientes 1 1'");
    }
    QProcess voran;
    QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
    ambiente.insert("FIREBIRD_LOCK", TestEnv::NovaPasta());
    ambiente.insert("VORAN_ESTADO", caso.estado);
    // A screen the console fits: no notice about the resolution.
    ambiente.insert("QT_QPA_PLATFORM", "offscreen:configfile=" VORAN_FIXTURES "/telas/1280x1024.json");
    voran.setProcessEnvironment(ambiente);
    voran.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Partida.FilhoNoDialogo"});
    ASSERT_TRUE(voran.waitForStarted(10000));
    QByteArray saida = LeAte(voran, "pronto");
    if (!saida.contains("pronto")) voran.waitForFinished(10000);
    ASSERT_TRUE(saida.contains("pronto")) << saida.toStdString() << voran.readAllStandardOutput().toStdString()
                                          << voran.readAllStandardError().toStdString();
    ASSERT_TRUE(TerminaPorSinal(voran)) << "Voran did not end by itself";
    saida += voran.readAllStandardOutput();
    EXPECT_EQ(voran.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(voran.exitCode(), 0);
    EXPECT_TRUE(saida.contains("codigo 0")) << saida.toStdString();
    if (caso.aleatoria) {
      QFile arquivo(base);
      ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
      EXPECT_EQ(arquivo.readAll(), bytes);
      continue;
    }
    ConexaoBase c(base);
    EXPECT_EQ(c.Consulta("SELECT COUNT(*) FROM PACIENTES").value(0).value(0).toInt(), 1);
    EXPECT_TRUE(ConversaoInterrompida(c));
  }
}
