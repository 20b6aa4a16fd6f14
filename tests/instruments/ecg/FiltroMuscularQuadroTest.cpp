#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "TFiltroMuscular.h"

namespace {

// The muscle filter of one channel written straight from the algorithm: int64, indexes modulo 16.
class MuscularDeReferencia {
 public:
  std::int16_t Filtra(std::int16_t x, bool seiscentos) {
    static constexpr int L300[4] = {4, 4, 3, 1}, L600[4] = {8, 7, 6, 5};
    static constexpr std::int64_t C300[10] = {5947,    -46004, 140685, 350301, -713074,
                                              -713074, 350301, 140685, -46004, 5947};
    static constexpr std::int64_t C600[10] = {0, 524288, -262144, 0, -524288, -524288, 0, -262144, 524288, 0};
    const int* L = seiscentos ? L600 : L300;
    const std::int64_t* C = seiscentos ? C600 : C300;
    std::int64_t v = x;
    h_[0][i_] = x;
    for (int s = 0; s < 4; ++s) {
      const std::int64_t d = v - h_[s][(i_ - L[s] + 16) % 16];
      a_[s] += d * 65536 / L[s];
      v = a_[s] / 65536;
      h_[s + 1][i_] = static_cast<std::int16_t>(v);
      saiuDe16Bits_ = saiuDe16Bits_ || v != h_[s + 1][i_];
    }
    std::int64_t acc = v * C[0];
    for (int j = 1; j < 10; ++j) acc += h_[4][(i_ - j + 16) % 16] * C[j];
    i_ = (i_ + 1) % 16;
    return static_cast<std::int16_t>(-acc / 524288);
  }
  std::int64_t MaiorAcumulador() const {
    std::int64_t m = 0;
    for (std::int64_t a : a_) m = std::max(m, a < 0 ? -a : a);
    return m;
  }
  bool SaiuDe16Bits() const { return saiuDe16Bits_; }

 private:
  int i_ = 0;
  std::int64_t a_[4] = {};
  std::int16_t h_[5][16] = {};
  bool saiuDe16Bits_ = false;
};

constexpr int NCanais = TFiltroMuscular::NCanais;
constexpr std::uint32_t CanaisDoModulo =
    1u << 0 | 1u << 1 | 1u << 6 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12;

// Signal of one channel: full-scale square waves of random length, the extremes, random values, or quiet
// noise.
class Gerador {
 public:
  explicit Gerador(std::uint32_t semente) : g_(semente) {}
  std::int16_t Proximo() {
    if (resta_-- <= 0) {
      tipo_ = Entre(0, 3);
      resta_ = Entre(1, 400);
      periodo_ = Entre(1, 60);
    }
    ++t_;
    switch (tipo_) {
      case 0:
        return (t_ / periodo_) % 2 ? 32767 : -32768;
      case 1:
        return Entre(0, 1) ? 32767 : -32768;
      case 2:
        return static_cast<std::int16_t>(Entre(-32768, 32767));
      default:
        return static_cast<std::int16_t>(Entre(-300, 300));
    }
  }
  int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }

 private:
  std::mt19937 g_;
  int tipo_ = 0, resta_ = 0, periodo_ = 1, t_ = 0;
};

// The filter under test beside one reference per channel.
class Comparador {
 public:
  explicit Comparador(bool seiscentos) : seiscentos_(seiscentos) {
    if (seiscentos) filtro_.Inicia600();
  }
  void Troca() {
    seiscentos_ = !seiscentos_;
    if (seiscentos_)
      filtro_.Inicia600();
    else
      filtro_.Inicia300();
  }
  // One frame of the channels of the mask (x[c] for channel c); false after a failure.
  bool Quadro(const std::int16_t* x, std::uint32_t canais, const std::string& onde) {
    alignas(32) std::int16_t v[TFiltroMuscular::Pistas];
    std::int16_t esperado[TFiltroMuscular::Pistas];
    for (int c = 0; c < TFiltroMuscular::Pistas; ++c) {
      const bool presente = c < NCanais && (canais >> c & 1);
      v[c] = presente ? x[c] : static_cast<std::int16_t>(1000 + c);
      esperado[c] = presente ? ref_[static_cast<std::size_t>(c)].Filtra(v[c], seiscentos_) : v[c];
    }
    filtro_.FiltraQuadro(v, canais);
    for (int c = 0; c < TFiltroMuscular::Pistas; ++c)
      if (v[c] != esperado[c]) {
        ADD_FAILURE() << onde << ": canal " << c << ": " << v[c] << " em vez de " << esperado[c];
        return false;
      }
    Acompanha();
    return true;
  }
  // One value through Filtra, as a parser of single values does.
  bool Valor(int c, std::int16_t x, const std::string& onde) {
    std::int16_t y = 0;
    filtro_.Filtra(c, x, y);
    const std::int16_t esperado = ref_[static_cast<std::size_t>(c)].Filtra(x, seiscentos_);
    EXPECT_EQ(y, esperado) << onde << ": Filtra do canal " << c;
    Acompanha();
    return y == esperado;
  }
  bool SaiuDe16Bits() const { return saiuDe16Bits_; }
  std::int64_t MaiorAcumulador() const { return maiorAcumulador_; }
  // The reference is near the 64-bit limit (a set switch in mid-signal can make it grow without bound).
  bool Esgotado() const { return maiorAcumulador_ > std::int64_t{1} << 56; }

 private:
  void Acompanha() {
    for (const MuscularDeReferencia& m : ref_) {
      saiuDe16Bits_ = saiuDe16Bits_ || m.SaiuDe16Bits();
      maiorAcumulador_ = std::max(maiorAcumulador_, m.MaiorAcumulador());
    }
  }

