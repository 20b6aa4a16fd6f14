#pragma once

#include <QByteArray>

#include "SimDispositivoSerial.h"

// A pulse oximeter's text stream: family A (OxiScan) ":" value, six bytes, status, CR;
// family B (3700, 3800) ":=" value, a byte, LF, or an alarm line "*" byte word blank LF.
class SimOximetro : public SimDispositivoSerial {
 public:
  SimOximetro() { Inicia(); }
  ~SimOximetro() override { Para(); }

  void LinhaA(const QByteArray& valor, const QByteArray& status) {
    Envia(":" + valor + "xxxxxx" + status + "\r");
  }
  void LinhaB(const QByteArray& valor) { Envia(":=" + valor + " x\n"); }
  void AlarmeB(const QByteArray& palavra) { Envia(":=-- x*P" + palavra + " \n"); }

 protected:
  void Recebe(std::uint8_t) override {}
};
