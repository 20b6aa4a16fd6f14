#pragma once

#include <array>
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

// Muscle-artefact low-pass of all channels of one acquisition: four moving
// averages in 16.16 fixed point followed by a ten-tap FIR. Each coefficient
// set has its own compiled step, so its lengths and coefficients are
// constants there.
class TFiltroMuscular {
 public:
  static constexpr int NCanais = 13;

  void Inicia300() { conjunto600_ = false; }
  void Inicia600() { conjunto600_ = true; }
  // One value of channel c; entrada and saida may be the same place.
  void Filtra(int c, std::int16_t entrada, std::int16_t& saida);
  // The channels of one frame in place: the same as Filtra for each channel of the mask.
  void FiltraQuadro(std::int16_t* v, std::uint32_t canais);

 private:
  struct Canal {
    int indice = 0;
    std::int64_t acumuladores[4] = {};
    // Rings of 16 kept twice (positions i and i + 16), so the past is read without wrapping.
    std::int16_t aneis[5][32] = {};
  };

  template <class Conjunto>
  static std::int16_t Passo(Canal& k, std::int16_t entrada);

  bool conjunto600_ = false;
  std::array<Canal, NCanais> canais_{};
};

template <class Conjunto>
inline std::int16_t TFiltroMuscular::Passo(Canal& k, std::int16_t entrada) {
  const int i = k.indice;
  std::int64_t v = entrada;
  k.aneis[0][i] = k.aneis[0][i + 16] = entrada;
  for (int s = 0; s < 4; ++s) {
    const int l = Conjunto::L[s];
    const std::int64_t d = v - k.aneis[s][i + 16 - l];
    // A length dividing 65536 divides exactly.
    k.acumuladores[s] += 65536 % l == 0 ? d * (65536 / l) : d * 65536 / l;
    v = k.acumuladores[s] / 65536;
    k.aneis[s + 1][i] = k.aneis[s + 1][i + 16] = static_cast<std::int16_t>(v);
  }
  const std::int16_t* h = k.aneis[4] + i + 16;
  std::int64_t acc = v * Conjunto::C[0];
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    ((acc += h[-static_cast<int>(J + 1)] * Conjunto::C[J + 1]), ...);
  }
  (std::make_index_sequence<9>());
  k.indice = (i + 1) & 15;
  return static_cast<std::int16_t>((-acc) / 524288);
}

inline void TFiltroMuscular::Filtra(int c, std::int16_t entrada, std::int16_t& saida) {
  Canal& k = canais_[static_cast<std::size_t>(c)];
  saida = conjunto600_ ? Passo<TConjuntoMuscular600>(k, entrada) : Passo<TConjuntoMuscular300>(k, entrada);
}

inline void TFiltroMuscular::FiltraQuadro(std::int16_t* v, std::uint32_t canais) {
  for (int c = 0; c < NCanais; ++c)
    if ((canais >> c) & 1u) Filtra(c, v[c], v[c]);
}
