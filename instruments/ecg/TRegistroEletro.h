#pragma once

#include <QByteArray>
#include <cstdint>

// Signal columns of a REGISTROS row, as the acquisition thread builds them for
// the GUI thread (event 250). Byte blocks are little-endian.
struct TRegistroEletro {
  bool Sucesso = false;
  bool Longo = false;
  bool AposOPedido = false;  // the strip waited for fresh samples: it ends later than the request
  std::int32_t FC = 0;
  std::int32_t FiltroMuscular = 0;
  std::int32_t Filtro60Hz = 0;
  QByteArray InclST, NivelST, NivelPTJ, AmplR;  // 13 float32 each
  float InclSTRitmo = 0, NivelSTRitmo = 0, NivelPTJRitmo = 0, AmplRRitmo = 0;
  std::int32_t Velocidade = 25;
  QByteArray Amostras;  // blocks x S int16
  QByteArray Medias;    // blocks x M int16
  std::int32_t ComprimentoMedias = 0;
};
