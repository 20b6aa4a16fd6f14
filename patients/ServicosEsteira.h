#pragma once

#include <QString>

// What the treadmill command panel uses of the exam console: its treadmill state,
// ramp, stages and driver. The console implements it.
class TServicosEsteira {
 public:
  virtual ~TServicosEsteira() = default;
  virtual bool CronometroRodando() const = 0;
  virtual bool ProtocoloRampa() const = 0;
  virtual bool ExercicioParado() const = 0;  // the exercise clock was stopped ("Par Ex")
  virtual bool EsteiraLimitada() const = 0;
  virtual void DefineEsteiraLimitada(bool limitada) = 0;
  virtual bool EmVelocidadeRepouso() const = 0;
  virtual void DefineVelocidadeRepouso(bool repouso) = 0;
  virtual void DefineEstadoEsteira(const QString& estado) = 0;
  // Stops the ramp timers that run (waiting for a tick in flight) / starts them again.
  virtual void ParaTimersRampa() = 0;
  virtual void RetomaTimersRampa() = 0;
  virtual void HabilitaBotoesRampa(bool habilitados) = 0;  // the controls panel's ramp buttons
  virtual float VelocidadeRampaAtual() const = 0;
  virtual float InclinacaoRampaAtual() const = 0;
  virtual void ComandaVelocidade(float kmh) = 0;
  virtual void ComandaInclinacao(float inclinacao) = 0;
  virtual void ComandaEstagioAtual() = 0;  // the current stage's speed (km/h) and grade
  virtual int VerificaEstagio() = 0;       // 30 exercise, 40 recovery, anything else outside
  virtual void MudaFase(int fase) = 0;
  virtual bool UltimoEstagio() const = 0;
  virtual void AvancaEstagio() = 0;
  virtual void ZeraDistancia() = 0;
  virtual void AtualizaLinhasEsteira() = 0;
};
