/*
 * Checks how TSinalEletro averages heart beats and measures the ST segment on them. Some tests
 * call its static functions with hand-made beats and rates, so the expected numbers can be worked
 * out on paper. Others feed samples through Alimenta, count the notifications in a ColetorEventos
 * and copy the averages out with PegaMedias, or set the fiducial points and read them back.
 * Positions and windows are counted in samples, so they depend on the sampling rate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ApoioEletro.h"

// Rate 0 gives the whole buffer, 240 * f. Scaling comes before truncation: 60 bpm gives 221 for f
// = 1 but 443, not 442, for f = 2.
TEST(Medias, JanelaPelaFrequencia) {
  struct Caso {
    int f, fc, esperado;
  } casos[] = {{1, 60, 221}, {1, 120, 177}, {1, 240, 89}, {1, 0, 240}, {2, 60, 443}, {2, 0, 480}};
  for (const Caso& c : casos) EXPECT_EQ(TSinalEletro::JanelaMedia(c.f, c.fc, 240 * c.f), c.esperado) << c.fc;
}

// At 600 Hz and 75 bpm a beat lasts 480 samples: mode 0 gives 1/16 of it (30), mode 1 gives 1/8
// (60). Without a rate both fall back to the 48 samples (80 ms) of mode 2. Mode 3 returns the last
// argument.
TEST(Medias, DistanciaJYPorModo) {
  struct Caso {
    int modo, fc, esperado;
  } casos[] = {{0, 75, 30}, {1, 75, 60}, {2, 75, 48}, {0, 0, 48}, {1, 0, 48}, {3, 75, 17}};
  for (const Caso& c : casos)
    EXPECT_EQ(TSinalEletro::DistanciaJYPorModo(c.modo, c.fc, 600, 2, 17), c.esperado);
}

TEST(Medias, MedidasSTDoBatimento) {
  std::vector<std::int16_t> b(480, 0);
  const int L = 443, c0 = L * 10 / 25;  // 177
  b[c0 + 3] = 384;                      // R peak, 1 mV
  b[c0 + 3 - 34] = 10;                  // isoelectric point
  b[c0 + 3 + 36] = 48;                  // J
  b[c0 + 3 + 36 + 48] = 86;             // Y: 38 above J
  for (auto [ganho, escala] : {std::pair{10, 1.0f}, std::pair{5, 2.0f}, std::pair{20, 0.5f}}) {
    const TMedidaST m = TSinalEletro::MedeST(b.data(), L, 2, -34, 36, 48, 384, 600, ganho);
    EXPECT_EQ(m.PicoR, c0 + 3);
    // Amplitude and levels are relative to the isoelectric point, 10: 384 - 10, 48 - 10 and 86 -
    // 10 counts.
    EXPECT_FLOAT_EQ(m.AmplR, escala * 374 / 384.0f);
    EXPECT_FLOAT_EQ(m.NivelPTJ, escala * 38 / 384.0f);
    EXPECT_FLOAT_EQ(m.NivelST, escala * 76 / 384.0f);
    // J to Y rises 38 / 384 mV in 48 / 600 s, which is 1.237 mV/s.
    EXPECT_NEAR(m.InclST, escala * 1.237f, 0.0005f);
  }
}

TEST(Medias, FiduciaisForaDoBatimentoFicamDentro) {
  std::vector<std::int16_t> b(240, 0);
  b[0] = 50;
  b[99] = 70;
  // A J-Y distance of 0 leaves no time to divide the slope by, yet the result must be finite.
  for (auto [isp, ptj, djy] : {std::tuple{-5000, 5000, 5000}, std::tuple{0, 0, 0}, std::tuple{-1, 90, -7}}) {
    const TMedidaST m = TSinalEletro::MedeST(b.data(), 100, 1, isp, ptj, djy, 200, 300, 10);
    EXPECT_TRUE(std::isfinite(m.InclST));
    EXPECT_GE(m.PicoR, 0);
    EXPECT_LT(m.PicoR, 100);
  }
  // The isoelectric point is held at sample 0 (50) and Y at sample 99 (70), the last of the beat,
  // not of the vector.
  const TMedidaST m = TSinalEletro::MedeST(b.data(), 100, 1, -5000, 5000, 5000, 200, 300, 10);
  EXPECT_FLOAT_EQ(m.NivelST, (70 - 50) / 200.0f);
}

TEST(Medias, PicoRForaDosCanaisLevantaExcecao) {
  TSinalEletro s(ConfigEletro(600), 200);
  EXPECT_EQ(s.GetPicoR(12), 0);
  try {
    s.GetPicoR(13);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(),
                 "Não é possível pegar o valor do Pico R para o canal '13' quando só se tem '13' canais.");
  }
}

// 16 regular beats make the first averages (initial window M), the next 16 take the window of the heart rate.
// Broad R waves of 16 mV (about 13 mV after the filters) sum beyond 16 bits and still average right.
TEST(Medias, BlocosDe16BatimentosComSomasDe32Bits) {
  TSinalEletro s(ConfigEletro(300), 200);
  ColetorEventos janela;
  s.SetJanelaNotificada(&janela);
  const auto onda = [](int c, long long k) {
    const long long u = (k + 150) % 300 - 150;
    return c == 6 ? 0 : static_cast<int>(3200 * std::exp(-0.5 * u * u / 196.0));
  };
  Alimenta(s, 300LL * 30, onda);
  EXPECT_EQ(janela.Conta(EventoMedias), 1);
  EXPECT_EQ(janela.Conta(EventoST), 1);
  TMediasEletro m;
  ASSERT_TRUE(s.PegaMedias(m));
  EXPECT_EQ(m.ComprimentoMedias, 240);
  Alimenta(s, 300LL * 16, [&](int c, long long k) { return onda(c, k + 300 * 30); });
  EXPECT_EQ(janela.Conta(EventoMedias), 2);
  ASSERT_TRUE(s.PegaMedias(m));
  EXPECT_EQ(m.ComprimentoMedias, 221);
  for (int c = 0; c < 13; ++c) {
    const std::int16_t* b = m.Medias.data() + c * 240;
    EXPECT_EQ(b[221], 10000) << c;
    EXPECT_EQ(b[239], 10000) << c;
  }
  EXPECT_GE(m.PicoR[1], 221 * 10 / 25);
  EXPECT_LE(m.PicoR[1], 221 * 10 / 25 + 10);
  EXPECT_NEAR(m.Medias[240 + static_cast<std::size_t>(m.PicoR[1])], 2577, 150);
  EXPECT_GT(m.AmplR[1], 5.0f);
  EXPECT_EQ(m.Medias[6 * 240 + 50], 0);
}

TEST(Medias, ReinicioPedidoVoltaAosFiduciaisPadrao) {
  TSinalEletro s(ConfigEletro(600), 200);
  s.SetFiduciais({0, -3, 7, 9});
  s.PedeReinicioMedias();
  Alimenta(s, 1, [](int, long long) { return 0; });
  EXPECT_EQ(s.GetModoJY(), 2);
  EXPECT_EQ(s.GetPosicaoISP(), -34);
  EXPECT_EQ(s.GetPosicaoPTJ(), 36);
  EXPECT_EQ(s.GetDistanciaJY(), 48);
}

TEST(Medias, FiduciaisSaoUmConjunto) {
  TSinalEletro s(ConfigEletro(600), 200);
  s.SetFiduciais({3, -120, 140, 300});
  const TFiduciais f = s.GetFiduciais();
  EXPECT_EQ(f.ModoJY, 3);
  EXPECT_EQ(f.PosicaoISP, -120);
  EXPECT_EQ(f.PosicaoPTJ, 140);
  EXPECT_EQ(f.DistanciaJY, 300);
  s.SetModoJY(1);
  EXPECT_EQ(s.GetModoJY(), 1);
  EXPECT_EQ(s.GetPosicaoISP(), -120);
  EXPECT_EQ(s.GetDistanciaJY(), 300);
}
