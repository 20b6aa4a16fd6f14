// TEsteira: the KT treadmills (commands on a tick, a ramp of one unit a frame).
#include "TEsteira.h"

#include <cmath>

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Turns a wanted speed into a ramp of whole units, which TickKT walks one unit per tick, sending a
// frame each time while enabled.
void TEsteira::PreparaRampaKT(float k) {
  const double f = ModeloConfigurado_ <= ESTEIRA_KT_16 ? k * 15.0 : k * 10.0;
  const double d = f - VelocidadeKT_;
  PassoRampaKT_ = d >= 0 ? 1 : -1;
  // Rounds the distance to whole steps: on a KT_10 at 75 units, 6 km/h is 90, so 15 steps of +1
  // follow; 0 km/h gives 75 steps of -1.
  PassosRestantesKT_ = static_cast<int>(std::trunc(d / PassoRampaKT_ + 0.5));
}

void TEsteira::TickKT() {
  if (Habilitada_) {
    if (PassosRestantesKT_ > 0) {
      VelocidadeKT_ = static_cast<std::int16_t>(VelocidadeKT_ + PassoRampaKT_);
      --PassosRestantesKT_;
    }
    Escreve(P::QuadroKT(ModeloConfigurado_, VelocidadeKT_, InclinacaoKT_));
  }
  VelocidadeEsteira_ = ModeloConfigurado_ <= ESTEIRA_KT_16 ? VelocidadeKT_ / 15.0f : VelocidadeKT_ * 0.1f;
  InclinacaoEsteira_ = InclinacaoAtual_;
}
