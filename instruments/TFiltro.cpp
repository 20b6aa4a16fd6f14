#include "TFiltro.h"

#include <algorithm>

TFiltroPente::TFiltroPente(int tamanho, int centro, int periodo, int k0, const std::int32_t* taps)
    : anel_(static_cast<std::size_t>(tamanho), 0),
      tapCentro_(taps[25 - k0]),
      mascara_(tamanho - 1),
      centro_(centro) {
  for (int k = k0; k <= 24; ++k) pares_.push_back({periodo * k, 2 * centro - periodo * k, taps[k - k0]});
  Reinicia();
}

void TFiltroPente::Reinicia() {
  std::fill(anel_.begin(), anel_.end(), std::int16_t{0});
  escrita_ = 2 * centro_;
  antigo_ = 0;
  atrasado_ = centro_ - 1;
}

void TFiltroPente::Filtra(std::int16_t& v, std::int16_t& atrasado) {
  atrasado = anel_[static_cast<std::size_t>(atrasado_)];
  anel_[static_cast<std::size_t>(escrita_)] = v;
  const std::int16_t* r = anel_.data();
  std::int64_t soma = tapCentro_ * r[(antigo_ + centro_) & mascara_];
  for (const Par& p : pares_) {
    const std::int32_t par = std::int32_t{r[(antigo_ + p.a) & mascara_]} + r[(antigo_ + p.b) & mascara_];
    soma += p.tap * par;
  }
  v = static_cast<std::int16_t>((soma >> 16) / 16);
  escrita_ = (escrita_ + 1) & mascara_;
  antigo_ = (antigo_ + 1) & mascara_;
  atrasado_ = (atrasado_ + 1) & mascara_;
}
