#include <gtest/gtest.h>

#include <vector>

#include "TCanalRitmo.h"
#include "TracosComuns.h"

namespace {

// 6 samples per pixel at 25 mm/s; 600 samples fill 100 columns from x = 0.
struct Fixture {
  TPanel p;
  TCanalPanel canal{&p, {0, 10, 200, 110}, 60, {600, 40, 5, 2047}};
  std::vector<std::int16_t> amostras = std::vector<std::int16_t>(600, 0);
  explicit Fixture(TColor fundo = clBlack) {
    PreparaPainel(p, 200, 120, fundo);
    canal.AlteraCor(clGreen);
    canal.Desenha(amostras.data(), 600, true, false, 0, 0, false);
  }
};

}  // namespace

TEST(TCanalPanel, TicksStandOnTheTraceAtTheirColumns) {
  Fixture f;
  f.canal.MarcaIntervalo(3, 300);  // column 0: no first tick
  EXPECT_EQ(f.canal.Marca1().x(), -1);
  EXPECT_EQ(f.canal.Marca2(), QPoint(50, 60));
  EXPECT_TRUE(f.canal.MarcasLigadas());
  const auto linhas = LinhasCom(f.p, 50, clWhite);  // y - 8 .. y + 8, end pixel left out
  ASSERT_EQ(linhas.size(), 16u);
  EXPECT_EQ(linhas.front(), 52);
  EXPECT_EQ(linhas.back(), 67);
  EXPECT_EQ(CorEm(f.p, 50, 60), clWhite);

  f.canal.MarcaIntervalo(0, 500);  // nothing changes
  EXPECT_EQ(f.canal.Marca2(), QPoint(50, 60));
  EXPECT_EQ(CorEm(f.p, 50, 55), clWhite);

  f.canal.MarcaIntervalo(60, 120);  // old ticks painted over
  EXPECT_EQ(CorEm(f.p, 50, 55), clBlack);
  EXPECT_EQ(f.canal.Marca1().x(), 10);
  EXPECT_EQ(CorEm(f.p, 20, 55), clWhite);

  f.canal.AlteraArea({0, 10, 200, 110});
  EXPECT_FALSE(f.canal.MarcasLigadas());
  EXPECT_EQ(f.canal.Marca1().x(), -1);
  EXPECT_EQ(f.canal.Marca2().x(), -1);
}

TEST(TCanalPanel, TickNearTheTopIsCut) {
  Fixture f;
  std::vector<std::int16_t> alto(600, 0);
  for (int i = 240; i < 600; ++i) alto[static_cast<std::size_t>(i)] = 235;  // 47 px up: y = 13
  f.canal.Desenha(alto.data(), 600, true, false, 0, 0, true);
  f.canal.MarcaIntervalo(600 - 6 * 20, 590);
  ASSERT_EQ(f.canal.Marca1(), QPoint(80, 13));
  const auto linhas = LinhasCom(f.p, 80, clWhite);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas.front(), 10);
  EXPECT_EQ(linhas.back(), 20);
}

TEST(TCanalPanel, EraseAndShowRecolourTheTicks) {
  struct Caso {
    TColor fundo, esperada;
  };
  for (const Caso c : {Caso{clWhite, clBlack}, Caso{clNavy, clWhite}, Caso{clBlack, clWhite}}) {
    SCOPED_TRACE(c.fundo);
    Fixture f(c.fundo);
    f.canal.MarcaIntervalo(60, 300);
    f.canal.Apaga();
    EXPECT_EQ(f.canal.CorMarcas(), c.fundo);
    EXPECT_EQ(PixelsCom(f.p, clGreen), 0);
    EXPECT_EQ(CorEm(f.p, 50, 55), c.fundo);
    f.canal.Reexibe();
    EXPECT_EQ(f.canal.CorMarcas(), c.esperada);
    EXPECT_EQ(CorEm(f.p, 50, 55), c.esperada);
    EXPECT_EQ(CorEm(f.p, 30, 60), clGreen);
  }
}

TEST(TCanalPanel, ZeroScaleAndNullPanelDrawNothing) {
  TCanalPanel semPainel(nullptr, {0, 0, 100, 100}, 50);
  std::vector<std::int16_t> a(600, 0);
  semPainel.Desenha(a.data(), 600, true, false, 0, 0, false);
  semPainel.MarcaIntervalo(60, 120);
  semPainel.Apaga();
  semPainel.Reexibe();
  EXPECT_EQ(semPainel.NumPontos(), 0);

  TPanel p;
  PreparaPainel(p, 100, 100);
  TCanalPanel semEscala(&p, {0, 0, 100, 100}, 50, {600, 0, 5, 2047});
  semEscala.Desenha(a.data(), 600, true, false, 0, 0, false);
  semEscala.MarcaIntervalo(60, 120);
  EXPECT_FALSE(semEscala.MarcasLigadas());
  EXPECT_EQ(PixelsCom(p, clWhite), 0);
}

TEST(TCanalRitmo, StartsWithTheRhythmWindowDefaults) {
  TPanel p;
  TCanalRitmo r(&p, {0, 0, 100, 50}, 25);
  EXPECT_TRUE(r.Visivel);
  EXPECT_FALSE(r.Destacado);
  EXPECT_EQ(r.Fase, 30);
  EXPECT_EQ(r.Sensibilidades[12], 10);
  EXPECT_EQ(r.PegaVelocidade(), 25);
  EXPECT_EQ(r.PegaCor(), clWhite);
  EXPECT_EQ(r.CorDestaque(), clYellow);
}
