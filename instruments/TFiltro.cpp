#include "TFiltro.h"

#include <algorithm>
#include <cassert>

TFiltroPente::TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps)
    : centro_(centro),
      periodo_(periodo),
      fases_(static_cast<std::size_t>(periodo * PassoFase), 0),
      cabecas_(static_cast<std::size_t>(periodo), 0),
      atraso_(static_cast<std::size_t>(centro + 1), 0) {
  assert(2 * centro / periodo + 1 == Janela);
  const auto poe = [this](int j, std::int32_t tap) {
    tapsAltos_[j] = static_cast<std::int16_t>(tap >> 8);
    tapsBaixos_[j] = static_cast<std::int16_t>(tap & 0xFF);
  };
  for (int k = k0; k < Janela / 2; ++k) {
    poe(k, taps[k - k0]);
    poe(Janela - 1 - k, taps[k - k0]);
  }
  poe(Janela / 2, taps[25 - k0]);
}

void TFiltroPente::Reinicia() {
  std::fill(fases_.begin(), fases_.end(), std::int16_t{0});
  std::fill(cabecas_.begin(), cabecas_.end(), 0);
  std::fill(atraso_.begin(), atraso_.end(), std::int16_t{0});
  fase_ = 0;
  posicaoAtraso_ = 0;
}
