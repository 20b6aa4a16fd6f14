#include <gtest/gtest.h>

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

#include "EscalasGraficos.h"
#include "RegressaoVExVCO2.h"

namespace {

TEST(RegressaoVExVCO2Test, RetaExata) {
  std::vector<std::pair<float, float>> pontos;
  for (int registro = 10; registro <= 20; ++registro) {
    const float vco2 = 0.5f + 0.1f * static_cast<float>(registro);
    pontos.push_back({vco2, 30.0f * vco2 + 2.0f});
  }
  const RegressaoVExVCO2 reta = CalculaRegressaoVExVCO2(pontos);
  EXPECT_NEAR(reta.a, 30.0f, 1e-2);
  EXPECT_NEAR(reta.b, 2.0f, 2e-2);
  EXPECT_NEAR(reta.r, 1.0f, 1e-5);
  EXPECT_LE(reta.r, 1.0f);
}

TEST(RegressaoVExVCO2Test, DadosDegenerados) {
  const std::vector<std::vector<std::pair<float, float>>> casos = {
      {},                                     // no samples
      {{1.0f, 30.0f}},                        // one sample
      {{1.0f, 30.0f}, {1.0f, 35.0f}, {1.0f, 40.0f}},  // every VCO2 equal
  };
  for (const auto& pontos : casos) {
    const RegressaoVExVCO2 reta = CalculaRegressaoVExVCO2(pontos);
    EXPECT_EQ(reta.a, 0.0f);
    EXPECT_EQ(reta.b, 0.0f);
    EXPECT_EQ(reta.r, 0.0f);
  }
  // Every VE equal: a flat line with no correlation.
  const RegressaoVExVCO2 plana = CalculaRegressaoVExVCO2({{1.0f, 30.0f}, {2.0f, 30.0f}, {3.0f, 30.0f}});
  EXPECT_NEAR(plana.a, 0.0f, 1e-5);
  EXPECT_NEAR(plana.b, 30.0f, 1e-4);
  EXPECT_EQ(plana.r, 0.0f);
  EXPECT_FALSE(std::isnan(plana.r));
}

TEST(RegressaoVExVCO2Test, CorrelacaoLimitada) {
  // Large values whose float sums overshoot a perfect correlation.
  std::vector<std::pair<float, float>> pontos;
  for (int i = 0; i < 200; ++i) pontos.push_back({1000.0f + 0.37f * i, 3.0f * (1000.0f + 0.37f * i)});
  const RegressaoVExVCO2 reta = CalculaRegressaoVExVCO2(pontos);
  EXPECT_LE(reta.r, 1.0f);
  EXPECT_GE(reta.r, -1.0f);
  EXPECT_TRUE(std::isfinite(reta.a) && std::isfinite(reta.b));
}

TEST(RegressaoVExVCO2Test, ArrastoDosMarcadores) {
  const struct {
    int marcador, r, f, p3, p4, p8;
    bool aceito;
  } casos[] = {
      {MarcadorInicio, 12, 10, 10, 20, 30, true},
      {MarcadorInicio, 20, 10, 10, 20, 30, false},  // onto the end
      {MarcadorInicio, 25, 10, 10, 20, 30, false},  // past the end
      {MarcadorInicio, 10, 10, 10, 20, 30, false},  // same record
      {MarcadorFim, 30, 20, 10, 20, 30, true},      // onto the limit
      {MarcadorFim, 31, 20, 10, 20, 30, false},     // past the limit
      {MarcadorFim, 10, 20, 10, 20, 30, false},     // onto the start
      {MarcadorFim, 15, 12, 10, 12, 13, false},     // past the limit, not right after the start
      {MarcadorFim, 15, 11, 10, 11, 12, true},      // past the limit from the record after the start
      {MarcadorFim, 10, 11, 10, 11, 12, false},     // ... but not to the left
      {MarcadorLimite, 20, 30, 10, 20, 30, true},   // onto the end
      {MarcadorLimite, 19, 30, 10, 20, 30, false},  // left of the end
      {MarcadorLimite, 12, 11, 10, 11, 11, false},  // p8 - p4 = 0 and p4 - p3 = 1
      {MarcadorLimite, 13, 12, 10, 11, 12, true},   // p8 - p4 = 1 moving right
      {MarcadorLimite, 11, 12, 10, 11, 12, false},  // ... moving left
  };
  for (const auto& c : casos)
    EXPECT_EQ(MovimentoMarcadorAceito(c.marcador, c.r, c.f, c.p3, c.p4, c.p8), c.aceito)
        << c.marcador << " " << c.r << " " << c.f << " " << c.p3 << " " << c.p4 << " " << c.p8;
}

TEST(RegressaoVExVCO2Test, FimLogoAposInicioPodeSairDoLimiteParaADireita) {
  // End right after the start, limit on the end: the end may move right past the limit.
  EXPECT_TRUE(MovimentoMarcadorAceito(MarcadorFim, 14, 11, 10, 11, 11));
  EXPECT_FALSE(MovimentoMarcadorAceito(MarcadorFim, 10, 11, 10, 11, 11));
}

TEST(RegressaoVExVCO2Test, MarcadoresArmazenados) {
  EXPECT_TRUE(CarregaMarcadoresArmazenados(20, 40, 5, 9, 12));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(20, 40, 0, 9, 12));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(20, 40, 5, 9, 41));
  EXPECT_TRUE(CarregaMarcadoresArmazenados(20, 40, 5, 9, 40));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(20, 40, 9, 9, 12));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(20, 8, 5, 9, 7));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(30, 40, 5, 9, 12));
  EXPECT_FALSE(CarregaMarcadoresArmazenados(20, 0, 5, 9, 12));
}

