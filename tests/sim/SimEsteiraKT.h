#pragma once

#include <vector>

#include "SimEsteira.h"

// KT treadmills (models 0 to 4): take 0xA0 speed/grade frames and 0xAA resets,
// never answer. Models 0 to 2 count speed in 1/15 km/h, 3 and 4 in 0.1 km/h; model 4
// sends the speed in two bytes. Grade is in 0.5 % units.
class SimEsteiraKT : public SimEsteira {
 public:
  explicit SimEsteiraKT(int modelo);
  ~SimEsteiraKT() override;

  struct Quadro {
    int Velocidade;  // model units
    int Inclinacao;  // 0.5 % units
  };
  std::vector<Quadro> Quadros() const;
  int Reinicios() const;

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  int modelo_;
  std::vector<std::uint8_t> quadro_;
  bool dentro_ = false;
  std::vector<Quadro> quadros_;
  int reinicios_ = 0;
};
