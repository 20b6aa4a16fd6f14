#pragma once

#include <QByteArray>

#include "SimDispositivoSerial.h"

// A TEEM 100 or KB1-C: announces measuring (0x02, carriage return) and sends frames of
// VO2, VCO2 and VE in hundredths (KB1-C: four extra bytes), or the all-0xFF stop frame.
class SimTeem : public SimDispositivoSerial {
 public:
  explicit SimTeem(bool kb1c) : kb1c_(kb1c) { Inicia(); }
  ~SimTeem() override { Para(); }

  void Comeca() { Envia(QByteArray("\x02\r", 2)); }
  void EnviaQuadro(int vo2, int vco2, int ve);  // hundredths, signed 16-bit
  void EnviaParada() { Envia(QByteArray(7, '\xFF')); }

  // The analyzer measuring a 75 kg patient on the treadmill, called once per frame interval with
  // the belt's speed (km/h) and grade (%): when the belt starts it announces measuring, then each
  // call sends a frame whose VO2 approaches the walking or running oxygen cost of the load (VCO2
  // and VE rising with it); when the belt stops it sends the stop frame and waits for the next start.
  void Mede(float velocidade, float inclinacao);

 protected:
  void Recebe(std::uint8_t) override {}

 private:
  bool kb1c_;
  bool medindo_ = false;
  double vo2_ = 0;  // l/min
};
