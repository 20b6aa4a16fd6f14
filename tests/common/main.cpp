#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>
#include <memory>

#include "TestEnv.h"

namespace {
std::unique_ptr<QTemporaryDir> raiz;
}

QString TestEnv::Raiz() { return raiz->path(); }

QString TestEnv::NovaPasta() {
  const QString caminho = raiz->filePath("t-" + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(caminho);
  return caminho;
}

int main(int argc, char** argv) {
  // Every test program runs headless and keeps its files in its own temporary root.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  raiz = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/voran-test-XXXXXX");
  const QByteArray base = raiz->path().toUtf8();
  for (const char* nome : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
    const QByteArray pasta = base + "/" + QByteArray(nome).toLower();
    QDir().mkpath(QString::fromUtf8(pasta));
    setenv(nome, pasta.constData(), 1);
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int resultado = RUN_ALL_TESTS();
  raiz.reset();
  return resultado;
}
