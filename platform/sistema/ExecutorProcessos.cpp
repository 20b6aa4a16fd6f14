#include "ExecutorProcessos.h"

#include <QEventLoop>
#include <QProcess>

int TExecutorQProcess::Executa(const QString& programa, const QStringList& argumentos, bool espera) {
  if (!espera) return QProcess::startDetached(programa, argumentos) ? 0 : -1;
  QProcess processo;
  processo.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop laco;
  QObject::connect(&processo, &QProcess::finished, &laco, &QEventLoop::quit);
  QObject::connect(&processo, &QProcess::errorOccurred, &laco, [&laco, &processo](QProcess::ProcessError erro) {
    if (erro == QProcess::FailedToStart || processo.state() == QProcess::NotRunning) laco.quit();
  });
  processo.start(programa, argumentos);
  if (processo.state() == QProcess::NotRunning && processo.error() == QProcess::FailedToStart) return -1;
  if (processo.state() != QProcess::NotRunning) laco.exec();
  if (processo.error() == QProcess::FailedToStart) return -1;
  return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
}
