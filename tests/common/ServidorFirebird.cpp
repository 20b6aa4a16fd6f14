/*
 * Runs a private Firebird server out of a temporary root folder. The constructor depends on its
 * order: links and configuration first, then the environment pointing at them, then the security
 * database made with isql, and last the server. Isql and the server share ambiente_, so both use
 * the same root and lock folder.
 */
#include "ServidorFirebird.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "TestEnv.h"
#include "TestRede.h"

namespace {

const QString RaizFirebird = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

}  // namespace

const QString ServidorFirebird::Senha = "chave-de-teste";

ServidorFirebird::ServidorFirebird() : raiz_(TestEnv::NovaPasta()) {
  porta_ = TestRede::PortaLivre();
  QDir().mkpath(raiz_ + "/lock");
  // FIREBIRD makes raiz_ the engine's root, so the installed parts it looks up there are linked
  // in.
  for (const char* item : {"plugins", "intl", "firebird.msg"})
    QFile::link(RaizFirebird + "/" + item, raiz_ + "/" + item);
  QFile::copy("/etc/firebird/3.0/plugins.conf", raiz_ + "/plugins.conf");
  Escreve("firebird.conf",
          QString("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                  "SecurityDatabase = %2/security3.fdb\n")
              .arg(porta_)
              .arg(raiz_));
  ambiente_ = QProcessEnvironment::systemEnvironment();
  ambiente_.insert("FIREBIRD", raiz_);
  ambiente_.insert("FIREBIRD_LOCK", raiz_ + "/lock");
  // The path names no host, so isql opens it through the embedded engine; no server runs yet.
  Isql({}, "CREATE DATABASE '" + raiz_ + "/security3.fdb' USER 'SYSDBA';");
  Isql(raiz_ + "/security3.fdb", "CREATE OR ALTER USER SYSDBA PASSWORD '" + Senha + "' USING PLUGIN Srp; COMMIT;");
  servidor_.setProcessEnvironment(ambiente_);
  servidor_.start("/usr/sbin/firebird", {});
  // Waits about 5 s at most (100 times 50 ms) and does not report a failure; Escutando tells
  // whether the server is up.
  for (int i = 0; i < 100 && !Escutando(); ++i) QThread::msleep(50);
}

ServidorFirebird::~ServidorFirebird() {
  servidor_.kill();
  servidor_.waitForFinished(5000);
}

bool ServidorFirebird::Escutando() const { return TestRede::Escutando(porta_); }

void ServidorFirebird::Escreve(const QString& nome, const QString& texto) {
  QFile arquivo(raiz_ + "/" + nome);
  arquivo.open(QIODevice::WriteOnly);
  arquivo.write(texto.toUtf8());
}

void ServidorFirebird::Isql(const QString& banco, const QString& comandos) {
  QProcess isql;
  isql.setProcessEnvironment(ambiente_);
  QStringList argumentos{"-q", "-user", "SYSDBA"};
  if (!banco.isEmpty()) argumentos << banco;
  isql.start("isql-fb", argumentos);
  isql.write(comandos.toUtf8() + "\n");
  // Ends isql's input, so it exits after the last command instead of waiting for more.
  isql.closeWriteChannel();
  isql.waitForFinished(30000);
  EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
}
