#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>
#include <memory>

#include "RespostaModal.h"
#include "TestEnv.h"

namespace {
std::unique_ptr<QTemporaryDir> raiz;
// Local sockets live here: a socket's path must fit in 107 bytes, whatever TMPDIR is.
std::unique_ptr<QTemporaryDir> raizCurta;
int pastasCurtas = 0;
}

QString TestEnv::Raiz() { return raiz->path(); }

QString TestEnv::NovaPasta() {
  const QString caminho = raiz->filePath("t-" + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(caminho);
  return caminho;
}

QString TestEnv::PastaCurta() {
  const QString caminho = raizCurta->filePath(QString::number(++pastasCurtas));
  QDir().mkpath(caminho);
  return caminho;
}

QProcessEnvironment TestEnv::AmbienteDoFilho() {
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.remove("GTEST_TOTAL_SHARDS");
  ambiente.remove("GTEST_SHARD_INDEX");
  ambiente.insert("VORAN_TESTE_FILHO", "1");
  return ambiente;
}

int main(int argc, char** argv) {
  // Every test program runs headless and keeps its files in its own temporary root.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  raiz = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/voran-test-XXXXXX");
  raizCurta = std::make_unique<QTemporaryDir>("/tmp/vt-XXXXXX");
  // A test program run again as a child ends with quick_exit: its folders go with it all the same.
  std::at_quick_exit([] {
    raizCurta->remove();
    raiz->remove();
  });
  // A test program started again on one test (TestEnv::AmbienteDoFilho) keeps the folders it is given.
  const int substitui = qEnvironmentVariableIsSet("VORAN_TESTE_FILHO") ? 0 : 1;
  const QByteArray base = raiz->path().toUtf8();
  for (const char* nome : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const QByteArray pasta = base + "/" + QByteArray(nome).toLower();
    QDir().mkpath(QString::fromUtf8(pasta));
    setenv(nome, pasta.constData(), substitui);
  }
  // The embedded engine's lock folder is this program's own, shared only with the programs it starts:
  // a process killed while it holds the engine's shared lock can block no other test program.
  const QByteArray travas = base + "/firebird-lock";
  QDir().mkpath(QString::fromUtf8(travas));
  setenv("FIREBIRD_LOCK", travas.constData(), substitui);
  // The programs' temporary folder, their USB bus and their channels hold local sockets. A test
  // program started by another one keeps its parent's bus and channels, where the devices are.
  setenv("TMPDIR", QFile::encodeName(TestEnv::PastaCurta()).constData(), substitui);
  setenv("VORAN_USBXPRESS", QFile::encodeName(TestEnv::PastaCurta()).constData(), 0);
  setenv("VORAN_CANAIS", QFile::encodeName(TestEnv::PastaCurta() + "/canais").constData(), 0);
  QApplication app(argc, argv);
  const VigiaModais vigia(std::chrono::minutes(2));
  ::testing::InitGoogleTest(&argc, argv);
  const int resultado = RUN_ALL_TESTS();
  raiz.reset();
  raizCurta.reset();
  return resultado;
}