TEST(EscalasGraficosTest, EscalaX) {
  EXPECT_EQ(EscalaXGraficos(0), 1);
  EXPECT_EQ(EscalaXGraficos(47 * 4), 4);
  EXPECT_EQ(EscalaXGraficos(48 * 4), 5);
}

TEST(EscalasGraficosTest, EixoY) {
  const EixoYGrafico fc = EixoYDaFaixa(160, 80);
  EXPECT_EQ(fc.origem, 80);
  EXPECT_EQ(fc.escala, 28);
  const EixoYGrafico igual = EixoYDaFaixa(80, 80);
  EXPECT_EQ(igual.origem, 80);
  EXPECT_EQ(igual.escala, 1);
  EXPECT_EQ(EixoYDaFaixa(82, 80).escala, 1);  // under 3/1.05 the truncation would give 0
}

TEST(EscalasGraficosTest, LinhaInicialPressao) {
  EXPECT_EQ(LinhaInicialPressao({}), -1);
  EXPECT_EQ(LinhaInicialPressao({40}), 0);
  EXPECT_EQ(LinhaInicialPressao({10, 20, 20, 20}), 2);  // no exercise row: the next-to-last
  EXPECT_EQ(LinhaInicialPressao({10, 20, 30, 30, 40}), 1);
  EXPECT_EQ(LinhaInicialPressao({30, 30, 40}), 0);
}

QByteArray Inteiros(std::initializer_list<qint32> valores) {
  QByteArray bytes;
  for (qint32 v : valores) {
    char b[4];
    qToLittleEndian(v, b);
    bytes.append(b, 4);
  }
  return bytes;
}
QByteArray Reais(std::initializer_list<float> valores) {
  QByteArray bytes;
  for (float v : valores) {
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    char b[4];
    qToLittleEndian(bits, b);
    bytes.append(b, 4);
  }
  return bytes;
}

TEST(EscalasGraficosTest, STRepeteQuandoASerieEhMaisCurta) {
  const auto pontos = PontosTendencia(Inteiros({80, 90, 100, 110}), Reais({-0.1f, 0.25f}));
  ASSERT_EQ(pontos.size(), 4u);
  EXPECT_EQ(pontos[0].fc, 80);
  EXPECT_EQ(pontos[3].fc, 110);
  EXPECT_FLOAT_EQ(pontos[0].st, -0.1f);
  EXPECT_FLOAT_EQ(pontos[1].st, 0.25f);
  EXPECT_FLOAT_EQ(pontos[2].st, 0.25f);
  EXPECT_FLOAT_EQ(pontos[3].st, 0.25f);
  EXPECT_TRUE(PontosTendencia({}, Reais({1.0f})).empty());
  EXPECT_EQ(PontosTendencia(Inteiros({70}) + "\x01\x02", {}).size(), 1u);  // a partial value is ignored
}

// A heart rate of 0 and a stored NaN ST were not measured: they stay so, and no ST is made up for a
// series that has none.
TEST(EscalasGraficosTest, ValoresNaoMedidosFicamNaoMedidos) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto pontos = PontosTendencia(Inteiros({90, 0, 0, 100}), Reais({0.1f, nan, nan, 0.2f}));
  ASSERT_EQ(pontos.size(), 4u);
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(std::isnan(pontos[i].fc)) << i;
    EXPECT_TRUE(std::isnan(pontos[i].st)) << i;
  }
  EXPECT_FLOAT_EQ(pontos[3].fc, 100);
  EXPECT_FLOAT_EQ(pontos[3].st, 0.2f);
  EXPECT_TRUE(std::isnan(PontosTendencia(Inteiros({90}), {})[0].st));
}

TEST(EscalasGraficosTest, FaixaSoDosValoresMedidos) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<float> valores;
    bool existe;
    int menor, maior;
  } casos[] = {
      {{}, false, 0, 0},
      {{nan, nan}, false, 0, 0},
      {{120, nan, 78, nan, 150}, true, 78, 150},
      {{nan, 9000}, true, 9000, 9000},
  };
  for (const auto& c : casos) {
    const std::optional<FaixaMedida> f = FaixaDosMedidos(c.valores);
    ASSERT_EQ(f.has_value(), c.existe) << c.valores.size();
    if (!f) continue;
    EXPECT_EQ(f->menor, c.menor);
    EXPECT_EQ(f->maior, c.maior);
  }
}

}  // namespace
