// TEsteira: the Kelvanor and Kelvanor 300 (send and wait on the driver thread).
#include "TEsteira.h"

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Exchanges one frame at a time: writes it under the lock, then sleeps on cond_ until
// EstadoResposta_ leaves 10 or the time runs out. Ticks send the current speed and grade as two
// such exchanges. Stops are queued as jobs and counted in ParadasPendentes_, which silences the
// ticks until the stop is finished. The lock is released during each wait, so the ticks check the
// state again before their second frame.
int TEsteira::EsperaResposta(std::unique_lock<std::mutex>& trava) {
  cond_.wait_for(trava, tempos_.EsperaResposta, [this] { return encerrar_ || EstadoResposta_ != 10; });
  if (EstadoResposta_ != 10) return StatusResposta_ == STATUS_RECUSA ? ENVIO_RECUSADO : ENVIO_RESPONDIDO;
  EstadoResposta_ = 0;
  return ENVIO_SEM_RESPOSTA;
}

// Whether the treadmill answered a Kelvanor frame is noted for the console (unless the model changed
// meanwhile).
int TEsteira::NotaResposta(int resultado) {
  std::lock_guard trava(trava_);
  if (ModeloConfigurado_ != ESTEIRA_KELVANOR && ModeloConfigurado_ != ESTEIRA_KELVANOR_300) return resultado;
  // Port failures leave the flag as it was; a refusal counts as an answer.
  if (resultado == ENVIO_SEM_RESPOSTA) SemResposta_ = true;
  if (resultado == ENVIO_RESPONDIDO || resultado == ENVIO_RECUSADO) SemResposta_ = false;
  return resultado;
}

int TEsteira::EnviaComandoKelvanor(const QByteArray& quadro) {
  std::unique_lock trava(trava_);
  DescartaEntrada();
  EstadoResposta_ = 10;
  if (!Escreve(quadro)) {
    EstadoResposta_ = 0;
    return ENVIO_PORTA_PERDIDA;
  }
  return EsperaResposta(trava);
}

int TEsteira::EnviaK300(const QByteArray& quadro) {
  std::unique_lock trava(trava_);
  if (!Serial->Active() || Serial->LinhaPerdida()) {
    PortaPerdidaT();
    PortaAberta_ = false;
    return ENVIO_PORTA_INUTILIZAVEL;
  }
  DescartaEntrada();
  if (!Serial->PurgeWrite() || !Escreve(quadro)) {
    PortaPerdidaT();
    return ENVIO_PORTA_PERDIDA;
  }
  BufferResposta_.clear();
  EstadoResposta_ = 10;
  return EsperaResposta(trava);
}

void TEsteira::ParaKelvanorT(bool repete) {
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  Partida_ = false;
  ComandosAtivos_ = false;
  EstadoResposta_ = 0;
  EnfileiraParadaKelvanorT(false, repete);
}

// Queues the stop frame, sent again while unanswered when it repeats. Ticks send nothing
// while it waits: what they would send was commanded after it.
void TEsteira::EnfileiraParadaKelvanorT(bool modelo300, bool repete) {
  // Counted when queued, so ticks fall silent at once, and taken off once: after the last try, or
  // when its repetition is no longer valid.
  ++ParadasPendentes_;
  const unsigned geracao = geracao_;
  EnfileiraT([this, modelo300, repete, geracao] { ParadaKelvanor(modelo300, repete, geracao); });
}

// One try of a queued stop; unanswered, it waits off the queue for its next try.
void TEsteira::ParadaKelvanor(bool modelo300, bool repete, unsigned geracao) {
  // The send and NotaResposta take trava_ themselves, so it is locked here only afterwards.
  const int resultado = NotaResposta(modelo300 ? EnviaK300(P::QuadroKelvanor300('T', 0))
                                               : EnviaComandoKelvanor(P::QuadroKelvanor('T', 0)));
  std::lock_guard trava(trava_);
  // Only silence is repeated; an answer, a refusal or a port failure ends the stop. The count
  // stays up while the repetition waits.
  if (resultado == ENVIO_SEM_RESPOSTA && repete) {
    AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
    RepeteT(geracao, [this, modelo300, geracao] {
      {
        // This lock must be released before ParadaKelvanor runs, since the mutex is not recursive.
        std::lock_guard t(trava_);
        if (!RepeticaoValidaT(geracao)) {
          --ParadasPendentes_;
          return;
        }
      }
      ParadaKelvanor(modelo300, true, geracao);
    });
    return;
  }
  --ParadasPendentes_;
}

void TEsteira::VelocidadeKelvanorT(float k) {
  if (!Partida_) {
    // The first speed after a reset stops the belt first (grade 0); the ticks start
    // once it answered.
    ParaKelvanorT(false);
    // These are set after ParaKelvanorT because it clears all three.
    Habilitada_ = true;
    VelocidadeEsteira_ = k;
    Partida_ = true;
    EnfileiraT([this] {
      std::lock_guard trava(trava_);
      // Jobs run in order, so this follows the stop's single try, answered or not. A stop
      // commanded meanwhile has cleared the flags and keeps the ticks off.
      if (Habilitada_ && Partida_) ComandosAtivos_ = true;
    });
    return;
  }
  VelocidadeEsteira_ = k;
  ComandosAtivos_ = true;
}

void TEsteira::ParaKelvanor300T() {
  ComandosAtivos_ = false;
  EstadoResposta_ = 0;
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  EnfileiraParadaKelvanorT(true, true);
}

void TEsteira::TickKelvanor() {
  int inclinacao = 0;
  {
    std::lock_guard trava(trava_);
    TickPendente_ = false;
    if (!Habilitada_ || ParadasPendentes_ > 0 || ModeloConfigurado_ != ESTEIRA_KELVANOR) return;
    inclinacao = P::CodigoInclinacaoKelvanor(InclinacaoEsteira_);
  }
  NotaResposta(EnviaComandoKelvanor(P::QuadroKelvanor('R', inclinacao)));
  int velocidade = 0;
  {
    std::lock_guard trava(trava_);
    // A stop may have arrived during the wait for the grade's answer. The speed is read only now,
    // so a change made meanwhile still goes out in this tick.
    if (!Habilitada_ || ParadasPendentes_ > 0) return;
    velocidade = P::CodigoVelocidadeKelvanor(VelocidadeEsteira_);
  }
  NotaResposta(EnviaComandoKelvanor(P::QuadroKelvanor('Q', velocidade)));
}

void TEsteira::TickKelvanor300() {
  int a = 0;
  int b = 0;
  {
    std::lock_guard trava(trava_);
    TickPendente_ = false;
    if (!Habilitada_ || ParadasPendentes_ > 0 || ModeloConfigurado_ != ESTEIRA_KELVANOR_300) return;
    // Both values are taken under one lock; a grade changed during the speed exchange waits for
    // the next tick.
    a = P::Decimos(VelocidadeEsteira_);
    b = P::Decimos(InclinacaoEsteira_);
  }
  if (NotaResposta(EnviaK300(P::QuadroKelvanor300('Q', a))) == ENVIO_PORTA_PERDIDA) return;
  {
    std::lock_guard trava(trava_);
    if (!Habilitada_ || ParadasPendentes_ > 0) return;
  }
  NotaResposta(EnviaK300(P::QuadroKelvanor300('R', b)));
}