  TFiltroMuscular filtro_;
  std::array<MuscularDeReferencia, NCanais> ref_;
  bool seiscentos_;
  bool saiuDe16Bits_ = false;
  std::int64_t maiorAcumulador_ = 0;
};

struct Cenario {
  const char* nome;
  bool seiscentos;         // set at the start
  int chanceTroca;         // per mille of frames that switch the coefficient set
  int chanceForaDoPadrao;  // per mille of frames that are not the module's nine channels
  int quadros;
};

struct Resultado {
  int quadros = 0;
  bool saiuDe16Bits = false;
  std::int64_t maiorAcumulador = 0;
};

Resultado Compara(const Cenario& k, std::uint32_t semente) {
  Comparador cmp(k.seiscentos);
  std::array<Gerador, NCanais> sinais = [&]<std::size_t... C>(std::index_sequence<C...>) {
    return std::array<Gerador, NCanais>{Gerador(semente * 31 + C)...};
  }
  (std::make_index_sequence<NCanais>());
  Gerador sorte(semente);
  std::array<int, NCanais> pausa{};  // frames a channel still stays out
  Resultado r;
  for (; r.quadros < k.quadros && !cmp.Esgotado(); ++r.quadros) {
    const std::string onde = std::string(k.nome) + ", quadro " + std::to_string(r.quadros);
    if (sorte.Entre(0, 999) < k.chanceTroca) cmp.Troca();
    std::uint32_t canais = CanaisDoModulo;
    std::int16_t x[NCanais];
    if (sorte.Entre(0, 999) < k.chanceForaDoPadrao) {
      const int c = sorte.Entre(0, NCanais - 1);
      switch (sorte.Entre(0, 3)) {
        case 0:
          canais = static_cast<std::uint32_t>(sorte.Entre(0, (1 << NCanais) - 1));
          break;
        case 1:
          pausa[static_cast<std::size_t>(c)] = sorte.Entre(1, 40);
          break;
        case 2:
          if (!cmp.Valor(c, sinais[static_cast<std::size_t>(c)].Proximo(), onde)) return r;
          break;
        default:  // a frame split in two because a channel came twice
          x[c] = sinais[static_cast<std::size_t>(c)].Proximo();
          if (!cmp.Quadro(x, 1u << c, onde + " (canal repetido)")) return r;
      }
    }
    for (int c = 0; c < NCanais; ++c) {
      if (int& p = pausa[static_cast<std::size_t>(c)]; p > 0) {
        --p;
        canais &= ~(1u << c);
      }
      if (canais >> c & 1) x[c] = sinais[static_cast<std::size_t>(c)].Proximo();
    }
    if (!cmp.Quadro(x, canais, onde)) return r;
  }
  r.saiuDe16Bits = cmp.SaiuDe16Bits();
  r.maiorAcumulador = cmp.MaiorAcumulador();
  return r;
}

}  // namespace

// Frames of the 600 set from the start (the module's nine channels, sometimes others, a channel paused and
// rejoining, single values, a channel twice) and of the 300 set, and switches between the sets in
// mid-signal, whose accumulators leave the 16-bit range and grow past 2^47.
TEST(FiltroMuscularQuadro, IgualAoFiltroDeCadaCanal) {
  const Cenario cenarios[] = {
      {"600 com os nove canais", true, 0, 20, 30000},
      {"600 com canais fora de fase", true, 0, 400, 8000},
      {"300", false, 0, 200, 8000},
      {"trocas de conjunto", true, 3, 200, 6000},
      {"trocas de conjunto com os nove canais", true, 3, 0, 6000},
  };
  for (const Cenario& k : cenarios) {
    int quadros = 0;
    bool saiu = false;
    std::int64_t maior = 0;
    for (std::uint32_t semente = 1; semente <= 4; ++semente) {
      const Resultado r = Compara(k, semente);
      if (::testing::Test::HasFailure()) return;
      quadros += r.quadros;
      saiu = saiu || r.saiuDe16Bits;
      maior = std::max(maior, r.maiorAcumulador);
    }
    SCOPED_TRACE(k.nome);
    EXPECT_GT(quadros, k.quadros);
    if (k.chanceTroca > 0) {
      EXPECT_TRUE(saiu);
      EXPECT_GT(maior, std::int64_t{1} << 48);
    }
  }
}

// A switch to the 600 set right after a full-scale step leaves the first sums far off: the stage values of
// every channel leave 16 bits in the middle of a vector frame, and the channels go on one at a time.
TEST(FiltroMuscularQuadro, TrocaDeConjuntoDepoisDeUmDegrau) {
  for (const std::int16_t nivel : {std::int16_t{32767}, std::int16_t{-32768}}) {
    Comparador cmp(false);
    std::int16_t x[NCanais];
    int k = 0;
    const auto quadros = [&](int n, std::int16_t valor) {
      std::fill(std::begin(x), std::end(x), valor);
      for (int i = 0; i < n && !cmp.Esgotado(); ++i, ++k)
        if (!cmp.Quadro(x, CanaisDoModulo, "quadro " + std::to_string(k))) return false;
      return true;
    };
    ASSERT_TRUE(quadros(100, static_cast<std::int16_t>(-1 - nivel)));
    ASSERT_TRUE(quadros(4, nivel));
    EXPECT_FALSE(cmp.SaiuDe16Bits());
    cmp.Troca();
    ASSERT_TRUE(quadros(3000, nivel));
    EXPECT_TRUE(cmp.SaiuDe16Bits());
    EXPECT_GT(cmp.MaiorAcumulador(), std::int64_t{1} << 48);
  }
}
