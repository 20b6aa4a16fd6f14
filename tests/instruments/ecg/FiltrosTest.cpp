/*
 * Checks the mains filters and the muscle filter one value at a time on channel 0. Stored vectors
 * cover the outputs for impulse, step and sine inputs, and the other tests pin single properties:
 * tap positions, delay, restart and settled level. The filters remember earlier samples, so each
 * case starts with new objects and feeds its samples in order from k = 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TFiltro50Hz.h"
#include "TFiltro50Hz600Hz.h"
#include "TFiltro60Hz.h"
#include "TFiltro60Hz600Hz.h"
#include "TFiltroMuscular.h"
#include "VetoresFiltros.h"

namespace {

std::unique_ptr<TFiltroPente> CriaFiltroRede(const std::string& nome) {
  if (nome == "TFiltro50Hz") return std::make_unique<TFiltro50Hz>();
  if (nome == "TFiltro60Hz") return std::make_unique<TFiltro60Hz>();
  if (nome == "TFiltro50Hz600Hz") return std::make_unique<TFiltro50Hz600Hz>();
  // Any name not matched above ends up here, so a new filter needs its own line.
  return std::make_unique<TFiltro60Hz600Hz>();
}

std::int16_t Entrada(const std::string& tipo, int taxa, int k) {
  if (tipo == "impulso") return k == 0 ? 1000 : 0;
  if (tipo == "degrau") return 1000;
  // Any other type becomes a 60 Hz sine. At 300 samples per second, seno50 gives 1000 * sin(60
  // degrees) = 866 for k = 1.
  const double f = tipo == "seno10" ? 10 : tipo == "seno50" ? 50 : 60;
  return static_cast<std::int16_t>(std::nearbyint(1000 * std::sin(2 * M_PI * f * k / taxa)));
}

}  // namespace

// Every filter against the outputs of the independent reference script.
TEST(Filtros, ConferemComOsVetoresDeReferencia) {
  for (const VetorFiltro& v : VetoresFiltros) {
    SCOPED_TRACE(std::string(v.filtro) + " " + v.entrada + " " + std::to_string(v.taxa));
    std::unique_ptr<TFiltroPente> rede;
    TFiltroMuscular muscular;
    const bool ehMuscular = std::string(v.filtro) == "TFiltroMuscular";
    if (ehMuscular && v.taxa == 600) muscular.Inicia600();
    if (!ehMuscular) rede = CriaFiltroRede(v.filtro);
    std::int64_t soma = 0, quadrados = 0;
    for (int k = 0; k < v.amostras; ++k) {
      std::int16_t x = Entrada(v.entrada, v.taxa, k), atrasado = 0;
      if (ehMuscular) {
        muscular.Filtra(0, x, x);
      } else {
        rede->Filtra(0, x, atrasado);
      }
      const int y = v.saida == 1 ? atrasado : x;
      // Only one output in 23 is stored, so the two sums cover the samples between; the squares
      // also catch errors of opposite sign that cancel in soma.
      soma += y;
      quadrados += static_cast<std::int64_t>(y) * y;
      if (k % 23 == 0) {
        ASSERT_EQ(y, v.cada23[static_cast<std::size_t>(k / 23)]) << "amostra " << k;
      }
    }
    EXPECT_EQ(soma, v.soma);
    EXPECT_EQ(quadrados, v.somaQuadrados);
  }
}

TEST(Filtros, ImpulsoReproduzOsTapsNasPosicoesDosPeriodos) {
  // An impulse of 2^10 shows each tap, scaled by 2^10 / 2^20, at its offset.
  const auto escala = [](std::int32_t tap) {
    // Shift and division stay separate to round negative taps as the filter does: a tap of -1
    // gives -1024, then -1, then 0.
    return static_cast<int>((std::int64_t{tap} * 1024 >> 16) / 16);
  };
  struct Caso {
    std::unique_ptr<TFiltroPente> filtro;
    int periodo, k0;
    const std::int32_t* taps;
  };
  Caso casos[] = {{std::make_unique<TFiltro50Hz>(), 6, 1, TapsT50},
                  {std::make_unique<TFiltro60Hz>(), 5, 0, TapsT60},
                  {std::make_unique<TFiltro50Hz600Hz>(), 12, 1, TapsT50},
                  {std::make_unique<TFiltro60Hz600Hz>(), 10, 0, TapsT60}};
  for (Caso& c : casos) {
    const int centro = c.filtro->Atraso();
    std::vector<int> saida;
    for (int k = 0; k <= 2 * centro; ++k) {
      std::int16_t x = k == 0 ? 1024 : 0, atrasado;
      c.filtro->Filtra(0, x, atrasado);
      saida.push_back(x);
    }
    // The impulse sits at offset (2*centro - k) from the oldest index at call k.
    EXPECT_EQ(saida[static_cast<std::size_t>(centro)], escala(c.taps[25 - c.k0]));
    for (int k = c.k0; k <= 24; ++k) {
      const int a = c.periodo * k;
      // Each pair tap shows up twice, mirrored about the centre: with centro 150, periodo 6 and k
      // = 24, at calls 156 and 144.
      EXPECT_EQ(saida[static_cast<std::size_t>(2 * centro - a)], escala(c.taps[k - c.k0]));
      EXPECT_EQ(saida[static_cast<std::size_t>(a)], escala(c.taps[k - c.k0]));
    }
  }
}

TEST(Filtros, AtrasoDoSinalNaoFiltradoDoFiltro50Hz) {
  TFiltro50Hz f;
  for (int k = 0; k < 400; ++k) {
    std::int16_t x = static_cast<std::int16_t>(k + 1), atrasado;
    f.Filtra(0, x, atrasado);
    // The input starts at 1, so the first sample, due at k = 151, can be told from the zeros of
    // the empty ring.
    EXPECT_EQ(atrasado, k >= 151 ? k + 1 - 151 : 0) << k;
  }
}

TEST(Filtros, ReiniciaVoltaAoAnelZerado) {
  TFiltro60Hz600Hz f, novo;
  // 700 calls go past the 512 positions of this filter's ring, so the restart has a full ring to
  // clear.
  for (int k = 0; k < 700; ++k) {
    std::int16_t x = static_cast<std::int16_t>(k * 7), a;
    f.Filtra(0, x, a);
  }
  f.Reinicia();
  for (int k = 0; k < 600; ++k) {
    std::int16_t x1 = static_cast<std::int16_t>(k * 3), x2 = x1, a1, a2;
    f.Filtra(0, x1, a1);
    novo.Filtra(0, x2, a2);
    ASSERT_EQ(x1, x2);
    ASSERT_EQ(a1, a2);
  }
}

TEST(Filtros, MuscularAssentaEm999E997) {
  // The loss comes from truncating d * 65536 / L in each averaging stage. At 300 the lengths 4, 4
  // and 1 divide exactly and 3 costs one unit: 999. At 600 the length 8 is exact, while 7, 6 and 5
  // cost one each: 997.
  for (auto [taxa, esperado] : {std::pair{300, 999}, std::pair{600, 997}}) {
    TFiltroMuscular f;
    if (taxa == 600) f.Inicia600();
    std::int16_t y = 0;
    for (int k = 0; k < 200; ++k) f.Filtra(0, 1000, y);
    EXPECT_EQ(y, esperado) << taxa;
  }
}
