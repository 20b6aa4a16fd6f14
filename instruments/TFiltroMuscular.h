#pragma once

#include <cstdint>

// Muscle-artefact low-pass: four moving averages in 16.16 fixed point
// followed by a ten-tap FIR.
class TFiltroMuscular {
 public:
  TFiltroMuscular();
  void Inicia300();
  void Inicia600();
  void Filtra(std::int16_t entrada, std::int16_t& saida);

 private:
  int indice_ = 0;
  std::int64_t acumuladores_[4] = {};
  std::int16_t aneis_[5][16] = {};
  std::int64_t coeficientes_[10] = {};
  int comprimentos_[4] = {};
};
