/*
 * Filters sample frames with a 51-tap comb, either one channel at a time or a whole frame in AVX2
 * registers, with equal results. The constructor tabulates which history rows belong to each time
 * of the cycle; both paths take their rows from it, store the new sample, then sum the window.
 * Filtra advances only its own lane's time, a vector frame the shared one, so Alinha moves the
 * histories of strayed lanes before a frame is summed.
 */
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
  // FiltraQuadro clears the bits above channel 12, so no frame equals this mask and the first one
  // builds its own.
  mascaras_.bitsCanais = ~0u;
  assert(2 * centro / periodo + 1 == Janela && periodo <= MaxPeriodo);
  const auto poe = [this](int j, std::int32_t tap) { taps_[j] = std::ldexp(tap, -16); };
  // With k0 = 1, taps_[0] and taps_[50] keep their zeros, and taps holds 24 pairs with the centre
  // at index 24.
  for (int k = k0; k < Janela / 2; ++k) {
    poe(k, taps[k - k0]);
    poe(Janela - 1 - k, taps[k - k0]);
  }
  poe(Janela / 2, taps[25 - k0]);
  // Time t of the cycle lives in phase t % periodo, slot t / periodo of its ring.
  const auto linha = [this](int t) {
    // With periodo_ = 6, time 13 has phase 1 and slot 2, hence row 1 * 102 + 2 = 104; its second
    // copy is row 155.
    return static_cast<std::uint32_t>(t % periodo_ * PassoFase + t / periodo_);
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
  // floor acts as an arithmetic shift for negative sums, while / 16 truncates toward zero: -16.5
  // gives -17, then -1. The vector path has to round the same way.
  return static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(soma) / 16));
}

}  // namespace

void TFiltroPente::Filtra(int c, std::int16_t& v, std::int16_t& atrasado) {
  const int p = Pista(c);
  const int t = Tempo(p);
  const Posicao pos = posicoes_[static_cast<std::size_t>(t)];
  atrasado = static_cast<std::int16_t>(historia_[pos.atrasada].v[p]);
  Linha* w = &historia_[pos.nova];
  // The new sample replaces the one 51 periods old. With both copies written, w[1] to w[51] run
  // from 50 periods ago to now without wrapping.
  w[0].v[p] = w[Janela].v[p] = v;
  double soma = 0;
  for (int j = 0; j < Janela; ++j) soma += taps_[j] * w[1 + j].v[p];
  v = Saida(soma);

  const int proximo = Proximo(t);
  tempos_[static_cast<std::size_t>(p)] = proximo;
  // comum_ stays put here, so a lane in step falls out after one sample, and one that was a sample
  // behind comes back in.
  if (proximo == comum_)
    fora_ &= ~(1u << p);
  else
    fora_ |= 1u << p;
}

void TFiltroPente::FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais) {
  canais &= (1u << NCanais) - 1;
  if (avx2_)
    QuadroAvx2(v, atrasados, canais);
  else
    TFiltro::FiltraQuadro(v, atrasados, canais);
}

void TFiltroPente::PreparaMascaras(std::uint32_t canais) {
  Mascaras& m = mascaras_;
  m.bitsCanais = canais;
  m.bitsPistas = PistasDe(canais);
  m.grupos = 0;
  // Mask 0x1FC3 (channels 0, 1 and 6 to 12) becomes lanes 0x1F0F: groups 0, 2 and 3 have work, so
  // quartos starts 0, 8, 12 and grupos is 3.
  for (int g = 0; g < 4; ++g) {
    if ((m.bitsPistas >> 4 * g) & 15u) m.quartos[m.grupos++] = 4 * g;
    for (int i = 0; i < 4; ++i) m.linha[g][i] = (m.bitsPistas >> (4 * g + i)) & 1u ? -1 : 0;
  }
  for (int c = 0; c < Pistas; ++c) m.canais[c] = (canais >> c) & 1u ? -1 : 0;
}

// Lanes in step left out of a frame stay at the frame's time.
void TFiltroPente::DeixaParaTras(std::uint32_t pistas) {
  // Lanes in step have no valid time of their own, so comum_ is saved for them before the caller
  // advances it.
  for (std::uint32_t m = ~pistas & ~fora_ & TodasPistas; m != 0; m &= m - 1)
    tempos_[static_cast<std::size_t>(__builtin_ctz(m))] = comum_;
  fora_ |= ~pistas & TodasPistas;
}

