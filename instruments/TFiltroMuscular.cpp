#include "TFiltroMuscular.h"

#include <immintrin.h>

#include <algorithm>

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
  std::fill_n(&e_.altos[0][0], Estagios * Pistas, Desvio);
  std::fill_n(&e_.baixos[0][0], Estagios * Pistas, 0);
  std::fill_n(&e_.aneis[0][0][0], Aneis * Tamanho * Pistas, Desvio);
}

template <class Conjunto>
std::int16_t TFiltroMuscular::Passo(int c, int i, std::int16_t entrada) {
  const int p = Pista(c);
  const std::uint32_t bit = 1u << c;
  std::int64_t* a = inteiros_[p];
  if (seguros_ & bit)
    for (int s = 0; s < Estagios; ++s)
      a[s] = (std::int64_t{e_.altos[s][p]} - Desvio) * 65536 + e_.baixos[s][p];
  const auto anel = [&](int s, int j) -> std::int32_t& { return e_.aneis[s][j & (Tamanho - 1)][p]; };

  std::int64_t v = entrada;
  anel(0, i) = entrada + Desvio;
  bool cabe = true;
  for (int s = 0; s < Estagios; ++s) {
    const int l = Conjunto::L[s];
    const std::int64_t d = v - (anel(s, i - l) - Desvio);
    // A length dividing 65536 divides exactly.
    a[s] += 65536 % l == 0 ? d * (65536 / l) : d * 65536 / l;
    v = a[s] / 65536;
    const auto curto = static_cast<std::int16_t>(v);
    cabe = cabe && curto == v;
    anel(s + 1, i) = curto + Desvio;
  }
  std::int64_t acc = v * Conjunto::C[0];
  for (int j = 1; j < 10; ++j) acc += (anel(Estagios, i - j) - Desvio) * Conjunto::C[j];

  if (cabe) {
    seguros_ |= bit;
    for (int s = 0; s < Estagios; ++s) {
      e_.altos[s][p] = static_cast<std::int32_t>(a[s] >> 16) + Desvio;
      e_.baixos[s][p] = static_cast<std::int32_t>(a[s] & 0xFFFF);
    }
  } else {
    seguros_ &= ~bit;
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
}

void TFiltroMuscular::Gira(int c, int de, int para) {
  const int p = Pista(c);
  for (auto& anel : e_.aneis) {
    std::int32_t coluna[Tamanho];
    for (int k = 0; k < Tamanho; ++k) coluna[k] = anel[(de + k) & (Tamanho - 1)][p];
    for (int k = 0; k < Tamanho; ++k) anel[(para + k) & (Tamanho - 1)][p] = coluna[k];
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
      std::int32_t& h = e_.aneis[s][i][p];
      cabe = cabe && h == (h & 0xFFFF);
      h &= 0xFFFF;
    }
    if (cabe) return;
    seguros_ &= ~(1u << c);
    for (int s = 0; s < Estagios; ++s)
      inteiros_[p][s] = (std::int64_t{e_.altos[s][p]} - Desvio) * 65536 + e_.baixos[s][p];
  });
}

void TFiltroMuscular::FiltraQuadro(std::int16_t* v, std::uint32_t canais) {
  if (canais == 0) return;
  if (canais & ~juntos_) Junta(canais);
  const int i = comum_;
  std::uint32_t escalares = canais;
  if (conjunto600_ && avx2_) {
    const std::uint32_t vetor = canais & seguros_;
    if (vetor != 0 && !QuadroAvx2(v, vetor, i)) Desvia(vetor, i);
    escalares &= ~vetor;
  }
  ParaCada(escalares, [&](int c) {
    v[c] = conjunto600_ ? Passo<TConjuntoMuscular600>(c, i, v[c]) : Passo<TConjuntoMuscular300>(c, i, v[c]);
  });
  ParaCada(juntos_ & ~canais, [&](int c) { indices_[c] = static_cast<std::uint8_t>(i); });
  juntos_ = canais;
  comum_ = (i + 1) & (Tamanho - 1);
}

