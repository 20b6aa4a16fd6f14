#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A finished rhythm strip with the data of its moment, handed to the GUI
// thread with event 251 (the rhythm file's strip record).
struct TFaixaRitmo {
  std::vector<std::int16_t> Amostras;  // 13 blocks of S samples, channel after channel, in time order
  std::vector<std::int16_t> Medias;    // 13 blocks of M samples
  std::array<float, 13> AmplR{}, NivelPTJ{}, NivelST{}, InclST{};
  std::int32_t Fase = 0, Estagio = -1;
  float Velocidade = 0, Elevacao = 0;
  std::array<std::int32_t, 13> Sensibilidades{};
  std::int32_t Minutos = 0, Segundos = 0, SegundosTotal = 0, FC = 0;
  std::uint8_t Filtro60Hz = 0, FiltroMuscular = 0;
  std::int32_t CanalRitmo = 0;
  bool GravacaoAtiva = false;  // the next strip is being recorded too
  std::int64_t Sequencia = 0;  // strips produced since the start, from 0
};
