/*
 * Checks the measurement arithmetic with literal inputs: sample distances to milliseconds and
 * heart rate, cursor differences to text, leads to channels, the stretched beat, scale labels and
 * fiducial points. The tests call free functions and share no state, so they can run in any order.
 * Distances are in samples and mean a time only together with a sampling rate.
 */
#include <gtest/gtest.h>

#include "CalculosMedidas.h"

namespace {

TEST(CalculosMedidas, FCDeDoisIntervalosA600) {
  struct Caso {
    int distancia, fc;
  };
  // The distance spans two beats: 1200 samples at 600/s are 2000 ms, 1000 ms per beat, so 60. 299
  // samples give 240.8, rounded up to 241, and a zero distance gives 0 instead of a division by
  // zero.
  for (const Caso c : {Caso{1200, 60}, Caso{300, 240}, Caso{299, 241}, Caso{0, 0}}) {
    SCOPED_TRACE(c.distancia);
    EXPECT_EQ(FCDeDoisIntervalos(DeltaTempoMs(100, 100 + c.distancia, 600)), c.fc);
    EXPECT_EQ(FCDeDoisIntervalos(DeltaTempoMs(100 + c.distancia, 100, 600)), c.fc);
  }
  EXPECT_DOUBLE_EQ(DeltaTempoMs(0, 1200, 600), 2000.0);
}

TEST(CalculosMedidas, DiferencasEntreOsCursores) {
  EXPECT_EQ(TextoDeltaX(100, 700, 600), "Delta X:  1000 ms");
  EXPECT_EQ(TextoDeltaX(700, 100, 600), "Delta X:  1000 ms");
  // The time is cut, not rounded: 299 samples at 300/s are 996.67 ms.
  EXPECT_EQ(TextoDeltaX(0, 299, 300), "Delta X:  996 ms");
  EXPECT_EQ(TextoDeltaY(0, 384, 384, false), "Delta Y:  1,00 mV");
  EXPECT_EQ(TextoDeltaY(0, 384, 384, true), "Delta Y:  10,00 mm");
  // Unlike Delta X, Delta Y keeps the sign of second minus first.
  EXPECT_EQ(TextoDeltaY(384, 0, 384, false), "Delta Y:  -1,00 mV");
  EXPECT_EQ(TextoDeltaY(0, 100, 200, false), "Delta Y:  0,50 mV");
}

TEST(CalculosMedidas, DistanciaJYPorRegra) {
  struct Caso {
    int modo, taxa, fc, d;
  };
  // At FC 100 a beat is 360 samples: mode 0 takes a sixteenth (22.5, cut to 22) and mode 1 an
  // eighth. Mode 2 is a fixed 80 ms, so it alone ignores a zero rate.
  const Caso casos[] = {{0, 600, 100, 22}, {1, 600, 100, 45}, {2, 600, 100, 48}, {0, 600, 0, 0},
                        {1, 600, 0, 0},    {2, 600, 0, 48},   {2, 300, 0, 24}};
  for (const Caso& c : casos) EXPECT_EQ(DistanciaJY(c.modo, c.taxa, c.fc), c.d) << c.modo << " " << c.fc;
}

TEST(CalculosMedidas, CanalDaTerceiraDerivacaoDe3) {
  EXPECT_EQ(CanalDaDerivacao(3, 2), 6);
  EXPECT_EQ(CanalDaDerivacao(3, 1), 1);
  EXPECT_EQ(CanalDaDerivacao(12, 2), 2);
  EXPECT_EQ(CanalDaDerivacao(13, 12), 12);
  EXPECT_EQ(CanalDaDerivacao(13, 40), 12);
}

TEST(CalculosMedidas, MediaDeExibicaoNoMeio) {
  std::vector<int16_t> media(480);
  for (int i = 0; i < 480; ++i) media[i] = static_cast<int16_t>(i + 1);
  // The valid samples start at half their length: 100 of them fill 50 to 149, with the first
  // repeated before and the last after.
  const std::vector<int16_t> v = MediaDeExibicao(media.data(), 480, 100);
  ASSERT_EQ(v.size(), 960u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(v[i], 1);
  for (int i = 50; i < 150; ++i) EXPECT_EQ(v[i], i - 49);
  for (int i = 150; i < 960; ++i) EXPECT_EQ(v[i], 100);
  // Out of range lengths stay inside the beat.
  const std::vector<int16_t> plano = MediaDeExibicao(media.data(), 480, 0);
  EXPECT_TRUE(std::all_of(plano.begin(), plano.end(), [](int16_t a) { return a == 1; }));
  const std::vector<int16_t> longo = MediaDeExibicao(media.data(), 480, 5000);
  EXPECT_EQ(longo[240], 1);
  EXPECT_EQ(longo[240 + 479], 480);
  EXPECT_EQ(longo[959], 480);
}

TEST(CalculosMedidas, CamposNumerosEEscalas) {
  EXPECT_EQ(ProximoCampoMedida(0), 1);
  EXPECT_EQ(ProximoCampoMedida(1), 3);
  EXPECT_EQ(ProximoCampoMedida(2), 3);
  EXPECT_EQ(ProximoCampoMedida(3), 4);
  EXPECT_EQ(ProximoCampoMedida(4), 0);
  double v = 0;
  EXPECT_TRUE(LeNumeroMedida("1,25", v));
  EXPECT_DOUBLE_EQ(v, 1.25);
  EXPECT_TRUE(LeNumeroMedida("-0.5", v));
  EXPECT_DOUBLE_EQ(v, -0.5);
  EXPECT_FALSE(LeNumeroMedida("abc", v));
  EXPECT_EQ(RotulosAmplitude(2000, -2000, false),
            (QStringList{"2,00 -", "1,00 -", "0,00 -", "-1,00 -", "-2,00 -"}));
  EXPECT_EQ(RotulosAmplitude(2000, -2000, true).first(), "20,00 -");
  // The step is cut before it is multiplied: 7333.9 / 4 gives 1833, and 3 × 1833 is 5499. The last
  // label comes from the end itself, 7333 and not 7332.
  EXPECT_EQ(RotulosTempo(0, 7333.9, 5), (QStringList{"0", "1833", "3666", "5499", "7333"}));
  EXPECT_EQ(RotulosTempo(0, 801, 3), (QStringList{"0", "400", "801"}));
}

TEST(CalculosMedidas, PontosFiduciais) {
  // Defaults at 600/s: -34 and +36 samples.
  EXPECT_EQ(PosicaoISPPadrao(2), -34);
  EXPECT_EQ(PosicaoPTJPadrao(2), 36);
  EXPECT_EQ(TextoMsFiducial(-34, 600), "-56,67");
  EXPECT_EQ(TextoMsFiducial(36, 600), "60,00");
  EXPECT_EQ(TextoMsFiducial(-17, 300), "-56,67");
  EXPECT_EQ(TextoMsFiducial(48, 600), "80,00");
  EXPECT_EQ(TextoMsFiducial(22, 600), "36,67");
  // R peak: the first largest sample from n*10/25 - 10f over 20f samples.
  std::vector<int16_t> media(480, 0);
  media[185] = 90;
  media[190] = 100;
  media[195] = 100;
  media[250] = 500;  // outside the window
  // The window starts at 192 - 20 = 172 and covers 40 samples, so 250 is ignored although it is
  // larger.
  EXPECT_EQ(PicoRDaMedia(media.data(), 480, 2), 190);
  std::vector<int16_t> curta(5, 1);
  EXPECT_EQ(PicoRDaMedia(curta.data(), 5, 2), 0);
  // Nearest cursor; a tie keeps the earlier.
  const std::vector<std::pair<int, int>> centros = {{10, 10}, {20, 10}, {30, 10}, {40, 10}};
  EXPECT_EQ(CursorMaisProximo(centros, 15, 10), 0);
  EXPECT_EQ(CursorMaisProximo(centros, 16, 10), 1);
  EXPECT_EQ(CursorMaisProximo(centros, 100, 0), 3);
}

}  // namespace
