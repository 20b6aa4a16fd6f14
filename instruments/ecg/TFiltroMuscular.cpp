#include "TFiltroMuscular.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr std::int32_t Desvio = 32768;  // stored ring values and hi are offset by this

bool TemAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Channels of the mask, lowest first.
template <class F>
void ParaCada(std::uint32_t canais, F f) {
  for (; canais != 0; canais &= canais - 1) f(__builtin_ctz(canais));
}

}  // namespace

TFiltroMuscular::TFiltroMuscular() : avx2_(TemAvx2()) {
  static_assert(8 % TConjuntoMuscular300::L[0] == 0 && 8 % TConjuntoMuscular600::L[0] == 0);
  std::fill_n(e_.primeiro, Pistas, 0);
  for (auto& [alto, baixo] : e_.outros) {
    std::fill_n(alto, Pistas, Desvio);
    std::fill_n(baixo, Pistas, 0);
  }
  std::fill_n(&e_.aneis[0][0][0], Aneis * 2 * Tamanho * Pistas, Desvio);
}

void TFiltroMuscular::Inicia300() {
  conjunto600_ = rapido_ = false;
  Reavalia();
}

void TFiltroMuscular::Inicia600() {
  conjunto600_ = true;
  rapido_ = avx2_;
  Reavalia();
}

void TFiltroMuscular::Reavalia() { vetorial_ = rapido_ && (juntos_ & ~seguros_) == 0 ? juntos_ : ~0u; }

inline void TFiltroMuscular::Carrega(int p, std::int64_t* a) const {
  a[0] = std::int64_t{e_.primeiro[p]} * 8192;
#pragma GCC unroll 3
  for (int s = 1; s < Estagios; ++s)
    a[s] = (std::int64_t{e_.outros[s - 1][0][p]} - Desvio) * 65536 + e_.outros[s - 1][1][p];
}

inline void TFiltroMuscular::Guarda(int p, const std::int64_t* a) {
  e_.primeiro[p] = static_cast<std::int32_t>(a[0] / 8192);
#pragma GCC unroll 3
  for (int s = 1; s < Estagios; ++s) {
    e_.outros[s - 1][0][p] = static_cast<std::int32_t>(a[s] >> 16) + Desvio;
    e_.outros[s - 1][1][p] = static_cast<std::int32_t>(a[s] & 0xFFFF);
  }
}

template <class Conjunto>
std::int16_t TFiltroMuscular::Passo(int c, int i, std::int16_t entrada) {
  const int p = Pista(c);
  const std::uint32_t bit = 1u << c;
  std::int64_t a[Estagios];
  if (seguros_ & bit)
    Carrega(p, a);
  else
    std::copy_n(inteiros_[p], Estagios, a);
  const auto ip = static_cast<std::size_t>(i), pp = static_cast<std::size_t>(p);
  // The value l steps back in ring s, without the offset.
  const auto antes = [&](int s, int l) -> std::int64_t {
    return e_.aneis[s][ip + static_cast<std::size_t>(Tamanho - l)][pp] - Desvio;
  };
  const auto grava = [&](int s, std::int16_t h) {
    e_.aneis[s][ip][pp] = e_.aneis[s][ip + Tamanho][pp] = h + Desvio;
  };

  std::int64_t v = entrada;
  grava(0, entrada);
  bool cabe = true;
#pragma GCC unroll 4
  for (int s = 0; s < Estagios; ++s) {
    const int l = Conjunto::L[s];
    const std::int64_t d = v - antes(s, l);
    // A length dividing 65536 divides exactly.
    a[s] += 65536 % l == 0 ? d * (65536 / l) : d * 65536 / l;
    v = a[s] / 65536;
    const auto curto = static_cast<std::int16_t>(v);
    cabe = cabe && curto == v;
    grava(s + 1, curto);
  }
  std::int64_t acc = v * Conjunto::C[0];
#pragma GCC unroll 9
  for (int j = 1; j < 10; ++j) acc += antes(Estagios, j) * Conjunto::C[j];

  if (cabe) {
    seguros_ |= bit;
    Guarda(p, a);
  } else {
    seguros_ &= ~bit;
    std::copy_n(a, Estagios, inteiros_[p]);
  }
  return static_cast<std::int16_t>((-acc) / 524288);
}

