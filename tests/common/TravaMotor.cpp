/*
 * Takes the engine's start-up lock so that tests can watch another process block on it. The
 * constructor tries the lock once, Esperando finds waiters by process id and inode in the kernel's
 * table, and AguardaEspera polls that.
 */
#include "TravaMotor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <csignal>

#include "Espera.h"
#include "TestEnv.h"

TravaMotor::TravaMotor(const QString& pastaTravas) {
  fd_ = open(QFile::encodeName(pastaTravas + "/fb_init").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  struct stat dados {};
  // LOCK_NB makes a lock held elsewhere show up as presa_ false instead of blocking the test.
  presa_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0 && fstat(fd_, &dados) == 0;
  inode_ = dados.st_ino;
}

TravaMotor::~TravaMotor() {
  // Closing the descriptor releases the lock; O_CLOEXEC keeps started programs from holding it
  // open.
  if (fd_ >= 0) close(fd_);
}

bool TravaMotor::Esperando(qint64 pid) const {
  QFile locks("/proc/locks");
  if (!presa_ || !locks.open(QIODevice::ReadOnly)) return false;
  // "7: -> FLOCK  ADVISORY  WRITE 4617 fe:00:10954289 0 EOF": a request of process 4617 that waits.
  for (const QByteArray& linha : locks.readAll().split('\n')) {
    const QStringList campos = QString::fromLatin1(linha).split(' ', Qt::SkipEmptyParts);
    if (campos.size() < 7 || campos[1] != "->" || campos[2] != "FLOCK") continue;
    // In the sample line field 5 is 4617, and field 6 from its third part on is the inode,
    // 10954289.
    if (campos[5].toLongLong() == pid && campos[6].section(':', 2).toULongLong() == inode_) return true;
  }
  return false;
}

bool TravaMotor::AguardaEspera(const QProcess& processo) const {
  EsperaAte([&] { return Esperando(processo.processId()) || processo.state() == QProcess::NotRunning; }, 60000);
  return Esperando(processo.processId());
}

QProcessEnvironment AmbienteNaTrava(const QString& travas, const char* esperaMs) {
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("FIREBIRD_LOCK", travas);
  ambiente.insert("VORAN_ESPERA_MOTOR_MS", esperaMs);
  return ambiente;
}

bool TerminaPorSinal(QProcess& processo) {
  // The process must be running: processId() is otherwise 0, and kill would signal the test's own
  // process group.
  kill(static_cast<pid_t>(processo.processId()), SIGTERM);
  if (processo.waitForFinished(30000)) return true;
  processo.kill();
  processo.waitForFinished(10000);
  return false;
}
