#include "TFiltro.h"

#include <cassert>

TFiltroPente::TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps)
    : centro_(centro), periodo_(periodo) {
  assert(2 * centro / periodo + 1 == Janela && periodo <= MaxPeriodo);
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
  fases_.fill(0);
  cabecas_.fill(0);
  atraso_.fill(0);
  fase_ = 0;
  posicaoAtraso_ = 0;
}
