#pragma once

#include <cstdint>
#include <utility>

// Coefficient sets: moving-sum lengths L1..L4 and FIR coefficients c0..c9.
struct TConjuntoMuscular300 {
  static constexpr int L[4] = {4, 4, 3, 1};
  static constexpr std::int64_t C[10] = {5947,    -46004, 140685, 350301, -713074,
                                         -713074, 350301, 140685, -46004, 5947};
};
struct TConjuntoMuscular600 {
  static constexpr int L[4] = {8, 7, 6, 5};
  static constexpr std::int64_t C[10] = {0, 524288, -262144, 0, -524288, -524288, 0, -262144, 524288, 0};
};

// Muscle-artefact low-pass: four moving averages in 16.16 fixed point
// followed by a ten-tap FIR. Each coefficient set has its own compiled step,
// so its lengths and coefficients are constants there.
class TFiltroMuscular {
 public:
  void Inicia300() { conjunto600_ = false; }
  void Inicia600() { conjunto600_ = true; }
  void Filtra(std::int16_t entrada, std::int16_t& saida);

 private:
  template <class Conjunto>
  std::int16_t Passo(std::int16_t entrada);

  bool conjunto600_ = false;
  int indice_ = 0;
  std::int64_t acumuladores_[4] = {};
  // Rings of 16 kept twice (positions i and i + 16), so the past is read without wrapping.
  std::int16_t aneis_[5][32] = {};
};

// Inline: the parsers call it for every received value.
template <class Conjunto>
inline std::int16_t TFiltroMuscular::Passo(std::int16_t entrada) {
  const int i = indice_;
  std::int64_t v = entrada;
  aneis_[0][i] = aneis_[0][i + 16] = entrada;
  for (int s = 0; s < 4; ++s) {
    const int l = Conjunto::L[s];
    const std::int64_t d = v - aneis_[s][i + 16 - l];
    // A length dividing 65536 divides exactly.
    acumuladores_[s] += 65536 % l == 0 ? d * (65536 / l) : d * 65536 / l;
    v = acumuladores_[s] / 65536;
    aneis_[s + 1][i] = aneis_[s + 1][i + 16] = static_cast<std::int16_t>(v);
  }
  const std::int16_t* h = aneis_[4] + i + 16;
  std::int64_t acc = v * Conjunto::C[0];
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    ((acc += h[-static_cast<int>(J + 1)] * Conjunto::C[J + 1]), ...);
  }
  (std::make_index_sequence<9>());
  indice_ = (i + 1) & 15;
  return static_cast<std::int16_t>((-acc) / 524288);
}

inline void TFiltroMuscular::Filtra(std::int16_t entrada, std::int16_t& saida) {
  saida = conjunto600_ ? Passo<TConjuntoMuscular600>(entrada) : Passo<TConjuntoMuscular300>(entrada);
}
