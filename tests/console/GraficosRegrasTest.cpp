/*
 * Checks the calculation rules behind the exam graphs by calling them directly with fixed numbers,
 * with no console window. The cases cover exercise power, axis settings per unit, trend scales and
 * pressure bars, caption positions and the gas panel texts. Many inputs sit on either side of a
 * threshold or at an empty or zero value, so a changed limit shows up as a failed case. The
 * expected texts use a decimal comma.
 */
#include <gtest/gtest.h>

#include "RegrasGraficos.h"

// On the bicycle a is already the power and b is ignored: 128 with b = 99 stays 128, and 128 / 80
// gives 1.6 per kg. A zero weight gives relative power 0 instead of a division; the treadmill's
// absolute power is then 0 too, while the bicycle keeps its 50.
TEST(RegrasGraficos, PotenciaDaEsteiraEDaBicicleta) {
  const struct {
    bool bicicleta;
    float a, b, peso;
    float potencia, relativa;
    const char *textoRelativo, *textoAbsoluto;
  } casos[] = {
      {false, 10, 0, 70, 270.06f, 3.858f, "3,86", "270,1"},
      {false, 5, 10, 80, 185.59f, 2.320f, "2,32", "185,6"},
      {false, 5, 10, 0, 0, 0, "0,00", "0,0"},
      {true, 128, 99, 80, 128, 1.6f, "1,60", "128,0"},
      {true, 50, 0, 0, 50, 0, "0,00", "50,0"},
  };
  for (const auto& c : casos) {
    const PotenciaExercicio p = CalculaPotenciaExercicio(c.bicicleta, c.a, c.b, c.peso);
    EXPECT_NEAR(p.Potencia, c.potencia, 0.005) << c.a << " " << c.b;
    EXPECT_NEAR(p.PotenciaRelativa, c.relativa, 0.001) << c.a << " " << c.b;
    // 1 selects the relative power with two decimals, 0 the absolute power with one.
    EXPECT_EQ(TextoPotencia(p, 1), c.textoRelativo);
    EXPECT_EQ(TextoPotencia(p, 0), c.textoAbsoluto);
  }
}

TEST(RegrasGraficos, EixosPorUnidade) {
  // From mm to mV the scale and origin shrink tenfold, so the labels need one more decimal.
  const EixoDeUnidade mm = EixoST(true), mv = EixoST(false);
  EXPECT_EQ(mm.Legenda, "STY (mm)");
  EXPECT_EQ(mm.Campo, "STMM");
  EXPECT_FLOAT_EQ(mm.Escala, 2);
  EXPECT_EQ(mm.Decimais, 1);
  EXPECT_FLOAT_EQ(mm.Origem, -5);
  EXPECT_EQ(mv.Legenda, "STY (mV)");
  EXPECT_EQ(mv.Campo, "STMV");
  EXPECT_FLOAT_EQ(mv.Escala, 0.2f);
  EXPECT_EQ(mv.Decimais, 2);
  EXPECT_FLOAT_EQ(mv.Origem, -0.5f);

  const EixoDeUnidade rel = EixoPotencia(1), abs = EixoPotencia(0);
  EXPECT_EQ(rel.Grupo, "Potência (W/kg)");
  EXPECT_EQ(rel.Legenda, "Pot Rel");
  EXPECT_EQ(rel.Campo, "POTENCIAREL");
  EXPECT_FLOAT_EQ(rel.Escala, 0.3f);
  EXPECT_EQ(rel.Decimais, 1);
  EXPECT_FALSE(rel.MudaOrigem);
  EXPECT_EQ(abs.Grupo, "Potência (W)");
  EXPECT_EQ(abs.Legenda, "Potência");
  EXPECT_EQ(abs.Campo, "POTENCIA");
  EXPECT_FLOAT_EQ(abs.Escala, 18);
  EXPECT_EQ(abs.Decimais, 0);

  // Index 0 is VO2 and index 1 is VCO2 in each array; true selects the values per kg.
  const EixoVO2 vo2 = EixoDoVO2(false), vo2Rel = EixoDoVO2(true);
  EXPECT_EQ(vo2.Grupos[0], "VO2 (l/min)");
  EXPECT_EQ(vo2.Grupos[1], "VCO2 (l/min)");
  EXPECT_EQ(vo2.Campos[0], "VO2");
  EXPECT_EQ(vo2.Legendas[1], "VCO2");
  EXPECT_FLOAT_EQ(vo2.Escala, 0.5f);
  EXPECT_EQ(vo2.Decimais, 1);
  EXPECT_EQ(vo2Rel.Grupos[0], "VO2 (ml/kg.min)");
  EXPECT_EQ(vo2Rel.Campos[1], "VCO2REL");
  EXPECT_EQ(vo2Rel.Legendas[0], "VO2 Rel");
  EXPECT_FLOAT_EQ(vo2Rel.Escala, 2);
  EXPECT_EQ(vo2Rel.Decimais, 0);
}

