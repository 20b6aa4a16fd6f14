/*
 * Runs a program detached, or under a nested event loop that lasts until the child ends. While
 * that loop runs, emEspera_ and prazo_ point at locals of Executa; through them RepassaTermino,
 * called from an event the loop handles, reaches the child and its kill timer.
 */
#include "ExecutorProcessos.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

int TExecutorQProcess::Executa(const QString& programa, const QStringList& argumentos, bool espera) {
  if (!espera) return QProcess::startDetached(programa, argumentos) ? 0 : -1;
  QProcess processo;
  processo.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop laco;
  QObject::connect(&processo, &QProcess::finished, &laco, &QEventLoop::quit);
  QObject::connect(&processo, &QProcess::errorOccurred, &laco, [&laco, &processo](QProcess::ProcessError erro) {
    // A failed start emits no finished signal, so the loop has to be ended from here.
    if (erro == QProcess::FailedToStart || processo.state() == QProcess::NotRunning) laco.quit();
  });
  QTimer prazo;
  prazo.setSingleShot(true);
  QObject::connect(&prazo, &QTimer::timeout, &processo, &QProcess::kill);
  processo.start(programa, argumentos);
  if (processo.state() == QProcess::NotRunning && processo.error() == QProcess::FailedToStart) return -1;
  if (processo.state() != QProcess::NotRunning) {
    emEspera_ = &processo;
    prazo_ = &prazo;
    laco.exec();
    emEspera_ = nullptr;
    prazo_ = nullptr;
  }
  if (processo.error() == QProcess::FailedToStart) return -1;
  return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
}

bool TExecutorQProcess::RepassaTermino() {
  if (!emEspera_) return false;
  emEspera_->terminate();
  // A repeated request sends SIGTERM again but does not extend the deadline.
  if (!prazo_->isActive()) prazo_->start(EsperaTerminoMs);
  return true;
}
