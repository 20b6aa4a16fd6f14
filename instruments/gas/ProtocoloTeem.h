#pragma once

#include "TParserAnalisador.h"

// TEEM 100 (type 0) and KB1-C (type 1, four extra bytes per frame): frames of three
// little-endian signed 16-bit values in hundredths (VO2, VCO2, VE), states 100 to 220.
class ProtocoloTeem : public TParserAnalisador {
 public:
  explicit ProtocoloTeem(bool kb1c) : kb1c_(kb1c) { Estado = 100; }

  void Recebe(std::uint8_t byte) override;
  using TParserAnalisador::Recebe;

 private:
  void Valor(float& destino, std::uint8_t alto);

  bool kb1c_;
  bool todosFF_ = false;
  std::uint8_t baixo_ = 0;
  int extras_ = 0;
};