void TFiltroMuscular::Avanca(int c, int i) {
  const int n = (i + 1) & (Tamanho - 1);
  const std::uint32_t bit = 1u << c;
  if (juntos_ & bit) {
    if (juntos_ == bit) {
      comum_ = n;
      return;
    }
    juntos_ &= ~bit;
  }
  indices_[c] = static_cast<std::uint8_t>(n);
}

void TFiltroMuscular::Filtra(int c, std::int16_t entrada, std::int16_t& saida) {
  const int i = (juntos_ >> c) & 1 ? comum_ : indices_[c];
  saida =
      conjunto600_ ? Passo<TConjuntoMuscular600>(c, i, entrada) : Passo<TConjuntoMuscular300>(c, i, entrada);
  Avanca(c, i);
  Reavalia();
}

void TFiltroMuscular::Gira(int c, int de, int para) {
  const int p = Pista(c);
  for (auto& anel : e_.aneis) {
    std::int32_t coluna[Tamanho];
    for (int k = 0; k < Tamanho; ++k) coluna[k] = anel[(de + k) & (Tamanho - 1)][p];
    for (int k = 0; k < Tamanho; ++k) {
      const int j = (para + k) & (Tamanho - 1);
      anel[j][p] = anel[j + Tamanho][p] = coluna[k];
    }
  }
}

void TFiltroMuscular::Junta(std::uint32_t canais) {
  if ((juntos_ & canais) == 0) {
    // None of them is at the common index: take the first one's.
    ParaCada(juntos_, [&](int c) { indices_[c] = static_cast<std::uint8_t>(comum_); });
    comum_ = indices_[__builtin_ctz(canais)];
    juntos_ = 0;
  }
  ParaCada(canais & ~juntos_, [&](int c) {
    if (indices_[c] != comum_) Gira(c, indices_[c], comum_);
  });
  juntos_ |= canais;
}

void TFiltroMuscular::Desvia(std::uint32_t canais, int i) {
  ParaCada(canais, [&](int c) {
    const int p = Pista(c);
    bool cabe = true;
    for (int s = 1; s < Aneis; ++s) {
      const std::int32_t h = e_.aneis[s][i][p];
      cabe = cabe && h == (h & 0xFFFF);
      e_.aneis[s][i][p] = e_.aneis[s][i + Tamanho][p] = h & 0xFFFF;
    }
    if (cabe) return;
    seguros_ &= ~(1u << c);
    Carrega(p, inteiros_[p]);
  });
  Reavalia();
}

void TFiltroMuscular::FiltraQuadro(std::int16_t* v, std::uint32_t canais) {
  if (canais == vetorial_)
    PassoVetorial(v, canais);
  else
    QuadroGeral(v, canais);
}

void TFiltroMuscular::QuadroGeral(std::int16_t* v, std::uint32_t canais) {
  if (canais == 0) return;
  if (canais & ~juntos_) Junta(canais);
  const int i = comum_;
  const std::uint32_t escalares = rapido_ ? canais & ~seguros_ : canais;
  ParaCada(escalares, [&](int c) {
    v[c] = conjunto600_ ? Passo<TConjuntoMuscular600>(c, i, v[c]) : Passo<TConjuntoMuscular300>(c, i, v[c]);
  });
  ParaCada(juntos_ & ~canais, [&](int c) { indices_[c] = static_cast<std::uint8_t>(i); });
  juntos_ = canais;
  if (escalares != canais)
    PassoVetorial(v, canais & ~escalares);
  else
    comum_ = (i + 1) & (Tamanho - 1);
  Reavalia();
}

