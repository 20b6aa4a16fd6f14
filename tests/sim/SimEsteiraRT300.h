#pragma once

#include "SimEsteira.h"

// RT300 Pro (model 8): frames '3', address, command, length, data, XOR checksum.
// 0x70 runs at a speed code ((code - 1) / 10 + 1.5 km/h) and a whole-percent grade,
// 0x80 stops, 0x10 resets. Accepted frames are answered with seven bytes (status
// 0x06), refused ones with six (status 0x15); frames with a bad checksum get nothing.
class SimEsteiraRT300 : public SimEsteira {
 public:
  SimEsteiraRT300();
  ~SimEsteiraRT300() override;

  void Recusa(bool recusa);
  void AtrasoResposta(int ms);  // answers wait this long
  int Quadros(std::uint8_t comando) const;

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  QByteArray quadro_;
  bool recusa_ = false;
  int atraso_ = 0;
  int contagem_[256] = {};
};
