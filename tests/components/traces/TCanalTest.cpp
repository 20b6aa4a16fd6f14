#include <gtest/gtest.h>

#include <vector>

#include "TCanal.h"
#include "TracosComuns.h"

namespace {

// 600 samples/s, 40 px/cm, 200 units per mV: 6 samples per pixel at 25 mm/s, 5 units per pixel.
TEscalasTracado Escalas(float pxPorCm = 40) { return {600, pxPorCm, 5, 2047}; }

std::vector<std::int16_t> Dizima(const std::vector<std::int16_t>& a, float spp, int max) {
  std::vector<std::int16_t> c(static_cast<std::size_t>(std::max(max, 1)));
  c.resize(static_cast<std::size_t>(DizimaTracado(a, spp, max, c.data())));
  return c;
}

}  // namespace

TEST(DizimaTracado, ColumnCountsAndPeakPick) {
  std::vector<std::int16_t> longo(6000, 1);
  longo[2999] = 40;   // last sample of column 499 at 6 per pixel
  longo[5999] = -70;  // last sample of the block
  std::vector<std::int16_t> dez = {1, 2, 3, 4, 5, 6, 7, 8, 9, -10};
  struct Caso {
    const char* nome;
    std::vector<std::int16_t> amostras;
    float spp;
    int max;
    int pontos;
    int coluna;
    std::int16_t valor;
  };
  const Caso casos[] = {
      {"6 spp fills 500 columns with the first 3000", longo, 6, 500, 500, 499, 40},
      {"12 spp covers the whole block", longo, 12, 500, 500, 499, -70},
      {"earliest of equal magnitude wins", {5, -9, 9}, 3, 10, 1, 0, -9},
      {"tail goes to the last column", dez, 3, 10, 3, 2, -10},
      {"block shorter than a column", {1, 2}, 3, 10, 0, -1, 0},
      {"empty block", {}, 3, 10, 0, -1, 0},
      {"zero samples per pixel", dez, 0, 10, 0, -1, 0},
      {"negative samples per pixel", dez, -2, 10, 0, -1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = Dizima(c.amostras, c.spp, c.max);
    ASSERT_EQ(static_cast<int>(r.size()), c.pontos);
    if (c.coluna >= 0) {
      EXPECT_EQ(r[static_cast<std::size_t>(c.coluna)], c.valor);
    }
  }
}

TEST(DizimaTracado, FractionalScaleNeverReadsPastTheBlock) {
  for (int k = 1; k <= 24; ++k) {
    SCOPED_TRACE(k);
    const int total = 2200 * k;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(total) + 64, 30000);
    for (int i = 0; i < total; ++i) buffer[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 7);
    std::vector<std::int16_t> colunas(static_cast<std::size_t>(total));
    const int n =
        DizimaTracado({buffer.data(), static_cast<std::size_t>(total)}, 6.375f, total, colunas.data());
    EXPECT_EQ(n, static_cast<int>(total / 6.375f));
    for (int j = 0; j < n; ++j) ASSERT_LT(colunas[static_cast<std::size_t>(j)], 7) << j;
  }
}

TEST(TCanal, CalibrationPulseIs40PixelsHighAnd20Wide) {
  TPanel p;
  PreparaPainel(p, 300, 200);
  TCanal canal({0, 0, 300, 200}, 150, Escalas());
  std::vector<std::int16_t> pulso(240, 0);
  for (int i = 60; i < 180; ++i) pulso[static_cast<std::size_t>(i)] = 200;  // 1 mV for 200 ms
  canal.Desenha(&p, pulso.data(), 240, true, false, 0, 0, false);
  ASSERT_EQ(canal.NumPontos(), 40);
  EXPECT_EQ(ColunasCom(p, 110, clWhite).size(), 20u);
  EXPECT_EQ(ColunasCom(p, 110, clWhite).front(), 10);
  EXPECT_TRUE(ColunasCom(p, 109, clWhite).empty());
  EXPECT_EQ(CorEm(p, 5, 150), clWhite);
}

TEST(TCanal, TenSecondsAt25MillimetresIs945PixelsOnCalibratedScreen) {
  TPanel p;
  PreparaPainel(p, 1200, 100);
  TCanal canal({0, 0, 1200, 100}, 50, Escalas(37.8f));
  std::vector<std::int16_t> dez(6000, 0);
  canal.Desenha(&p, dez.data(), 6000, true, false, 0, 0, false);
  EXPECT_NEAR(canal.NumPontos(), 945, 1);
  const auto colunas = ColunasCom(p, 50, clWhite);
  ASSERT_FALSE(colunas.empty());
  EXPECT_NEAR(colunas.back() - colunas.front() + 1, 945, 1);
}

