#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>

// Holds the start-up lock of the embedded engine's lock folder (FIREBIRD_LOCK): a process that starts
// the engine on that folder blocks inside the engine until this is gone, as behind a process that
// ended while it held the engine's shared lock.
class TravaMotor {
 public:
  explicit TravaMotor(const QString& pastaTravas);
  ~TravaMotor();
  TravaMotor(const TravaMotor&) = delete;
  TravaMotor& operator=(const TravaMotor&) = delete;

  bool Presa() const { return presa_; }
  // Whether process pid waits for this lock (the kernel's table of file locks).
  bool Esperando(qint64 pid) const;
  // Waits until the process waits for this lock or has ended; whether it waits.
  bool AguardaEspera(const QProcess& processo) const;

 private:
  int fd_ = -1;
  bool presa_ = false;
  quint64 inode_ = 0;
};

// The environment of this test program's child (TestEnv::AmbienteDoFilho) on the engine's lock folder
// travas, waiting esperaMs for the engine.
QProcessEnvironment AmbienteNaTrava(const QString& travas, const char* esperaMs);

// Sends SIGTERM and waits for the end; a process still running after 30 s is killed. Whether it ended
// by itself.
bool TerminaPorSinal(QProcess& processo);