// Brings every lane of the frame to the common time: the time of the lanes in
// step if the frame has any, otherwise that of the frame's first lane.
void TFiltroPente::Alinha(std::uint32_t pistas) {
  if ((pistas & ~fora_) == 0) {
    const int t = tempos_[static_cast<std::size_t>(__builtin_ctz(pistas))];
    // Lanes at the old common time must have it stored before comum_ changes.
    for (std::uint32_t m = ~fora_ & TodasPistas; m != 0; m &= m - 1)
      tempos_[static_cast<std::size_t>(__builtin_ctz(m))] = comum_;
    comum_ = t;
    fora_ = 0;
    for (int p = 0; p < Pistas; ++p)
      if (tempos_[static_cast<std::size_t>(p)] != t) fora_ |= 1u << p;
  }
  for (std::uint32_t m = pistas & fora_; m != 0; m &= m - 1) {
    const int p = __builtin_ctz(m);
    // A lane left behind for a whole cycle has the common time again though still marked; its
    // history is already in place.
    if (tempos_[static_cast<std::size_t>(p)] != comum_) Move(p, tempos_[static_cast<std::size_t>(p)], comum_);
    fora_ &= ~(1u << p);
  }
}

// Moves the history of a lane at time de so that it continues at time para.
void TFiltroPente::Move(int pista, int de, int para) {
  // Source and target rows overlap, so the whole cycle is copied out first. The constructor's
  // assert on periodo keeps ciclo_ within this array.
  std::array<double, MaxPeriodo * Janela> valores;
  for (int k = 0; k < ciclo_; ++k)
    valores[static_cast<std::size_t>(k)] =
        historia_[posicoes_[static_cast<std::size_t>((de + k) % ciclo_)].nova].v[pista];
  for (int k = 0; k < ciclo_; ++k) {
    Linha* w = &historia_[posicoes_[static_cast<std::size_t>((para + k) % ciclo_)].nova];
    w[0].v[pista] = w[Janela].v[pista] = valores[static_cast<std::size_t>(k)];
  }
}

namespace {

// Dot products of the window with the taps for the groups of four lanes
// starting at quartos; each result goes out as (sum >> 16) / 16 in 32 bits.
template <int K>
__attribute__((target("avx2,fma"), always_inline)) inline void Soma(const double* janela,
                                                                    const std::int32_t* quartos,
                                                                    const double* taps, std::int32_t* saida) {
  constexpr int L = TFiltro::Pistas;
  constexpr int J = TFiltroPente::Janela;
  const double* p[K];
  __m256d s[K];
#pragma GCC unroll 4
  for (int k = 0; k < K; ++k) p[k] = janela + quartos[k];
  {
    // Rows j and J - 1 - j share a tap by symmetry, so one broadcast serves both; the outermost
    // pair starts the sums.
    const __m256d t = _mm256_broadcast_sd(taps);
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k)
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J - 1)), _mm256_mul_pd(t, _mm256_load_pd(p[k])));
  }
#pragma GCC unroll 24
  for (int j = 1; j < J / 2; ++j) {
    const __m256d t = _mm256_broadcast_sd(taps + j);
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * j), s[k]);
      s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J - 1 - j)), s[k]);
    }
  }
  const __m256d t = _mm256_broadcast_sd(taps + J / 2);
  const __m256d dezesseisAvos = _mm256_set1_pd(1.0 / 16);
#pragma GCC unroll 4
  for (int k = 0; k < K; ++k) {
    s[k] = _mm256_fmadd_pd(t, _mm256_load_pd(p[k] + L * (J / 2)), s[k]);
    // Multiplying by 1/16 is exact and the conversion truncates toward zero, as Saida does.
    // Results land at their lane's index, so skipped groups leave gaps.
    const __m128i r = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_floor_pd(s[k]), dezesseisAvos));
    _mm_store_si128(reinterpret_cast<__m128i*>(saida + quartos[k]), r);
  }
}

