#pragma once

#include <QString>
#include <QStringList>

// Control of a system service, with the codes the installer expects.
class IControleServicos {
 public:
  virtual ~IControleServicos() = default;
  // 1 the service exists; 0 the service manager is unavailable; another code
  // when it is unknown (ErroServicoInexistente) or cannot be used.
  virtual int Existe(const QString& servico) = 0;
  // 1 stopped, 2 start pending, 3 stop pending, 4 running; 0 unavailable.
  virtual int Estado(const QString& servico) = 0;
  // 1 started (or already running); 0 unavailable; another code when refused.
  virtual int Inicia(const QString& servico) = 0;
};

constexpr int ErroServicoInexistente = 1060;
constexpr int ErroServicoDesativado = 1058;
constexpr int ErroPartidaServico = 1053;

// Services as systemd units, through systemctl (found on PATH): existence
// and state by the query-only "show", which needs no rights; "start" to
// start. A systemctl that cannot run or fails to answer "show" means that
// the manager is unavailable (no running systemd).
class TControleServicosSystemd : public IControleServicos {
 public:
  int Existe(const QString& servico) override;
  int Estado(const QString& servico) override;
  int Inicia(const QString& servico) override;
  // Time allowed to each systemctl call.
  int TempoLimiteMs = 90000;

 private:
  // LoadState and ActiveState of the unit; false when the manager is unavailable.
  bool Mostra(const QString& servico, QString& carga, QString& atividade);
  // Exit status of systemctl; -1 when it did not run to its end.
  int Systemctl(const QStringList& argumentos, QByteArray* saida);
};
