#pragma once

#include <vector>

// Channels stored, block after block, in a record's AMOSTRAS and MEDIAS for a
// lead count: 13 all; 12 the first twelve (MEDIAS adds the rhythm channel's
// beat); 3 channels 0, 1 and 6; otherwise channel 0.
struct BlocosRegistro {
  std::vector<int> Amostras, Medias;
};

BlocosRegistro BlocosDoRegistro(int derivacoes, int canalRitmo);
