// TEsteira: the Trackmaster (byte queries answered on the driver thread).
#include "TEsteira.h"

#include <algorithm>

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace std::chrono_literals;
using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Writes one byte and waits for any answer; 0 when none came.
std::uint8_t TEsteira::ConsultaTrackmaster(std::uint8_t byte, std::chrono::milliseconds espera) {
  // Must be called with trava_ free, since it takes the lock itself. The result can't tell an
  // answer byte of 0 from silence, because 0 is also the mark for "nothing yet".
  std::unique_lock trava(trava_);
  // Cleared before the write, so that an answer left by an earlier query is not returned as the
  // answer to this one.
  UltimoByteTrackmaster_ = 0;
  if (!Escreve(Byte(byte))) return 0;
  // The wait gives trava_ up, so the answer can be stored meanwhile; encerrar_ ends it early, and
  // the result is then usually 0.
  cond_.wait_for(trava, espera,
                 [this] { return encerrar_ || UltimoByteTrackmaster_ != 0; });
  return UltimoByteTrackmaster_;
}

void TEsteira::HabilitaTrackmasterT(bool liga) {
  if (liga || !Habilitada_) return;
  EnfileiraT([this] {
    // The generation is read when the job runs, not when it is queued, and it goes with the
    // retries.
    const unsigned geracao = [this] {
      std::lock_guard trava(trava_);
      return geracao_;
    }();
    DesligaTrackmaster(geracao);
  });
}

// One try of the stop on disable; unanswered, it is tried again later.
void TEsteira::DesligaTrackmaster(unsigned geracao) {
  const auto espera = [this] {
    std::lock_guard trava(trava_);
    return tempos_.EsperaParadaTrackmaster;
  }();
  // Any answer proves the line is alive. Only state '3' needs the stop commands; another nonzero
  // state already counts as stopped.
  const std::uint8_t estado = ConsultaTrackmaster(0xC0, espera);
  bool parou = estado != 0;
  if (estado == '3') parou = ParadaTrackmaster(3 * espera, espera);
  std::lock_guard trava(trava_);
  if (parou) {
    Partida_ = false;
    Escreve(P::QuadroTrackmaster(0xA4, 0));
    return;
  }
  AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
  // The inner block frees trava_ before the next try, which locks it again through its own calls.
  RepeteT(geracao, [this, geracao] {
    {
      std::lock_guard t(trava_);
      if (!RepeticaoValidaT(geracao)) return;
    }
    DesligaTrackmaster(geracao);
  });
}

// Repeats the stop until the treadmill confirms it or the limit passes.
bool TEsteira::ParadaTrackmaster(std::chrono::milliseconds limite, std::chrono::milliseconds espera) {
  // The limit is tested after each query, so one query is made even with a limit of 0, and the
  // last may overrun: with a limit of 3000 ms and a wait of 1000 ms, it can end near 4000 ms.
  const auto fim = Relogio::now() + limite;
  do {
    if (ConsultaTrackmaster(0xA2, espera) == 0xB2) return true;
    std::lock_guard trava(trava_);
    if (encerrar_ || !PortaAberta_) return false;
  } while (Relogio::now() < fim);
  return false;
}

void TEsteira::TarefaVelocidadeTrackmaster() {
  std::unique_lock trava(trava_);
  VelocidadeTrackmasterPendente_ = false;
  if (!Habilitada_) return;
  const unsigned geracao = geracao_;
  const auto espera = tempos_.EsperaTrackmaster;
  if (VelocidadeAtual_ > 0) {
    if (!Partida_) {
      // The queries lock trava_ themselves, so it has to be free during both loops.
      trava.unlock();
      const auto inicio = Relogio::now();
      for (;;) {
        if (ConsultaTrackmaster(0xC0, espera) == '1') break;
        std::lock_guard t(trava_);
        // Running out of the 50 s does not cancel the start: the next loop still sends it. The
        // other conditions are tested again there, before anything is sent.
        if (!Habilitada_ || encerrar_ || VelocidadeAtual_ <= 0 || ModeloConfigurado_ != ESTEIRA_TRACKMASTER ||
            Relogio::now() - inicio >= 50000ms)
          break;
      }
      bool respondeu = false;
      bool enviou = false;
      const auto inicioPartida = Relogio::now();
      for (;;) {
        {
          std::lock_guard t(trava_);
          if (!Habilitada_ || encerrar_ || VelocidadeAtual_ <= 0 || ModeloConfigurado_ != ESTEIRA_TRACKMASTER)
            break;
        }
        enviou = true;
        if (ConsultaTrackmaster(0xA1, espera) == 0xB1) {
          respondeu = true;
          break;
        }
        if (Relogio::now() - inicioPartida >= 3000ms) break;
      }
      trava.lock();
      // A start that was sent is taken as possible, so that a later stop is always sent.
      if (enviou && Habilitada_) Partida_ = true;
      if (enviou && !respondeu) AvisaFalhaT(FalhaEsteira::PartidaSemResposta);
    }
    // The speed is read again after the waits, so the frame carries the latest target, raised to
    // VelocidadeMinima_ when it is lower.
    if (Habilitada_ && VelocidadeAtual_ > 0)
      Escreve(P::QuadroTrackmaster(0xA3, std::max(VelocidadeAtual_, VelocidadeMinima_)));
    return;
  }
  if (!Partida_) return;
  trava.unlock();
  ParaCorreiaTrackmaster(geracao);
}

// One try of the speed-0 stop; unanswered, it is tried again later.
void TEsteira::ParaCorreiaTrackmaster(unsigned geracao) {
  // EsperaParadaTrackmaster is the total limit here, while DesligaTrackmaster uses it as the wait
  // of a single query.
  const auto [limite, espera] = [this] {
    std::lock_guard trava(trava_);
    return std::pair(tempos_.EsperaParadaTrackmaster, tempos_.EsperaTrackmaster);
  }();
  const bool parou = ParadaTrackmaster(limite, espera);
  std::lock_guard trava(trava_);
  if (parou) {
    Partida_ = false;
    return;
  }
  AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
  RepeteT(geracao, [this, geracao] {
    {
      std::lock_guard t(trava_);
      if (!RepeticaoValidaT(geracao)) return;
    }
    ParaCorreiaTrackmaster(geracao);
  });
}
