// TEsteira: the EG700X (commands on a tick, each answered within a second).
#include "TEsteira.h"

#include <cmath>

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace std::chrono_literals;
using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Sends speed and grade changes one at a time, speed first, and holds the next until the last is
// confirmed or times out. Each tick compares the wanted values with the treadmill's, so a time-out
// needs no stored frame: the difference is still there and goes out again. Three counted time-outs
// free the slot this way; the next one switches control off.
void TEsteira::TickEG700X() {
  if (!Habilitada_) return;
  if (RespostaEsperada_ != 0 && Relogio::now() - InstanteEnvio_ > 1000ms / tempos_.Aceleracao) {
    if (TimeoutsEG700X_ >= 3) {
      TimeoutsEG700X_ = 0;
      Habilitada_ = false;
      SemResposta_ = true;
      AvisaFalhaT(FalhaEsteira::ControleDesligado);
    } else {
      ++TimeoutsEG700X_;
      RespostaEsperada_ = 0;
    }
  }
  if (RespostaEsperada_ != 0) return;
  // Ramps step by 0.1: any change above half of that is sent.
  if (std::fabs(VelocidadeAtual_ - VelocidadeEsteira_) > 0.05f) {
    VelocidadeEnviada_ = VelocidadeAtual_;
    EnviaTextoEG700X(P::TextoEG700X(0xA3, P::VelocidadeEG700X(VelocidadeEnviada_)));
  } else if (std::fabs(InclinacaoAtual_ - InclinacaoEsteira_) > 0.05f) {
    InclinacaoEnviada_ = InclinacaoAtual_;
    EnviaTextoEG700X(P::TextoEG700X(0xA4, P::InclinacaoEG700X(InclinacaoEnviada_)));
  }
}

void TEsteira::EnviaTextoEG700X(const QByteArray& texto) {
  if (!PortaAberta_) return;
  if (!Escreve(texto)) return;
  // A text starting with 0xA3 expects 0xB3 back. A failed write never gets here, so nothing is
  // awaited and the next tick tries again.
  RespostaEsperada_ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(texto[0]) + 0x10);
  InstanteEnvio_ = Relogio::now();
}
