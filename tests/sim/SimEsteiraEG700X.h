#pragma once

#include "SimEsteira.h"

// EG700X (model 5): 0xA3 and four ASCII digits of the speed in tenths of mph,
// 0xA4 and four digits of the grade in tenths of a percent, each confirmed with
// the command byte + 0x10; 0xA1 resets the belt.
class SimEsteiraEG700X : public SimEsteira {
 public:
  SimEsteiraEG700X();
  ~SimEsteiraEG700X() override;

  int Comandos() const;  // speed and grade commands received

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  QByteArray texto_;
  int comandos_ = 0;
};
