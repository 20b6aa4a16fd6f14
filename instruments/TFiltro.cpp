#include "TFiltro.h"

#include <immintrin.h>

#include <cassert>
#include <cmath>

void TFiltro::FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais) {
  for (int c = 0; c < NCanais; ++c)
    if ((canais >> c) & 1u) Filtra(c, v[c], atrasados[c]);
}

TFiltroPente::TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps)
    : centro_(centro),
      periodo_(periodo),
      ciclo_(Janela * periodo),
      historia_(static_cast<std::size_t>(periodo * PassoFase)),
      posicoes_(static_cast<std::size_t>(ciclo_)),
      avx2_(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
  assert(2 * centro / periodo + 1 == Janela && periodo <= MaxPeriodo);
  const auto poe = [this](int j, std::int32_t tap) { taps_[j] = std::ldexp(tap, -16); };
  for (int k = k0; k < Janela / 2; ++k) {
    poe(k, taps[k - k0]);
    poe(Janela - 1 - k, taps[k - k0]);
  }
  poe(Janela / 2, taps[25 - k0]);
  // Time t of the cycle lives in phase t % periodo, slot t / periodo of its ring.
  const auto linha = [this](int t) {
    return static_cast<std::uint16_t>(t % periodo_ * PassoFase + t / periodo_);
  };
  for (int t = 0; t < ciclo_; ++t)
    posicoes_[static_cast<std::size_t>(t)] = {linha(t), linha((t + ciclo_ - centro_ - 1) % ciclo_)};
}

void TFiltroPente::Reinicia() {
  for (Linha& l : historia_) l = Linha{};
  comum_ = 0;
  fora_ = 0;
  tempos_.fill(0);
}

namespace {

// The stored value from the exact sum scaled by 2^-16: (sum >> 16) / 16, kept to 16 bits.
std::int16_t Saida(double soma) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(soma) / 16));
}

}  // namespace

void TFiltroPente::Filtra(int c, std::int16_t& v, std::int16_t& atrasado) {
  const int p = Pista(c);
  const int t = Tempo(p);
  const Posicao pos = posicoes_[static_cast<std::size_t>(t)];
  atrasado = static_cast<std::int16_t>(historia_[pos.atrasada].v[p]);
  Linha* w = &historia_[pos.nova];
  w[0].v[p] = w[Janela].v[p] = v;
  double soma = 0;
  for (int j = 0; j < Janela; ++j) soma += taps_[j] * w[1 + j].v[p];
  v = Saida(soma);

  const int proximo = Proximo(t);
  tempos_[static_cast<std::size_t>(p)] = proximo;
  if (proximo == comum_)
    fora_ &= ~(1u << p);
  else
    fora_ |= 1u << p;
}

void TFiltroPente::FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais) {
  canais &= (1u << NCanais) - 1;
  if (!avx2_) {
    TFiltro::FiltraQuadro(v, atrasados, canais);
    return;
  }
  if (canais == 0) return;
  const std::uint32_t pistas = PistasDe(canais);
  if ((pistas & fora_) != 0) Alinha(pistas);
  PassoAvx2(v, atrasados, canais, pistas);
  // Lanes in step left out of this frame stay at the frame's time.
  for (std::uint32_t m = ~pistas & ~fora_ & TodasPistas; m != 0; m &= m - 1)
    tempos_[static_cast<std::size_t>(__builtin_ctz(m))] = comum_;
  fora_ |= ~pistas & TodasPistas;
  comum_ = Proximo(comum_);
}

// Brings every lane of the frame to the common time: the time of the lanes in
// step if the frame has any, otherwise that of the frame's first lane.
void TFiltroPente::Alinha(std::uint32_t pistas) {
  if ((pistas & ~fora_) == 0) {
    const int t = tempos_[static_cast<std::size_t>(__builtin_ctz(pistas))];
    for (std::uint32_t m = ~fora_ & TodasPistas; m != 0; m &= m - 1)
      tempos_[static_cast<std::size_t>(__builtin_ctz(m))] = comum_;
    comum_ = t;
    fora_ = 0;
    for (int p = 0; p < Pistas; ++p)
      if (tempos_[static_cast<std::size_t>(p)] != t) fora_ |= 1u << p;
  }
  for (std::uint32_t m = pistas & fora_; m != 0; m &= m - 1) {
    const int p = __builtin_ctz(m);
    if (tempos_[static_cast<std::size_t>(p)] != comum_) Move(p, tempos_[static_cast<std::size_t>(p)], comum_);
    fora_ &= ~(1u << p);
  }
}

// Moves the history of a lane at time de so that it continues at time para.
void TFiltroPente::Move(int pista, int de, int para) {
  std::vector<double> valores(static_cast<std::size_t>(ciclo_));
  for (int k = 0; k < ciclo_; ++k)
    valores[static_cast<std::size_t>(k)] =
        historia_[posicoes_[static_cast<std::size_t>((de + k) % ciclo_)].nova].v[pista];
  for (int k = 0; k < ciclo_; ++k) {
    Linha* w = &historia_[posicoes_[static_cast<std::size_t>((para + k) % ciclo_)].nova];
    w[0].v[pista] = w[Janela].v[pista] = valores[static_cast<std::size_t>(k)];
  }
}

