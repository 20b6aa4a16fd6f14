/*
 * Adapts the main window to the abstract TServicosEsteira, so a caller that holds the interface
 * can query and command the console without knowing the window class. The adapter keeps only a
 * reference to the window.
 */
#pragma once

#include "ServicosEsteira.h"

class TpJanelaMonitorECG;

// The treadmill command panel's view of the main window.
class TServicosEsteiraJanela : public TServicosEsteira {
 public:
  explicit TServicosEsteiraJanela(TpJanelaMonitorECG& janela) : j_(janela) {}
  bool CronometroRodando() const override;
  bool ProtocoloRampa() const override;
  bool ExercicioParado() const override;
  bool EsteiraLimitada() const override;
  void DefineEsteiraLimitada(bool limitada) override;
  bool EmVelocidadeRepouso() const override;
  void DefineVelocidadeRepouso(bool repouso) override;
  void DefineEstadoEsteira(const QString& estado) override;
  void ParaTimersRampa() override;
  void RetomaTimersRampa() override;
  void HabilitaBotoesRampa(bool habilitados) override;
  float VelocidadeRampaAtual() const override;
  float InclinacaoRampaAtual() const override;
  void ComandaVelocidade(float kmh) override;
  void ComandaInclinacao(float inclinacao) override;
  void ComandaEstagioAtual() override;
  int VerificaEstagio() override;
  void MudaFase(int fase) override;
  bool UltimoEstagio() const override;
  void AvancaEstagio() override;
  void ZeraDistancia() override;
  void AtualizaLinhasEsteira() override;

 private:
  // Not owned: the window must outlive this object.
  TpJanelaMonitorECG& j_;
};