// The vector step of the 600 set over the lanes of the mask, all at index i.
//
// Per stage, with d = v - h[i - L] and 65536 = q * L + r:
// trunc(d * 65536 / L) = d * q + trunc(d * r / L), the second term divided in
// single precision, exact for |d * r| < 2^20. While the lane is safe
// |d| < 2^17, so every sum below stays in 32 bits. The new hi, lo are
// X = lo + d * q + trunc(d * r / L); hi += X >> 16; lo = X & 0xFFFF, and the
// stage value trunc(A / 65536) is hi, plus one when hi < 0 and lo != 0.
// The FIR of this set is 2^18 * (2 h1 - h2 - 2 h4 - 2 h5 - h7 + 2 h8).
// Returns false when a stage value of some lane left 16 bits: the rings then
// hold it unwrapped at index i and Desvia must follow.
namespace {

using V = __m256i;

struct Pares {
  V a, b;  // lanes of channels 0-3, 8-11 and of 4-7, 12-15
};

__attribute__((target("avx2"), always_inline)) inline V Le(const std::int32_t* p) {
  return _mm256_load_si256(reinterpret_cast<const V*>(p));
}

__attribute__((target("avx2"), always_inline)) inline void Grava(std::int32_t* p, const Pares& m,
                                                                 const Pares& x) {
  _mm256_maskstore_epi32(p, m.a, x.a);
  _mm256_maskstore_epi32(p + 8, m.b, x.b);
}

// A 16.16 stage of length L over one vector; returns the new stage value (offset).
template <int L>
__attribute__((target("avx2"), always_inline)) inline V Estagio(V v, const std::int32_t* antigo,
                                                                std::int32_t* alto, std::int32_t* baixo,
                                                                V mascara) {
  constexpr int q = 65536 / L, r = 65536 % L;
  static_assert(r == 0 || r == 1 || r == 2 || r == 4);
  const V d = _mm256_sub_epi32(v, Le(antigo));
  V x;
  if constexpr (r == 0) {
    static_assert((q & (q - 1)) == 0);
    x = _mm256_add_epi32(Le(baixo), _mm256_slli_epi32(d, __builtin_ctz(q)));
  } else {
    const V dr = r == 1 ? d : _mm256_slli_epi32(d, __builtin_ctz(r));
    const V t =
        _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(dr), _mm256_set1_ps(static_cast<float>(L))));
    x = _mm256_add_epi32(_mm256_add_epi32(Le(baixo), _mm256_mullo_epi32(d, _mm256_set1_epi32(q))), t);
  }
  const V hi = _mm256_add_epi32(Le(alto), _mm256_srai_epi32(x, 16));
  const V lo = _mm256_and_si256(x, _mm256_set1_epi32(0xFFFF));
  _mm256_maskstore_epi32(alto, mascara, hi);
  _mm256_maskstore_epi32(baixo, mascara, lo);
  const V negativo = _mm256_cmpgt_epi32(_mm256_set1_epi32(Desvio), hi);
  return _mm256_sub_epi32(hi, _mm256_sign_epi32(negativo, lo));
}

// One stage over both vectors: x in, the new stage values out (stored at novo
// and gathered into todas).
template <int L>
__attribute__((target("avx2"), always_inline)) inline void Estagios2(Pares& x, Pares& todas, const Pares& m,
                                                                     const std::int32_t* antigo,
                                                                     std::int32_t* alto, std::int32_t* baixo,
                                                                     std::int32_t* novo) {
  x.a = Estagio<L>(x.a, antigo, alto, baixo, m.a);
  x.b = Estagio<L>(x.b, antigo + 8, alto + 8, baixo + 8, m.b);
  Grava(novo, m, x);
  todas.a = _mm256_or_si256(todas.a, x.a);
  todas.b = _mm256_or_si256(todas.b, x.b);
}

// The ring value j steps before index i.
__attribute__((target("avx2"), always_inline)) inline V Anterior(
    const std::int32_t (*anel)[TFiltroMuscular::Pistas], int i, int j, int desloca) {
  return Le(anel[(i - j) & 15] + desloca);
}

