#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Averaged beats and their ST measures as last computed (events 253 and 252).
struct TMediasEletro {
  std::vector<std::int16_t> Medias;  // 13 blocks of M samples
  std::int32_t ComprimentoMedias = 0;
  std::array<std::int32_t, 13> PicoR{};
  std::int32_t PosicaoISP = 0, PosicaoPTJ = 0, DistanciaJY = 0;
  std::array<float, 13> AmplR{}, NivelPTJ{}, NivelST{}, InclST{};
};