namespace {

// Dot products of the window with the taps for the groups of four lanes in
// grupos; each result goes out as (sum >> 16) / 16 in 32 bits.
template <int K>
__attribute__((target("avx2,fma"), always_inline)) inline void Soma(const double* janela, const int* grupos,
                                                                    const double* taps, std::int32_t* saida) {
  constexpr int L = TFiltro::Pistas;
  constexpr int J = 51;
  const double* p[K];
  __m256d s[K];
  for (int k = 0; k < K; ++k) p[k] = janela + 4 * grupos[k];
  {
    const __m256d t = _mm256_broadcast_sd(taps);
    for (int k = 0; k < K; ++k)
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J - 1)), _mm256_mul_pd(t, _mm256_load_pd(p[k])));
  }
#pragma GCC unroll 24
  for (int j = 1; j < J / 2; ++j) {
    const __m256d t = _mm256_broadcast_sd(taps + j);
    for (int k = 0; k < K; ++k) {
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * j), s[k]);
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J - 1 - j)), s[k]);
    }
  }
  const __m256d t = _mm256_broadcast_sd(taps + J / 2);
  const __m256d dezesseisAvos = _mm256_set1_pd(1.0 / 16);
  for (int k = 0; k < K; ++k) {
    s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J / 2)), s[k]);
    const __m128i r = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_floor_pd(s[k]), dezesseisAvos));
    _mm_store_si128(reinterpret_cast<__m128i*>(saida + 4 * grupos[k]), r);
  }
}

// 16 int32 in lane order (groups 0..3) to 16 int16 in channel order, keeping the low 16 bits.
__attribute__((target("avx2"))) inline __m256i ParaCanais(__m256i a, __m256i b) {
  const __m256i baixos = _mm256_set1_epi32(0xFFFF);
  // The pack interleaves the groups as 0, 2, 1, 3; the lanes of channels 2, 3 and 6, 7 swap back.
  const __m256i ordem = _mm256_setr_epi32(0, 5, 4, 1, 2, 3, 6, 7);
  return _mm256_permutevar8x32_epi32(
      _mm256_packus_epi32(_mm256_and_si256(a, baixos), _mm256_and_si256(b, baixos)), ordem);
}

}  // namespace

__attribute__((target("avx2,fma"))) void TFiltroPente::PassoAvx2(std::int16_t* v, std::int16_t* atrasados,
                                                                 std::uint32_t canais, std::uint32_t pistas) {
  const Posicao pos = posicoes_[static_cast<std::size_t>(comum_)];
  double* nova = historia_[pos.nova].v;
  const double* atrasada = historia_[pos.atrasada].v;

  // The new values of the frame's lanes into both copies of the row.
  const __m256i entrada = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
  const __m256i x = _mm256_permutevar8x32_epi32(entrada, _mm256_setr_epi32(0, 3, 2, 1, 4, 5, 6, 7));
  const __m256i x0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(x));
  const __m256i x1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1));
  const __m128i quartos[4] = {_mm256_castsi256_si128(x0), _mm256_extracti128_si256(x0, 1),
                              _mm256_castsi256_si128(x1), _mm256_extracti128_si256(x1, 1)};
  const __m256i bitsPistas = _mm256_set1_epi64x(pistas);
  int grupos[4], n = 0;
  for (int g = 0; g < 4; ++g) {
    const __m256i bit = _mm256_setr_epi64x(1ll << 4 * g, 2ll << 4 * g, 4ll << 4 * g, 8ll << 4 * g);
    const __m256i mascara = _mm256_cmpeq_epi64(_mm256_and_si256(bitsPistas, bit), bit);
    const __m256d valores = _mm256_cvtepi32_pd(quartos[g]);
    _mm256_maskstore_pd(nova + 4 * g, mascara, valores);
    _mm256_maskstore_pd(nova + Janela * Pistas + 4 * g, mascara, valores);
    if ((pistas >> 4 * g) & 15u) grupos[n++] = g;
  }

  alignas(32) std::int32_t somas[Pistas] = {};
  const double* janela = nova + Pistas;
  switch (n) {
    case 1:
      Soma<1>(janela, grupos, taps_, somas);
      break;
    case 2:
      Soma<2>(janela, grupos, taps_, somas);
      break;
    case 3:
      Soma<3>(janela, grupos, taps_, somas);
      break;
    default:
      Soma<4>(janela, grupos, taps_, somas);
      break;
  }

  const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192,
                                        static_cast<short>(16384), static_cast<short>(-32768));
  const __m256i mascara =
      _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<short>(canais)), bit), bit);
  const __m256i filtrados = ParaCanais(_mm256_load_si256(reinterpret_cast<const __m256i*>(somas)),
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(somas + 8)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(v), _mm256_blendv_epi8(entrada, filtrados, mascara));

  const __m256i d0 = _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_load_pd(atrasada)),
                                       _mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 4)));
  const __m256i d1 = _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 8)),
                                       _mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 12)));
  __m256i* const saidaAtrasados = reinterpret_cast<__m256i*>(atrasados);
  _mm256_storeu_si256(saidaAtrasados,
                      _mm256_blendv_epi8(_mm256_loadu_si256(saidaAtrasados), ParaCanais(d0, d1), mascara));
}
