#pragma once

#include <cstdint>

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
// averages in 16.16 fixed point followed by a ten-tap FIR.
//
// The state is kept across channels (one lane per channel), so a frame of the
// 600 set is filtered with AVX2 when the processor has it. Ring values are
// stored plus 32768, in 32 bits. A stage accumulator A is kept as
// hi = floor(A / 65536) + 32768 and lo = A mod 65536 while every stage value
// A / 65536 of the lane fits in 16 bits (the lane is "safe"); otherwise, which
// only a change of coefficient set in mid-signal or a drifting sum can cause,
// the lane's accumulators are kept whole in 64 bits and it is filtered one
// value at a time.
class TFiltroMuscular {
 public:
  static constexpr int NCanais = 13;
  static constexpr int Pistas = 16;

  TFiltroMuscular();

  void Inicia300() { conjunto600_ = false; }
  void Inicia600() { conjunto600_ = true; }
  // One value of channel c; entrada and saida may be the same place.
  void Filtra(int c, std::int16_t entrada, std::int16_t& saida);
  // The channels of one frame in place (v: Pistas values, 32-byte aligned):
  // the same as Filtra for each channel of the mask.
  void FiltraQuadro(std::int16_t* v, std::uint32_t canais);

 private:
  static constexpr int Estagios = 4;
  static constexpr int Aneis = 5;
  static constexpr int Tamanho = 16;  // ring length

  // Channel c sits in lane Pista(c): the lanes of channels 0-3, 8-11 and then
  // 4-7, 12-15, the order in which 16-bit values widen to two 8-lane vectors.
  static constexpr int Pista(int c) { return c ^ ((((c >> 2) ^ (c >> 3)) & 1) * 12); }

  template <class Conjunto>
  std::int16_t Passo(int c, int i, std::int16_t entrada);
  // The next index of channel c, which was at i.
  void Avanca(int c, int i);
  // Brings every channel of the mask to the common index.
  void Junta(std::uint32_t canais);
  // Moves channel c's history from index de to index para.
  void Gira(int c, int de, int para);
  // After a vector step at index i: lanes whose values left 16 bits are
  // wrapped in the rings and go on with whole accumulators.
  void Desvia(std::uint32_t canais, int i);
  __attribute__((target("avx2"))) bool QuadroAvx2(std::int16_t* v, std::uint32_t canais, int i);

  struct alignas(32) Estado {
    std::int32_t altos[Estagios][Pistas];
    std::int32_t baixos[Estagios][Pistas];
    std::int32_t aneis[Aneis][Tamanho][Pistas];
  };
  Estado e_;
  std::int64_t inteiros_[Pistas][Estagios] = {};  // accumulators of the lanes that are not safe
  std::uint32_t seguros_ = (1u << Pistas) - 1;
  // Channels in juntos_ are at index comum_; the others at their indices_.
  std::uint32_t juntos_ = (1u << Pistas) - 1;
  int comum_ = 0;
  std::uint8_t indices_[Pistas] = {};
  bool conjunto600_ = false;
  const bool avx2_;
};