TEST(RegrasGraficos, EscalasEBarrasDasTendencias) {
  EXPECT_EQ(EscalaTendenciaPorPontos(11), 1);
  EXPECT_EQ(EscalaTendenciaPorPontos(12), 2);
  EXPECT_EQ(EscalaTendenciaPorContador(179), 1);
  // The cases fit 1 + n / 180 in whole numbers: 179 gives 1, 180 gives 2, 360 gives 3.
  EXPECT_EQ(EscalaTendenciaPorContador(180), 2);
  EXPECT_EQ(EscalaTendenciaPorContador(360), 3);
  const EixoTendenciaST mm = EixoTendenciaDoST(true);
  EXPECT_FLOAT_EQ(mm.Origem, -5);
  // Four steps span the axis from -5 to 5, so each step is 2.5.
  EXPECT_FLOAT_EQ(mm.Origem + 4 * mm.Escala, 5);
  EXPECT_FLOAT_EQ(mm.Fator, 10);
  EXPECT_EQ(mm.Titulo, "STY (mm)");
  EXPECT_FLOAT_EQ(EixoTendenciaDoST(false).Fator, 1);

  const struct {
    QVector<int> fases;
    // Index of the last reading before phase 30, or 0 when there is none: {10, 20, 20} gives 2,
    // {30, 30, 40} and the empty list give 0.
    int primeira;
  } barras[] = {{{10, 10, 30, 30}, 1}, {{10}, 0}, {{10, 20, 20}, 2}, {{30, 30, 40}, 0}, {{}, 0}, {{20, 30}, 0}};
  for (const auto& b : barras) EXPECT_EQ(PrimeiraBarraPressao(b.fases), b.primeira) << b.fases.size();

  EXPECT_EQ(TempoTendenciaPressao(10, 95, 600), 0);
  EXPECT_EQ(TempoTendenciaPressao(20, 95, 600), 0);
  EXPECT_EQ(TempoTendenciaPressao(30, 95, 600), 95);
  // Phases 10 and 20 sit at time 0 and phase 30 uses its own time; phase 40 adds the 600 to it,
  // 600 + 30 = 630.
  EXPECT_EQ(TempoTendenciaPressao(40, 30, 600), 630);
  EXPECT_FLOAT_EQ(XBarraPressao(59), 1.0f);
  // The results fit (t + 1) / 60, so time 0 still gives a bar above zero.
  EXPECT_FLOAT_EQ(XBarraPressao(0), 1.0f / 60);
}

TEST(RegrasGraficos, PosicoesDosRotulos) {
  // Wide: gap 2, spacing 7; narrow: gap 1, spacing 2.
  const PosicoesRotulos largo = CalculaPosicoesRotulos(10, 480, 40, 440, true, 12, {30, 20}, {25, 15});
  EXPECT_EQ(largo.X, 10 + 440 - 2 - 12);
  EXPECT_EQ(largo.Y, (QVector<int>{52, 52 + 30 + 7}));
  // Y2 is laid out backwards from the plot's right end: 10 + 440 - 2 = 448, less 25 is 423, less 7
  // and 15 is 401.
  EXPECT_EQ(largo.Y2, (QVector<int>{448 - 25, 448 - 25 - 7 - 15}));
  const PosicoesRotulos estreito = CalculaPosicoesRotulos(0, 180, 30, 150, false, 8, {10, 10}, {});
  EXPECT_EQ(estreito.X, 150 - 1 - 8);
  EXPECT_EQ(estreito.Y, (QVector<int>{31, 43}));
  EXPECT_TRUE(estreito.Y2.isEmpty());
  // A small graph whose plot (30 to 80) is too narrow for "FC" and "PAS/PAD": the captions spread
  // from the control's left to its right (100 wide), apart.
  const PosicoesRotulos apertado = CalculaPosicoesRotulos(200, 100, 30, 80, false, 8, {14}, {42});
  // The captions need 14 + 42 = 56 but the plot is only 50 wide, so the control's edges replace
  // the plot's.
  EXPECT_EQ(apertado.Y, (QVector<int>{201}));
  EXPECT_EQ(apertado.Y2, (QVector<int>{200 + 100 - 1 - 42}));
  EXPECT_LE(apertado.Y[0] + 14, apertado.Y2[0]);
}

TEST(RegrasGraficos, TextosDosPaineisDeGas) {
  // The third argument turns -1 into a blank; without it -1 is printed as a number.
  EXPECT_EQ(TextoGas(-1, 2, true), "");
  EXPECT_EQ(TextoGas(-1, 2), "-1,00");
  EXPECT_EQ(TextoGas(24.56f, 1), "24,6");
  // The time is a fraction of a day: 187 s / 86400 reads back as 03:07.
  EXPECT_EQ(TextoTempoAmostra((3 * 60 + 7) / 86400.0), "03:07");
  EXPECT_EQ(TextoTempoAmostra(0), "00:00");
}
