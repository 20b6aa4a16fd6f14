#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include "EDatabaseError.h"
#include "Espera.h"
#include "SinaisTermino.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

namespace {

// A database made with forced writes off gets them on through another attachment,
// and the connection already open follows at once.
TEST(MotorFirebirdTest, EscritaForcadaNaCriacaoEDepois) {
  const QString arquivo = TestEnv::NovaPasta() + "/rapida.fdb";
  TSQLConnection conexao;
  conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
  CriaBaseDeDados(arquivo, "SYSDBA", {}, [&] { conexao.Open(); }, false);
  EXPECT_FALSE(conexao.EscritaForcada());
  EXPECT_EQ(conexao.Consulta("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").value(0).value(0), "UTF8");
  EXPECT_EQ(conexao.Consulta("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT FROM MON$DATABASE").value(0),
            (QVariantList{8192, 3}));
  conexao.DefineEscritaForcada(true);
  EXPECT_TRUE(conexao.EscritaForcada());
  TSQLConnection outra;
  outra.Params = conexao.Params;
  outra.Open();
  EXPECT_TRUE(outra.EscritaForcada());
  outra.DefineEscritaForcada(false);
  EXPECT_FALSE(conexao.EscritaForcada());

  const QString padrao = TestEnv::NovaPasta() + "/padrao.fdb";
  CriaBaseDeDados(padrao, "SYSDBA", {});
  TSQLConnection terceira;
  terceira.Params = {"Database=" + padrao, "User_Name=SYSDBA", "Password="};
  terceira.Open();
  EXPECT_TRUE(terceira.EscritaForcada());
  EXPECT_THROW(CriaBaseDeDados(padrao, "SYSDBA", {}), EDatabaseError);
}

// A termination signal handled before an open does not stop it: only one that arrives while the
// engine is awaited does. The open and a forced-writes change (an attachment of its own) both wait
// for the engine and succeed.
TEST(MotorFirebirdTest, SinalJaTratadoNaoInterrompeAberturasSeguintes) {
  const QString arquivo = TestEnv::NovaPasta() + "/sinal.fdb";
  CriaBaseDeDados(arquivo, "SYSDBA", {});
  int tratados = 0;
  TSinaisTermino sinais([&tratados] { ++tratados; });
  raise(SIGTERM);
  ASSERT_TRUE(EsperaAte([&tratados] { return tratados == 1; }, 30000));
  for (int abertura = 0; abertura < 2; ++abertura) {
    SCOPED_TRACE(abertura);
    TSQLConnection conexao;
    conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
    ASSERT_NO_THROW(conexao.Open());
    EXPECT_TRUE(conexao.Connected());
    ASSERT_NO_THROW(conexao.DefineEscritaForcada(abertura == 1));
    EXPECT_EQ(conexao.EscritaForcada(), abertura == 1);
  }
}

// Whether this process holds a descriptor of the file.
bool DescritorAberto(const QString& arquivo) {
  const QString caminho = QFileInfo(arquivo).canonicalFilePath();
  const QDir descritores("/proc/self/fd");
  for (const QString& fd : descritores.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(descritores.filePath(fd)).symLinkTarget() == caminho) return true;
  return false;
}

// A process forked while the database is open holds the engine's descriptor of its file, and so the
// file's lock, until it ends. Switching forced writes then finds the file locked by the old
// descriptor when the engine opens it again; it closes its own descriptor and reports "already
// opened". The switch waits for the lock and succeeds, and the connection is open on the database
// with its rows, in either direction.
TEST(MotorFirebirdTest, EscritaForcadaComODescritorAntigoAindaPreso) {
  for (const bool ligada : {true, false}) {
    SCOPED_TRACE(ligada ? "ligar" : "desligar");
    const QString arquivo = TestEnv::NovaPasta() + "/preso.fdb";
    CriaBaseDeDados(arquivo, "SYSDBA", {}, {}, !ligada);
    TSQLConnection conexao;
    conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
    conexao.Open();
    conexao.ExecSQL("CREATE TABLE T (N INTEGER)");
    conexao.ExecSQL("INSERT INTO T VALUES (1)");
    ASSERT_TRUE(DescritorAberto(arquivo));

    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      // Holds every descriptor inherited until the parent closes its end of the pipe.
      close(canal[1]);
      char byte;
      ssize_t lidos;
      while ((lidos = read(canal[0], &byte, 1)) > 0 || (lidos < 0 && errno == EINTR)) {
      }
      _exit(0);
    }
    close(canal[0]);
    // The holder ends once the engine has given its descriptor up: the switch met the lock then.
    bool recusou = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (DescritorAberto(arquivo)) return;
      recusou = true;
      vigia.stop();
      close(canal[1]);
    });
    vigia.start(1);

    EXPECT_NO_THROW(conexao.DefineEscritaForcada(ligada));
    if (vigia.isActive()) {
      vigia.stop();
      close(canal[1]);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    EXPECT_TRUE(recusou);
    ASSERT_TRUE(conexao.Connected());
    EXPECT_EQ(conexao.EscritaForcada(), ligada);
    conexao.ExecSQL("INSERT INTO T VALUES (2)");
    EXPECT_EQ(
        conexao.Consulta("SELECT LIST(N) FROM (SELECT N FROM T ORDER BY N)").value(0).value(0).toString(),
        "1,2");
    conexao.Close();
  }
}

}  // namespace