// trunc(-(2 h1 - h2 - 2 h4 - 2 h5 - h7 + 2 h8) / 2) from offset ring values.
__attribute__((target("avx2"), always_inline)) inline V Fir(
    const std::int32_t (*anel)[TFiltroMuscular::Pistas], int i, int desloca) {
  const V h1 = Anterior(anel, i, 1, desloca), h2 = Anterior(anel, i, 2, desloca);
  const V h4 = Anterior(anel, i, 4, desloca), h5 = Anterior(anel, i, 5, desloca);
  const V h7 = Anterior(anel, i, 7, desloca), h8 = Anterior(anel, i, 8, desloca);
  const V pares = _mm256_sub_epi32(_mm256_add_epi32(h1, h8), _mm256_add_epi32(h4, h5));
  const V soma = _mm256_sub_epi32(_mm256_slli_epi32(pares, 1), _mm256_add_epi32(h2, h7));
  // The offsets take 2 * 32768 from soma.
  const V y = _mm256_sub_epi32(_mm256_set1_epi32(-2 * Desvio), soma);
  return _mm256_srai_epi32(_mm256_add_epi32(y, _mm256_srli_epi32(y, 31)), 1);
}

}  // namespace

bool TFiltroMuscular::QuadroAvx2(std::int16_t* v, std::uint32_t canais, int i) {
  using K = TConjuntoMuscular600;
  static_assert(K::L[0] == 8 && K::L[1] == 7 && K::L[2] == 6 && K::L[3] == 5);
  static_assert(K::C[0] == 0 && K::C[1] == 524288 && K::C[2] == -262144 && K::C[3] == 0 &&
                K::C[4] == -524288 && K::C[5] == -524288 && K::C[6] == 0 && K::C[7] == -262144 &&
                K::C[8] == 524288 && K::C[9] == 0);

  const V bitsA = _mm256_setr_epi32(1 << 0, 1 << 1, 1 << 2, 1 << 3, 1 << 8, 1 << 9, 1 << 10, 1 << 11);
  const V bitsB = _mm256_setr_epi32(1 << 4, 1 << 5, 1 << 6, 1 << 7, 1 << 12, 1 << 13, 1 << 14, 1 << 15);
  const V todos = _mm256_set1_epi32(static_cast<int>(canais));
  const Pares m{_mm256_cmpeq_epi32(_mm256_and_si256(todos, bitsA), bitsA),
                _mm256_cmpeq_epi32(_mm256_and_si256(todos, bitsB), bitsB)};

  const V entrada = _mm256_load_si256(reinterpret_cast<const V*>(v));
  const V comDesvio = _mm256_xor_si256(entrada, _mm256_set1_epi16(static_cast<short>(0x8000)));
  Pares x{_mm256_unpacklo_epi16(comDesvio, _mm256_setzero_si256()),
          _mm256_unpackhi_epi16(comDesvio, _mm256_setzero_si256())};
  Grava(e_.aneis[0][i], m, x);

  Pares todas = x;
  const auto antigo = [&](int s, int l) { return e_.aneis[s][(i - l) & (Tamanho - 1)]; };
  Estagios2<K::L[0]>(x, todas, m, antigo(0, K::L[0]), e_.altos[0], e_.baixos[0], e_.aneis[1][i]);
  Estagios2<K::L[1]>(x, todas, m, antigo(1, K::L[1]), e_.altos[1], e_.baixos[1], e_.aneis[2][i]);
  Estagios2<K::L[2]>(x, todas, m, antigo(2, K::L[2]), e_.altos[2], e_.baixos[2], e_.aneis[3][i]);
  Estagios2<K::L[3]>(x, todas, m, antigo(3, K::L[3]), e_.altos[3], e_.baixos[3], e_.aneis[4][i]);

  const V mascara16 = _mm256_set1_epi32(0xFFFF);
  const V ya = _mm256_and_si256(Fir(e_.aneis[Estagios], i, 0), mascara16);
  const V yb = _mm256_and_si256(Fir(e_.aneis[Estagios], i, 8), mascara16);
  const V saida = _mm256_blendv_epi8(entrada, _mm256_packus_epi32(ya, yb), _mm256_packs_epi32(m.a, m.b));
  _mm256_store_si256(reinterpret_cast<V*>(v), saida);

  const V fora = _mm256_or_si256(_mm256_and_si256(todas.a, m.a), _mm256_and_si256(todas.b, m.b));
  return _mm256_testz_si256(fora, _mm256_set1_epi32(static_cast<int>(0xFFFF0000u)));
}