TEST(TCanal, ShortBlockIsCentredAndHeightsClamped) {
  TPanel p;
  PreparaPainel(p, 600, 200);
  TCanal canal({50, 20, 550, 120}, 70, Escalas());
  std::vector<std::int16_t> a(600, 0);
  a[0] = 2000;   // far above the top
  a[6] = -2000;  // far below the bottom
  canal.Desenha(&p, a.data(), 600, false, false, 0, 0, false);
  ASSERT_EQ(canal.NumPontos(), 100);
  EXPECT_EQ(canal.PrimeiraColuna(), 250);
  EXPECT_EQ(canal.Ponto(0), QPoint(250, 20));
  EXPECT_EQ(canal.Ponto(1), QPoint(251, 120));
  EXPECT_EQ(canal.Ponto(2), QPoint(252, 70));
}

TEST(TCanal, HighlightRuns) {
  struct Caso {
    const char* nome;
    int inicio, tamanho;
    int colunaDestaque;  // -1: nothing highlighted
    int colunaNormal;
  };
  const Caso casos[] = {
      {"less than two columns from 0", 0, 11, -1, 1},
      {"starting in the last column", 594, 600, -1, 98},
      {"from 0 over 30 columns", 0, 180, 10, 40},
      {"from column 40 to the end", 240, 60, 80, 20},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TPanel p;
    PreparaPainel(p, 200, 100);
    TCanal canal({0, 0, 200, 100}, 50, Escalas());
    std::vector<std::int16_t> a(600, 0);
    canal.Desenha(&p, a.data(), 600, true, true, c.inicio, c.tamanho, false);
    if (c.colunaDestaque >= 0)
      EXPECT_EQ(CorEm(p, c.colunaDestaque, 50), clYellow);
    else
      EXPECT_EQ(PixelsCom(p, clYellow), 0);
    EXPECT_EQ(CorEm(p, c.colunaNormal, 50), clWhite);
  }
}

TEST(TCanal, EraseRecolourAndShowAgain) {
  TPanel p;
  PreparaPainel(p, 200, 100);
  TCanal canal({0, 0, 200, 100}, 50, Escalas());
  std::vector<std::int16_t> a(600, 0);
  canal.Desenha(&p, a.data(), 600, true, false, 0, 0, false);
  canal.Apaga(&p);
  EXPECT_EQ(PixelsCom(p, clWhite), 0);
  canal.Apaga(&p);
  canal.AlteraCor(clRed);
  EXPECT_EQ(PixelsCom(p, clRed), 0);
  canal.Reexibe(&p);
  EXPECT_EQ(CorEm(p, 30, 50), clRed);

  canal.Apaga(&p);
  canal.Desenha(&p, a.data(), 600, true, false, 0, 0, true);
  EXPECT_EQ(CorEm(p, 30, 50), clRed);
}

TEST(TCanal, EraseFirstRemovesThePreviousTraceOnly) {
  TPanel p;
  PreparaPainel(p, 200, 100);
  p.Canvas()->SetPixel(150, 10, clLime);
  TCanal canal({0, 0, 200, 100}, 50, Escalas());
  std::vector<std::int16_t> alto(600, 100), zero(600, 0);
  canal.Desenha(&p, alto.data(), 600, true, false, 0, 0, false);
  canal.Desenha(&p, zero.data(), 600, true, false, 0, 0, true);
  EXPECT_TRUE(ColunasCom(p, 30, clWhite).empty());
  EXPECT_EQ(CorEm(p, 30, 50), clWhite);
  EXPECT_EQ(CorEm(p, 150, 10), clLime);
}

