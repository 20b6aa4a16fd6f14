/*
 * Forwards the treadmill panel's queries and commands to the main window held in j_, so phase,
 * stage, ramp and limitation state stays in the window and is never cached here. Speed and grade
 * commands go through the window to its treadmill driver, while stage and phase changes go to the
 * window itself.
 */
#include "ServicosEsteiraJanela.h"

#include "TEsteira.h"
#include "main.h"

bool TServicosEsteiraJanela::CronometroRodando() const { return j_.CronometroRodando(); }
bool TServicosEsteiraJanela::ProtocoloRampa() const { return j_.ProtocoloRampa(); }
bool TServicosEsteiraJanela::ExercicioParado() const {
  // A stopped clock counts as paused only once effort has begun, so phase 30 before that point is
  // not reported as paused.
  return j_.Fase == 30 && j_.EsforcoIniciado && !j_.CronometroRodando();
}
bool TServicosEsteiraJanela::EsteiraLimitada() const { return j_.LimitacaoAtiva; }
void TServicosEsteiraJanela::DefineEsteiraLimitada(bool limitada) { j_.LimitacaoAtiva = limitada; }
bool TServicosEsteiraJanela::EmVelocidadeRepouso() const { return j_.VelRepousoAtiva; }
void TServicosEsteiraJanela::DefineVelocidadeRepouso(bool repouso) { j_.VelRepousoAtiva = repouso; }
void TServicosEsteiraJanela::DefineEstadoEsteira(const QString& estado) { j_.EstadoEsteira = estado; }
void TServicosEsteiraJanela::ParaTimersRampa() { j_.PausaRampa(); }
void TServicosEsteiraJanela::RetomaTimersRampa() { j_.IniciaRampa(); }
void TServicosEsteiraJanela::HabilitaBotoesRampa(bool habilitados) { j_.HabilitaBotoesRampa(habilitados); }
float TServicosEsteiraJanela::VelocidadeRampaAtual() const { return j_.VelocidadeRampa; }
float TServicosEsteiraJanela::InclinacaoRampaAtual() const { return j_.InclinacaoRampa; }
void TServicosEsteiraJanela::ComandaVelocidade(float kmh) {
  // With no driver the command is dropped silently and the caller gets no sign of it.
  if (j_.Esteira()) j_.Esteira()->SetVelocidade(kmh);
}
void TServicosEsteiraJanela::ComandaInclinacao(float inclinacao) {
  if (j_.Esteira()) j_.Esteira()->SetInclinacao(inclinacao);
}
void TServicosEsteiraJanela::ComandaEstagioAtual() { j_.ComandaEstagio(); }
int TServicosEsteiraJanela::VerificaEstagio() { return j_.VerificaEstagio(); }
void TServicosEsteiraJanela::MudaFase(int fase) { j_.MudaFase(fase); }
// IndiceEstagio counts from 0: with 7 stages this turns true at index 6. An empty list also
// answers true.
bool TServicosEsteiraJanela::UltimoEstagio() const { return j_.IndiceEstagio + 1 >= j_.estagios_.size(); }
void TServicosEsteiraJanela::AvancaEstagio() { j_.AvancaEstagio(); }
void TServicosEsteiraJanela::ZeraDistancia() { j_.AtualizaLinhasEsteira(true, false, true); }
void TServicosEsteiraJanela::AtualizaLinhasEsteira() { j_.AtualizaLinhasEsteira(true, true, false); }
