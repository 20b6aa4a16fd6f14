/*
 * Lays out the channel names for the lead count in use, with unused entries left empty.
 */
#include "NomesCanais.h"

std::array<QString, 13> NomesCanaisDoLayout(int derivacoes, const TNomesCanaisGuardados& nomes, int canalRitmo) {
  std::array<QString, 13> r;
  if (derivacoes == 1) {
    r[0] = nomes.Uma;
  } else if (derivacoes == 3) {
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = nomes.Tres[static_cast<std::size_t>(i)];
  } else {
    r = nomes.Treze;
  }
  const int k = derivacoes == 3 && canalRitmo == 6 ? 2 : canalRitmo;
  // An out-of-range rhythm channel leaves entry 12 as the layout set it.
  if (k >= 0 && k < 13) r[12] = r[static_cast<std::size_t>(k)];
  return r;
}
