/*
 * Lets the operator override the treadmill protocol with two independent holds, the limit and the
 * rest speed. Pressing either one goes through Segura, which freezes the protocol's progress.
 * Releasing one resumes the protocol through Retoma only if the other is not still on.
 */
#include "ComandosEsteira.h"

#include "ServicosEsteira.h"

void TComandosEsteira::Avancar(bool habilitado) {
  // Calling an empty std::function would throw, so the panel may leave it unset.
  if (HabilitaAvancar) HabilitaAvancar(habilitado);
}

void TComandosEsteira::Segura() {
  if (s_.ProtocoloRampa()) {
    s_.ParaTimersRampa();
    s_.HabilitaBotoesRampa(false);
  } else {
    Avancar(false);
  }
}

bool TComandosEsteira::Retoma() {
  if (s_.ProtocoloRampa()) {
    if (s_.CronometroRodando()) {
      s_.ComandaVelocidade(s_.VelocidadeRampaAtual());
      s_.ComandaInclinacao(s_.InclinacaoRampaAtual());
      s_.RetomaTimersRampa();
      s_.HabilitaBotoesRampa(true);
    }
  } else {
    // Only 30 lets the stage protocol resume. On 40 the phase changes instead, and the false
    // result makes the callers leave without setting a state or refreshing the rows.
    const int r = s_.VerificaEstagio();
    if (r == 40) {
      s_.MudaFase(40);
      return false;
    }
    if (r != 30) return false;
    if (s_.CronometroRodando()) s_.ComandaEstagioAtual();
    Avancar(!s_.UltimoEstagio());
  }
  s_.DefineEstadoEsteira(s_.CronometroRodando() ? "Ativa" : s_.ExercicioParado() ? "Par Ex" : "Parada");
  return true;
}

void TComandosEsteira::Limitar(bool baixo) {
  if (baixo) {
    s_.DefineEsteiraLimitada(true);
    s_.DefineEstadoEsteira("Limit.");
    Segura();
  } else {
    s_.DefineEsteiraLimitada(false);
    // The rest speed is still held, so the belt is left as it is and only the label changes.
    if (s_.EmVelocidadeRepouso())
      s_.DefineEstadoEsteira("V.Rep.");
    else if (!Retoma())
      return;
  }
  s_.AtualizaLinhasEsteira();
}

void TComandosEsteira::VelocidadeRepouso(bool baixo) {
  if (baixo) {
    s_.DefineVelocidadeRepouso(true);
    s_.DefineEstadoEsteira("V.Rep.");
    // Comes before the commands, so that no ramp timer is left running to override the rest speed.
    Segura();
    if (s_.CronometroRodando()) s_.ComandaVelocidade(VelocidadeRepousoKmh);
    s_.ComandaInclinacao(0);
  } else {
    s_.DefineVelocidadeRepouso(false);
    // The limit is still on: the belt returns to the protocol's current speed and grade, but the
    // ramp timers and buttons stay stopped.
    if (s_.EsteiraLimitada()) {
      s_.DefineEstadoEsteira("Limit.");
      if (s_.CronometroRodando()) {
        if (s_.ProtocoloRampa()) {
          s_.ComandaVelocidade(s_.VelocidadeRampaAtual());
          s_.ComandaInclinacao(s_.InclinacaoRampaAtual());
        } else {
          s_.ComandaEstagioAtual();
        }
      }
    } else if (!Retoma()) {
      return;
    }
  }
  s_.AtualizaLinhasEsteira();
}

void TComandosEsteira::AvancaEstagio() {
  s_.AvancaEstagio();
  s_.AtualizaLinhasEsteira();
}

void TComandosEsteira::ZeraDistancia() { s_.ZeraDistancia(); }