// Four values into both copies of a history row, in the lanes the mask marks.
__attribute__((target("avx2"), always_inline)) inline void Escreve(double* linha, const std::int64_t* mascara,
                                                                   __m128i valores) {
  constexpr int Copia = TFiltroPente::Janela * TFiltro::Pistas;
  const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(mascara));
  const __m256d v = _mm256_cvtepi32_pd(valores);
  // Unmarked lanes must keep their values: for a lane out of step this row may still lie inside
  // its window.
  _mm256_maskstore_pd(linha, m, v);
  _mm256_maskstore_pd(linha + Copia, m, v);
}

// 16 values packed from lanes 0..7 and 8..15 (groups in the order 0, 2, 1, 3)
// back to channel order; the lanes of channels 2, 3 and 6, 7 swap back.
__attribute__((target("avx2"))) inline __m256i ParaCanais(__m256i empacotados) {
  return _mm256_permutevar8x32_epi32(empacotados, _mm256_setr_epi32(0, 5, 4, 1, 2, 3, 6, 7));
}

}  // namespace

__attribute__((target("avx2,fma"))) void TFiltroPente::QuadroAvx2(std::int16_t* v, std::int16_t* atrasados,
                                                                  std::uint32_t canais) {
  if (canais != mascaras_.bitsCanais) {
    // A zero mask is never cached, so an empty frame always gets here and leaves the time
    // unchanged.
    if (canais == 0) return;
    PreparaMascaras(canais);
  }
  const Mascaras& m = mascaras_;
  // Has to come before the row lookup, because Alinha may change comum_.
  if ((m.bitsPistas & fora_) != 0) Alinha(m.bitsPistas);
  const Posicao pos = posicoes_[static_cast<std::size_t>(comum_)];
  double* nova = historia_[pos.nova].v;
  const double* atrasada = historia_[pos.atrasada].v;

  // The new values of the frame's lanes into both copies of the row.
  const __m256i entrada = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
  const __m256i x = _mm256_permutevar8x32_epi32(entrada, _mm256_setr_epi32(0, 3, 2, 1, 4, 5, 6, 7));
  const __m256i x0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(x));
  const __m256i x1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1));
  Escreve(nova, m.linha[0], _mm256_castsi256_si128(x0));
  Escreve(nova + 4, m.linha[1], _mm256_extracti128_si256(x0, 1));
  Escreve(nova + 8, m.linha[2], _mm256_castsi256_si128(x1));
  Escreve(nova + 12, m.linha[3], _mm256_extracti128_si256(x1, 1));

  // The window starts one row after the new value's first copy and ends at its second, so the rows
  // are written before the sums.
  const double* janela = nova + Pistas;
  switch (m.grupos) {
    case 1:
      Soma<1>(janela, m.quartos, taps_, somas_);
      break;
    case 2:
      Soma<2>(janela, m.quartos, taps_, somas_);
      break;
    case 3:
      Soma<3>(janela, m.quartos, taps_, somas_);
      break;
    default:
      Soma<4>(janela, m.quartos, taps_, somas_);
      break;
  }

  const __m256i mascara = _mm256_load_si256(reinterpret_cast<const __m256i*>(m.canais));
  // The low halves of the 32-bit results: the values kept to 16 bits.
  const __m256i baixas = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4,
                                          5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  // Taking the low halves wraps like the cast in Saida, where a saturating pack would clip. The
  // group order is the one ParaCanais expects.
  const __m256i filtrados = _mm256_unpacklo_epi64(
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(somas_)), baixas),
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(somas_ + 8)), baixas));
  // The blend keeps v outside the frame and discards the old sums of skipped groups.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(v),
                      _mm256_blendv_epi8(entrada, ParaCanais(filtrados), mascara));

  const __m256i d0 = _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_load_pd(atrasada)),
                                       _mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 4)));
  const __m256i d1 = _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 8)),
                                       _mm256_cvttpd_epi32(_mm256_load_pd(atrasada + 12)));
  __m256i* const saidaAtrasados = reinterpret_cast<__m256i*>(atrasados);
  _mm256_storeu_si256(saidaAtrasados, _mm256_blendv_epi8(_mm256_loadu_si256(saidaAtrasados),
                                                         ParaCanais(_mm256_packs_epi32(d0, d1)), mascara));

  if ((~m.bitsPistas & ~fora_ & TodasPistas) != 0) DeixaParaTras(m.bitsPistas);
  comum_ = Proximo(comum_);
}
