#include "BlocosRegistro.h"

#include <algorithm>

BlocosRegistro BlocosDoRegistro(int derivacoes, int canalRitmo) {
  BlocosRegistro b;
  if (derivacoes == 13) {
    for (int c = 0; c < 13; ++c) b.Amostras.push_back(c);
    b.Medias = b.Amostras;
  } else if (derivacoes == 12) {
    for (int c = 0; c < 12; ++c) b.Amostras.push_back(c);
    b.Medias = b.Amostras;
    b.Medias.push_back(std::clamp(canalRitmo, 0, 12));
  } else if (derivacoes == 3) {
    b.Amostras = b.Medias = {0, 1, 6};
  } else {
    b.Amostras = b.Medias = {0};
  }
  return b;
}