// The vector step of the 600 set over the lanes of the mask, all at the common index i.
//
// Per stage, with d = v - h[i - L]: the first stage (L = 8) adds d to A / 8192
// and its value is trunc((A / 8192) / 8). The others, with 65536 = q * L + r:
// trunc(d * 65536 / L) = d * q + trunc(d / (L / r)), the second term divided
// in single precision, exact for |d| < 2^18. While the lane is safe
// |d| < 2^17, so every sum below stays in 32 bits. The new hi, lo are
// X = lo + d * q + trunc(d / (L / r)); hi += X >> 16; lo = X & 0xFFFF, and
// the stage value trunc(A / 65536) is hi, plus one when hi < 0 and lo != 0.
// The FIR of this set is 2^18 * (2 h1 - h2 - 2 h4 - 2 h5 - h7 + 2 h8).
// A stage value of some lane that left 16 bits is left unwrapped in the rings
// at index i, for Desvia.
namespace {

using V = __m256i;
using K = TConjuntoMuscular600;
constexpr int Pistas = TFiltroMuscular::Pistas;
constexpr int Posicoes = 16;  // ring positions, each kept twice

template <class T, int N = 32 / sizeof(T)>
constexpr std::array<T, N> Repete(T x) {
  std::array<T, N> a{};
  a.fill(x);
  return a;
}

template <int s>
constexpr int Q = 65536 / K::L[s];
template <int s>
constexpr int R = 65536 % K::L[s];

// Every member is one vector.
struct alignas(32) Constantes {
  std::array<std::int32_t, 8> bitsA, bitsB;  // channel bits of the two vectors' lanes
  std::array<std::int16_t, 16> inverte = Repete<std::int16_t>(-32768);
  std::array<std::int32_t, 8> baixo = Repete(0xFFFF), desvio = Repete(Desvio),
                              primeiro = Repete(K::L[0] * Desvio), fir = Repete(-2 * Desvio),
                              alto = Repete(static_cast<std::int32_t>(0xFFFF0000u));
  std::array<std::int32_t, 8> q[std::size(K::L)] = {{}, Repete(Q<1>), Repete(Q<2>), Repete(Q<3>)};
  std::array<float, 8> l[std::size(K::L)] = {{},
                                             Repete(float{K::L[1]} / float{R<1>}),
                                             Repete(float{K::L[2]} / float{R<2>}),
                                             Repete(float{K::L[3]} / float{R<3>})};
};
constexpr Constantes TabelaConstantes{{1 << 0, 1 << 1, 1 << 2, 1 << 3, 1 << 8, 1 << 9, 1 << 10, 1 << 11},
                                      {1 << 4, 1 << 5, 1 << 6, 1 << 7, 1 << 12, 1 << 13, 1 << 14, 1 << 15}};

__attribute__((target("avx2"), always_inline)) inline V Le(const void* p) {
  return _mm256_load_si256(static_cast<const V*>(p));
}

struct Pares {
  V a, b;  // lanes of channels 0-3, 8-11 and of 4-7, 12-15
};

// Stores the lanes of the mask at both copies of a ring position.
__attribute__((target("avx2"), always_inline)) inline void Grava(std::int32_t* p, const Pares& m,
                                                                 const Pares& x) {
  constexpr int copia = Posicoes * Pistas;
  _mm256_maskstore_epi32(p, m.a, x.a);
  _mm256_maskstore_epi32(p + 8, m.b, x.b);
  _mm256_maskstore_epi32(p + copia, m.a, x.a);
  _mm256_maskstore_epi32(p + copia + 8, m.b, x.b);
}

// Stage s over one vector; returns the new stage value (offset). estado holds
// A / 8192 for the first stage, hi and then (Pistas further) lo for the others.
template <int s>
__attribute__((target("avx2"), always_inline)) inline V UmEstagio(const Constantes& k, V v,
                                                                  const std::int32_t* antigo,
                                                                  std::int32_t* estado, V mascara) {
  const V d = _mm256_sub_epi32(v, Le(antigo));
  if constexpr (s == 0) {
    static_assert(K::L[0] == 8);
    const V a = _mm256_add_epi32(Le(estado), d);
    _mm256_maskstore_epi32(estado, mascara, a);
    const V negativos = _mm256_srli_epi32(_mm256_srai_epi32(a, 31), 29);  // 7 where a < 0
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(a, negativos), Le(k.primeiro.data())), 3);
  } else {
    static_assert(R<s> == 1 || R<s> == 2 || R<s> == 4);
    const V t = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(d), _mm256_load_ps(k.l[s].data())));
    std::int32_t* baixo = estado + Pistas;
    const V x = _mm256_add_epi32(_mm256_add_epi32(Le(baixo), _mm256_mullo_epi32(d, Le(k.q[s].data()))), t);
    const V hi = _mm256_add_epi32(Le(estado), _mm256_srai_epi32(x, 16));
    const V lo = _mm256_and_si256(x, Le(k.baixo.data()));
    _mm256_maskstore_epi32(estado, mascara, hi);
    _mm256_maskstore_epi32(baixo, mascara, lo);
    const V negativo = _mm256_cmpgt_epi32(Le(k.desvio.data()), hi);
    return _mm256_sub_epi32(hi, _mm256_sign_epi32(negativo, lo));
  }
}

