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
// stored plus 32768, in 32 bits. While every stage value A / 65536 of a lane
// fits in 16 bits (the lane is "safe"), its accumulators are kept in 32 bits:
// the first one, always a multiple of 8192 (both sets' first lengths divide
// 8), as A / 8192; the others as hi = floor(A / 65536) + 32768 and
// lo = A mod 65536. Otherwise, which only a change of coefficient set in
// mid-signal or a drifting sum can cause, they are kept whole in 64 bits and
// the lane is filtered one value at a time.
class TFiltroMuscular {
 public:
  static constexpr int NCanais = 13;
  static constexpr int Pistas = 16;

  TFiltroMuscular();

  void Inicia300();
  void Inicia600();
  // One value of channel c; entrada and saida may be the same place.
  void Filtra(int c, std::int16_t entrada, std::int16_t& saida);
  // The channels of one frame in place (v: Pistas values, 32-byte aligned):
  // the same as Filtra for each channel of the mask.
  void FiltraQuadro(std::int16_t* v, std::uint32_t canais);

 private:
  static constexpr int Estagios = 4;
  static constexpr int Aneis = 5;
  // Ring length; each ring is kept twice, so the past is read without wrapping.
  static constexpr int Tamanho = 16;

  // Channel c sits in lane Pista(c): the lanes of channels 0-3, 8-11 and then
  // 4-7, 12-15, the order in which 16-bit values widen to two 8-lane vectors.
  static constexpr int Pista(int c) { return c ^ ((((c >> 2) ^ (c >> 3)) & 1) * 12); }

  template <class Conjunto>
  std::int16_t Passo(int c, int i, std::int16_t entrada);
  // The accumulators of a safe lane p, whole, and back.
  void Carrega(int p, std::int64_t* a) const;
  void Guarda(int p, const std::int64_t* a);
  // The next index of channel c, which was at i.
  void Avanca(int c, int i);
  // Brings every channel of the mask to the common index.
  void Junta(std::uint32_t canais);
  // Moves channel c's history from index de to index para.
  void Gira(int c, int de, int para);
  // After a vector step at index i: lanes whose values left 16 bits are
  // wrapped in the rings and go on with whole accumulators.
  void Desvia(std::uint32_t canais, int i);
  // Recomputes vetorial_ after juntos_, seguros_ or rapido_ changed.
  void Reavalia();
  // Frames off the vector path: other sets, lanes out of step or not safe.
  void QuadroGeral(std::int16_t* v, std::uint32_t canais);
  // A step of the 600 set with AVX2 for channels that are all at the common index and safe.
  __attribute__((target("avx2"))) void PassoVetorial(std::int16_t* v, std::uint32_t canais);

  struct alignas(32) Estado {
    std::int32_t primeiro[Pistas];                 // A / 8192 of the first stage
    std::int32_t outros[Estagios - 1][2][Pistas];  // hi and lo of the others
    std::int32_t aneis[Aneis][2 * Tamanho][Pistas];
  };
  Estado e_;
  std::int64_t inteiros_[Pistas][Estagios] = {};  // accumulators of the lanes that are not safe
  std::uint32_t seguros_ = (1u << Pistas) - 1;
  // Channels in juntos_ are at index comum_; the others at their indices_.
  std::uint32_t juntos_ = (1u << Pistas) - 1;
  int comum_ = 0;
  std::uint8_t indices_[Pistas] = {};
  const bool avx2_;
  bool conjunto600_ = false;
  bool rapido_ = false;  // the 600 set on a processor with AVX2
  // A frame of exactly these channels takes the vector step as a whole: the
  // rapid set and every channel of juntos_ safe; otherwise no frame matches.
  std::uint32_t vetorial_ = ~0u;
};
