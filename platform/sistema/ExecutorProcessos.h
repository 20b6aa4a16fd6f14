#pragma once

#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

// Starts programs with an argument list, never through a shell.
class IExecutorProcessos {
 public:
  virtual ~IExecutorProcessos() = default;
  // Starts the program. Waiting, the event loop keeps running until it ends
  // and its exit code is returned; not waiting, 0 once it started. -1 when it
  // could not be started (nothing is waited for).
  virtual int Executa(const QString& programa, const QStringList& argumentos, bool espera) = 0;
};

class TExecutorQProcess : public IExecutorProcessos {
 public:
  int Executa(const QString& programa, const QStringList& argumentos, bool espera) override;

  // A termination request for the program being waited for: it gets SIGTERM, and
  // after EsperaTerminoMs without ending it is killed; the wait goes on until it
  // ends. False when no program is being waited for.
  bool RepassaTermino();
  int EsperaTerminoMs = 60000;

 private:
  QProcess* emEspera_ = nullptr;
  QTimer* prazo_ = nullptr;
};