// Stage s over both vectors: x in, the new stage values out (stored in ring
// s + 1 at position i and gathered into todas).
template <int s>
__attribute__((target("avx2"), always_inline)) inline void Estagio(
    const Constantes& k, Pares& x, Pares& todas, const Pares& m, std::int32_t (*aneis)[2 * Posicoes][Pistas],
    std::int32_t* estado, int i) {
  const std::int32_t* antigo = aneis[s][i + Posicoes - K::L[s]];
  x.a = UmEstagio<s>(k, x.a, antigo, estado, m.a);
  x.b = UmEstagio<s>(k, x.b, antigo + 8, estado + 8, m.b);
  Grava(aneis[s + 1][i], m, x);
  todas.a = _mm256_or_si256(todas.a, x.a);
  todas.b = _mm256_or_si256(todas.b, x.b);
}

// trunc(-(2 h1 - h2 - 2 h4 - 2 h5 - h7 + 2 h8) / 2) from offset ring values;
// h points at position i of the last ring.
__attribute__((target("avx2"), always_inline)) inline V Fir(const Constantes& k, const std::int32_t* h) {
  const auto antes = [h](int j) { return h + Pistas * (Posicoes - j); };
  const V pares = _mm256_sub_epi32(_mm256_add_epi32(Le(antes(1)), Le(antes(8))),
                                   _mm256_add_epi32(Le(antes(4)), Le(antes(5))));
  const V soma = _mm256_sub_epi32(_mm256_slli_epi32(pares, 1), _mm256_add_epi32(Le(antes(2)), Le(antes(7))));
  // The offsets take 2 * 32768 from soma.
  const V y = _mm256_sub_epi32(Le(k.fir.data()), soma);
  return _mm256_srai_epi32(_mm256_add_epi32(y, _mm256_srli_epi32(y, 31)), 1);
}

}  // namespace

void TFiltroMuscular::PassoVetorial(std::int16_t* v, std::uint32_t canais) {
  static_assert(K::L[0] == 8 && K::L[1] == 7 && K::L[2] == 6 && K::L[3] == 5);
  static_assert(K::C[0] == 0 && K::C[1] == 524288 && K::C[2] == -262144 && K::C[3] == 0 &&
                K::C[4] == -524288 && K::C[5] == -524288 && K::C[6] == 0 && K::C[7] == -262144 &&
                K::C[8] == 524288 && K::C[9] == 0);
  static_assert(Tamanho == Posicoes);
  // Read through an opaque pointer, the constants stay memory operands.
  const Constantes* pk = &TabelaConstantes;
  asm("" : "+r"(pk));
  const Constantes& k = *pk;
  const int i = comum_;

  const V todos = _mm256_set1_epi32(static_cast<int>(canais));
  const Pares m{_mm256_cmpeq_epi32(_mm256_and_si256(todos, Le(k.bitsA.data())), Le(k.bitsA.data())),
                _mm256_cmpeq_epi32(_mm256_and_si256(todos, Le(k.bitsB.data())), Le(k.bitsB.data()))};

  const V entrada = Le(v);
  const V comDesvio = _mm256_xor_si256(entrada, Le(k.inverte.data()));
  Pares x{_mm256_unpacklo_epi16(comDesvio, _mm256_setzero_si256()),
          _mm256_unpackhi_epi16(comDesvio, _mm256_setzero_si256())};
  Grava(e_.aneis[0][i], m, x);

  Pares todas{_mm256_setzero_si256(), _mm256_setzero_si256()};
  Estagio<0>(k, x, todas, m, e_.aneis, e_.primeiro, i);
  Estagio<1>(k, x, todas, m, e_.aneis, e_.outros[0][0], i);
  Estagio<2>(k, x, todas, m, e_.aneis, e_.outros[1][0], i);
  Estagio<3>(k, x, todas, m, e_.aneis, e_.outros[2][0], i);

  const V ya = _mm256_and_si256(Fir(k, e_.aneis[Estagios][i]), Le(k.baixo.data()));
  const V yb = _mm256_and_si256(Fir(k, e_.aneis[Estagios][i] + 8), Le(k.baixo.data()));
  const V saida = _mm256_blendv_epi8(entrada, _mm256_packus_epi32(ya, yb), _mm256_packs_epi32(m.a, m.b));
  _mm256_store_si256(reinterpret_cast<V*>(v), saida);

  comum_ = (i + 1) & (Tamanho - 1);
  const V fora = _mm256_or_si256(_mm256_and_si256(todas.a, m.a), _mm256_and_si256(todas.b, m.b));
  if (!_mm256_testz_si256(fora, Le(k.alto.data()))) Desvia(canais, i);
}
