#include "TFiltro.h"

#include <algorithm>

TFiltroPente::TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps)
    : centro_(centro),
      periodo_(periodo),
      janela_(2 * centro / periodo + 1),
      taps_(static_cast<std::size_t>(janela_ / 2), 0),
      tapCentro_(taps[25 - k0]),
      fases_(static_cast<std::size_t>(periodo * 2 * janela_), 0),
      reversas_(fases_.size(), 0),
      cabecas_(static_cast<std::size_t>(periodo), 0),
      cabecasReversas_(static_cast<std::size_t>(periodo), 0),
      atraso_(static_cast<std::size_t>(centro + 1), 0) {
  for (int k = k0; k < janela_ / 2; ++k) taps_[static_cast<std::size_t>(k)] = taps[k - k0];
}

void TFiltroPente::Reinicia() {
  std::fill(fases_.begin(), fases_.end(), 0.0);
  std::fill(reversas_.begin(), reversas_.end(), 0.0);
  std::fill(cabecas_.begin(), cabecas_.end(), 0);
  std::fill(cabecasReversas_.begin(), cabecasReversas_.end(), 0);
  std::fill(atraso_.begin(), atraso_.end(), std::int16_t{0});
  fase_ = 0;
  posicaoAtraso_ = 0;
}

void TFiltroPente::Filtra(std::int16_t& v, std::int16_t& atrasado) {
  std::int16_t& a = atraso_[static_cast<std::size_t>(posicaoAtraso_)];
  atrasado = a;
  a = v;
  if (++posicaoAtraso_ == centro_ + 1) posicaoAtraso_ = 0;

  const int L = janela_;
  const std::ptrdiff_t base = static_cast<std::ptrdiff_t>(fase_) * 2 * L;
  double* b = fases_.data() + base;
  double* r = reversas_.data() + base;
  int& h = cabecas_[static_cast<std::size_t>(fase_)];
  int& g = cabecasReversas_[static_cast<std::size_t>(fase_)];
  b[h] = b[h + L] = v;
  if (++h == L) h = 0;
  g = g == 0 ? L - 1 : g - 1;
  r[g] = r[g + L] = v;
  if (++fase_ == periodo_) fase_ = 0;

  // w[0] is the sample 2 * centro_ calls back, w[L - 1] the new one; z is w reversed.
  const double* w = b + h;
  const double* z = r + g;
  const double* t = taps_.data();
  double soma = 0;
  for (int k = 0; k < L / 2; ++k) soma += t[k] * (w[k] + z[k]);
  soma += tapCentro_ * w[L / 2];
  v = static_cast<std::int16_t>((static_cast<std::int64_t>(soma) >> 16) / 16);
}
