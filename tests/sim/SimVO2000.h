#pragma once

#include <QByteArray>
#include <QString>

#include "SimDispositivoSerial.h"

// A VO 2000: every one-character command is answered with a display text in braces; '0'
// (measure) then announces the start of measuring ('~', carriage return), '1' (calibrate)
// ends with a second display text. Data lines go out on demand after 0xFF.
class SimVO2000 : public SimDispositivoSerial {
 public:
  SimVO2000() { Inicia(); }
  ~SimVO2000() override { Para(); }

  void EnviaDisplay(const QString& texto) { Envia("{" + texto.toLatin1() + "}"); }
  void EnviaLinha(const QByteArray& linha) { Envia("\xFF" + linha + "\r"); }

 protected:
  void Recebe(std::uint8_t byte) override;
};
