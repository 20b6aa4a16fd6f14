#include "TFiltro.h"

#include <cassert>

void TFiltro::FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais) {
  for (int c = 0; c < NCanais; ++c)
    if ((canais >> c) & 1u) Filtra(c, v[c], atrasados[c]);
}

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

void TFiltroPente::Reinicia() { canais_.fill(Canal{}); }

void TFiltroPente::Filtra(int c, std::int16_t& v, std::int16_t& atrasado) {
  Canal& k = canais_[static_cast<std::size_t>(c)];
  std::int16_t& a = k.atraso[static_cast<std::size_t>(k.posicaoAtraso)];
  atrasado = a;
  a = v;
  if (++k.posicaoAtraso == centro_ + 1) k.posicaoAtraso = 0;

  std::int16_t* b = k.fases.data() + k.fase * PassoFase;
  int& h = k.cabecas[static_cast<std::size_t>(k.fase)];
  b[h] = b[h + Janela] = v;
  if (++h == Janela) h = 0;
  if (++k.fase == periodo_) k.fase = 0;

  // w[0] is the sample 2 * centro_ calls back, w[Janela - 1] the new one.
  const std::int16_t* w = b + h;
  std::int32_t altos = 0, baixos = 0;
  for (int j = 0; j < JanelaLida; ++j) {
    altos += w[j] * tapsAltos_[j];
    baixos += w[j] * tapsBaixos_[j];
  }
  const std::int64_t soma = static_cast<std::int64_t>(altos) * 256 + baixos;
  v = static_cast<std::int16_t>((soma >> 16) / 16);
}
