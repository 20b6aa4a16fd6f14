#pragma once

#include <QByteArray>

#include "TParserAnalisador.h"

// TEEM 100 (type 0) and KB1-C (type 1, four extra bytes per frame): frames of three
// little-endian signed 16-bit values in hundredths (VO2, VCO2, VE), states 100 to 220.
// The frames carry no check: after a loss of the line (state 120) the bytes are taken in
// bursts between pauses of the line, and only a burst that is the start announcement or
// one whole frame is read; the rest of a frame cut by the loss is dropped.
class ProtocoloTeem : public TParserAnalisador {
 public:
  explicit ProtocoloTeem(bool kb1c) : kb1c_(kb1c) { Estado = 100; }

  void Recebe(std::uint8_t byte) override;
  using TParserAnalisador::Recebe;
  void Tick() override;
  void Retoma() override;

 private:
  void Valor(float& destino, std::uint8_t alto);
  void TomaRajada();

  bool kb1c_;
  QByteArray rajada_;   // bytes since the last pause, after a loss
  bool ouviu_ = false;  // a byte of the burst came since the last tick
  bool todosFF_ = false;
  std::uint8_t baixo_ = 0;
  int extras_ = 0;
};
