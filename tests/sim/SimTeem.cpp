/*
 * Turns belt speed and grade into gas readings and sends them as binary frames, carrying the
 * oxygen uptake from call to call.
 */
#include "SimTeem.h"

#include <algorithm>
#include <cmath>

void SimTeem::EnviaQuadro(int vo2, int vco2, int ve) {
  QByteArray q(1, '\x02');
  for (int v : {vo2, vco2, ve}) {
    q.append(static_cast<char>(v & 0xFF));
    q.append(static_cast<char>((v >> 8) & 0xFF));
  }
  if (kb1c_) q.append(QByteArray(4, '\0'));
  Envia(q);
}

void SimTeem::Mede(float velocidade, float inclinacao) {
  constexpr double peso = 75, repouso = 3.5;  // kg, ml/kg/min
  if (!(velocidade > 0)) {
    if (medindo_) EnviaParada();
    medindo_ = false;
    return;
  }
  if (!medindo_) {
    Comeca();
    medindo_ = true;
    vo2_ = repouso * peso / 1000;
  }
  const double metros = velocidade * 1000.0 / 60.0, rampa = inclinacao / 100.0;  // m/min, fraction
  // Walking at 6 km/h and 10 % is 100 m/min, so 10 + 18 = 28 ml/kg/min.
  const double custo = velocidade < 8 ? 0.1 * metros + 1.8 * metros * rampa : 0.2 * metros + 0.9 * metros * rampa;
  // Half the gap closes per call: with that load, 0.2625 l/min at rest heads for 2.3625 and the
  // first frame carries 1.3125.
  vo2_ += ((custo + repouso) * peso / 1000 - vo2_) / 2;
  const double esforco = std::clamp((vo2_ * 1000 / peso - repouso) / 40, 0.0, 1.0);
  const double vco2 = vo2_ * (0.8 + 0.35 * esforco);
  const double ve = vco2 * (26 + 10 * esforco);
  const auto centesimos = [](double v) { return static_cast<int>(std::lround(v * 100)); };
  EnviaQuadro(centesimos(vo2_), centesimos(vco2), centesimos(ve));
}