TEST(TCanal, ScalesAndDegenerateAreas) {
  TCanal canal({10, 0, 10, 50}, 25, Escalas());
  EXPECT_EQ(canal.PegaLargura(), 1);
  EXPECT_EQ(canal.PegaArea().Right, 11);
  EXPECT_FLOAT_EQ(canal.AmostrasPorPixel, 6);
  canal.AlteraVelocidade(12);
  EXPECT_FLOAT_EQ(canal.AmostrasPorPixel, 12);
  canal.AlteraEscalas({300, 40, 5, 2047});
  EXPECT_FLOAT_EQ(canal.AmostrasPorPixel, 6);
  canal.AlteraVelocidade(50);
  EXPECT_FLOAT_EQ(canal.AmostrasPorPixel, 1.5f);
  EXPECT_FLOAT_EQ(canal.UnidadesPorPixel(), 5);
  canal.AlteraGanho(2);
  EXPECT_FLOAT_EQ(canal.UnidadesPorPixel(), 2.5f);
  canal.AlteraGanho(0);
  EXPECT_FLOAT_EQ(canal.UnidadesPorPixel(), 2.5f);
  canal.AlteraSensibilidade(12.5f);
  EXPECT_FLOAT_EQ(canal.UnidadesPorPixel(), 10);

  TPanel p;
  PreparaPainel(p, 100, 50);
  TCanal semEscala({0, 0, 100, 50}, 25, {600, 0, 5, 2047});
  std::vector<std::int16_t> a(600, 0);
  semEscala.Desenha(&p, a.data(), 600, true, false, 0, 0, false);
  EXPECT_EQ(semEscala.NumPontos(), 0);
  EXPECT_EQ(PixelsCom(p, clWhite), 0);
}

TEST(TCanal, CentralizaTracado) {
  TCanal canal({0, 0, 100, 200}, 0, Escalas());
  struct Caso {
    const char* nome;
    std::vector<std::int16_t> amostras;
    int topo, base, esperado;
  };
  const Caso casos[] = {
      {"flat zeros", std::vector<std::int16_t>(50, 0), 20, 120, 50},
      {"fits", {500, -250}, 0, 200, 125},  // pmax 100, pmin -50
      {"too tall, positive larger", {1000, -600}, 0, 200, 200 - 120},
      {"too tall, negative larger", {600, -1000}, 0, 200, 120},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(
        canal.CentralizaTracado(c.amostras.data(), static_cast<int>(c.amostras.size()), 10, c.topo, c.base),
        c.esperado);
  }
}

TEST(TCursorCanal, PositionsClampAndFollowTheTrace) {
  TPanel p;
  PreparaPainel(p, 300, 100);
  const QImage vazio = p.Imagem();
  {
    TCanal canal({0, 0, 300, 100}, 50, Escalas());
    const int k = canal.AdicionaCursor(&p);
    TCursorCanal* cursor = canal.Cursores().PegaCursor(k);
    cursor->PosicionaPorPixel(500, 20);  // no points yet: nothing to read
    cursor->Esconde();
    std::vector<std::int16_t> a(600, 0);
    for (int i = 0; i < 600; ++i) a[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i / 6 * 5);
    canal.Desenha(&p, a.data(), 600, false, false, 0, 0, false);  // columns 100 .. 199
    EXPECT_EQ(cursor->PixelX, 199);                               // placed again on the new trace
    cursor->Esconde();
    const QImage comTracado = p.Imagem();
    cursor->SegueTracado = true;
    cursor->PosicionaPorPixel(20, 0);
    EXPECT_EQ(cursor->PixelX, 100);
    EXPECT_EQ(cursor->IndiceAmostra, 0);
    EXPECT_EQ(cursor->PixelY, 50);
    cursor->PosicionaPorPixel(130, 0);
    EXPECT_EQ(cursor->IndiceAmostra, 180);
    EXPECT_EQ(cursor->PixelY, 20);
    EXPECT_EQ(cursor->ValorAmostra, 150);
    cursor->PosicionaPorAmostra(10000, 0);
    EXPECT_EQ(cursor->PixelX, 199);
    EXPECT_EQ(cursor->IndiceAmostra, 180);
    cursor->SegueTracado = false;
    cursor->PosicionaPorAmostra(60, -100);
    EXPECT_EQ(cursor->PixelX, 110);
    EXPECT_EQ(cursor->PixelY, 70);
    EXPECT_TRUE(cursor->Mostrado());
    canal.DestacaCursorAtual();
    EXPECT_TRUE(cursor->Circulo());
    cursor->Esconde();
    EXPECT_EQ(p.Imagem(), comTracado);
    cursor->Mostra();
  }
  EXPECT_NE(p.Imagem(), vazio);  // the trace stays; the cursor was hidden with its trace
}
