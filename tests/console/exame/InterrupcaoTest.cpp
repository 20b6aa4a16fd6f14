#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "../AmbienteConsole.h"
#include "CommonFolders.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "main.h"

namespace {

// This test program started again on one of its child tests, in the folders of the caller.
void IniciaFilho(QProcess& filho, const char* teste) {
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("VORAN_INTERRUPCAO_FILHO", "1");
  filho.setProcessEnvironment(ambiente);
  filho.setProcessChannelMode(QProcess::SeparateChannels);
  filho.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=Interrupcao.") + teste});
}

// Starts Voran again on the same folders: true when it reached the idle console and ended with 0.
bool ChegaAoOcioso(QByteArray& saida) {
  QProcess voran;
  IniciaFilho(voran, "FilhoAteOOcioso");
  const bool terminou = voran.waitForFinished(120000);
  if (!terminou) {
    voran.kill();
    voran.waitForFinished(5000);
  }
  saida = voran.readAllStandardOutput() + voran.readAllStandardError();
  return terminou && voran.exitStatus() == QProcess::NormalExit && voran.exitCode() == 0 &&
         saida.contains("ocioso 0");
}

// The size of the database file being made in the data folder, whatever its name; -1 without one.
qint64 TamanhoDaBaseEmCriacao(const QString& pastaBase) {
  qint64 maior = -1;
  for (const QFileInfo& arquivo : QDir(pastaBase).entryInfoList(QDir::Files)) maior = std::max(maior, arquivo.size());
  return maior;
}

}  // namespace

// Voran's entry in a child process: it says so when its console is idle and closes.
TEST(Interrupcao, FilhoAteOOcioso) {
  if (qgetenv("VORAN_INTERRUPCAO_FILHO").isEmpty()) GTEST_SKIP() << "run by the tests of interruptions";
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    std::printf("ocioso %d\n", janela.ModoDoExame());
    std::fflush(stdout);
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  std::quick_exit(EntradaVoran(opcoes));
}

// A kill while the first start makes its database: the next start reaches the idle console
// on a complete database with forced writes on, and nothing half-made stays beside it.
TEST(Interrupcao, MorteDuranteACriacaoDaBase) {
  struct Caso {
    const char* momento;
    qint64 bytes;  // the file being made has reached this size
  };
  const Caso casos[] = {
      {"file just made", 0},
      {"pages written", 1 << 20},
      {"most of it written", 2 << 20},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.momento);
    PastasNovas pastas;
    const QString pastaBase = PastaDadosVoran() + "/DB";
    QProcess voran;
    IniciaFilho(voran, "FilhoAteOOcioso");
    // Watched without pause: the creation takes about a second.
    bool visto = false;
    while (!visto && voran.state() != QProcess::NotRunning) {
      visto = TamanhoDaBaseEmCriacao(pastaBase) >= caso.bytes;
      if (!visto) voran.waitForFinished(1);
    }
    ASSERT_TRUE(visto) << voran.readAllStandardError().toStdString();
    kill(static_cast<pid_t>(voran.processId()), SIGKILL);
    ASSERT_TRUE(voran.waitForFinished(10000));

    QByteArray saida;
    EXPECT_TRUE(ChegaAoOcioso(saida)) << saida.toStdString();
    const QStringList arquivos = QDir(pastaBase).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
    TSQLConnection banco;
    banco.Params = {"Database=" + pastaBase + "/" + arquivos[0], "User_Name=SYSDBA"};
    banco.Open();
    EXPECT_TRUE(banco.EscritaForcada());
    EXPECT_GT(banco.Consulta("SELECT COUNT(*) FROM NUTRICAO").value(0).value(0).toInt(), 0);
    banco.Close();
  }
}
