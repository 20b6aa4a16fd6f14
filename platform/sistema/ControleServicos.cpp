/*
 * Answers service questions by running systemctl and turning its text output into the numeric
 * codes of the interface. Existe, Estado and Inicia all go through Mostra first, so an unavailable
 * manager gives 0 before anything else is decided. Each systemctl run blocks the caller.
 */
#include "ControleServicos.h"

#include <QProcess>

bool TControleServicosSystemd::Mostra(const QString& servico, QString& carga, QString& atividade) {
  QByteArray saida;
  if (Systemctl({"show", "--property=LoadState,ActiveState", servico}, &saida) != 0) return false;
  for (const QByteArray& linha : saida.split('\n')) {
    const QString texto = QString::fromUtf8(linha).trimmed();
    if (texto.startsWith("LoadState=")) carga = texto.mid(10);
    if (texto.startsWith("ActiveState=")) atividade = texto.mid(12);
  }
  // "show" also exits with 0 for an unknown unit, reporting LoadState=not-found, so a missing
  // LoadState is what counts as no answer.
  return !carga.isEmpty();
}

int TControleServicosSystemd::Existe(const QString& servico) {
  QString carga;
  QString atividade;
  if (!Mostra(servico, carga, atividade)) return 0;
  if (carga == "loaded") return 1;
  // Any other load state, such as "masked", means that the unit is known but cannot be used.
  return carga == "not-found" ? ErroServicoInexistente : ErroServicoDesativado;
}

int TControleServicosSystemd::Estado(const QString& servico) {
  QString carga;
  QString atividade;
  if (!Mostra(servico, carga, atividade) || carga != "loaded") return 0;
  if (atividade == "active" || atividade == "reloading") return 4;
  if (atividade == "activating") return 2;
  if (atividade == "deactivating") return 3;
  // Both "inactive" and "failed" end here as stopped.
  return 1;
}

int TControleServicosSystemd::Inicia(const QString& servico) {
  QString carga;
  QString atividade;
  if (!Mostra(servico, carga, atividade)) return 0;
  return Systemctl({"start", "--no-ask-password", servico}, nullptr) == 0 ? 1 : ErroPartidaServico;
}

int TControleServicosSystemd::Systemctl(const QStringList& argumentos, QByteArray* saida) {
  QProcess processo;
  processo.setProcessChannelMode(QProcess::SeparateChannels);
  processo.start("systemctl", argumentos);
  if (!processo.waitForStarted(TempoLimiteMs)) return -1;
  if (!processo.waitForFinished(TempoLimiteMs)) {
    processo.kill();
    // Reaps the killed child before processo is destroyed.
    processo.waitForFinished();
    return -1;
  }
  if (processo.exitStatus() != QProcess::NormalExit) return -1;
  if (saida) *saida = processo.readAllStandardOutput();
  return processo.exitCode();
}
