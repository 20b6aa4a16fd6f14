#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "SpscRing.h"
#include "TCanalECG.h"
#include "TestEnv.h"
#include "TracosComuns.h"

namespace {

using Linha = std::array<std::int32_t, 13>;

// A frameless black panel (border 0) unless a bevel is asked for.
void Painel(TPanel& p, int largura, int altura, bool moldura = false) {
  p.BevelOuter = moldura ? bvRaised : bvNone;
  PreparaPainel(p, largura, altura);
}

Linha Constante(std::int32_t v) {
  Linha l;
  l.fill(v);
  return l;
}

}  // namespace

TEST(TCanalECG, ValuesBeyondTheContentAreClampedInsideTheFrame) {
  TPanel p;
  Painel(p, 200, 100, true);  // border 1: content 198 x 98
  TCanalECG t("DII", 0, &p, 49, clLime);
  ASSERT_EQ(t.Moldura(), 1);
  ASSERT_EQ(t.LarguraConteudo(), 198);
  struct Caso {
    std::int32_t valor;
    int y;
  };
  const Caso casos[] = {{100000, 1}, {-100000, 98}, {0, 50}, {50, 40}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    const Linha l = Constante(c.valor);
    const int posicao = t.PosicaoEscrita();
    t.AdicionaAmostra(l.data());
    EXPECT_EQ(t.Ponto(posicao), QPoint(posicao + 1, c.y));
  }
}

TEST(TCanalECG, SweepWrapsAndTheBarClearsAhead) {
  TPanel p;
  Painel(p, 200, 60);
  p.Canvas()->Brush = TBrush{clRed, bsSolid};
  p.Canvas()->FillRect(QRect(0, 0, 200, 60));  // the old sweep
  TCanalECG t("V1", 3, &p, 30, clLime);
  t.LigaBarraApagadora(10);
  const Linha zero = Constante(0);
  std::vector<int> completas;
  for (int k = 1; k <= 195; ++k)
    if (t.AdicionaAmostra(zero.data())) completas.push_back(k);
  EXPECT_EQ(CorEm(p, 5, 5), clRed);
  EXPECT_EQ(CorEm(p, 100, 5), clBlack);
  t.AdicionaAmostra(zero.data());  // the 196th draws at 195 and clears column 5
  EXPECT_EQ(t.Ponto(195).x(), 195);
  EXPECT_EQ(CorEm(p, 5, 5), clBlack);
  EXPECT_EQ(CorEm(p, 6, 5), clRed);
  for (int k = 197; k <= 400; ++k)
    if (t.AdicionaAmostra(zero.data())) completas.push_back(k);
  EXPECT_EQ(completas, (std::vector<int>{200, 400}));
  EXPECT_TRUE(t.Completou());
}

TEST(TCanalECG, FreezeResumeAndEraseBar) {
  TPanel p;
  Painel(p, 100, 40);
  TCanalECG t("V2", 0, &p, 20, clLime);
  const Linha zero = Constante(0);
  for (int k = 0; k < 10; ++k) t.AdicionaAmostra(zero.data());
  t.Para();
  const QImage congelado = p.Imagem();
  for (int k = 0; k < 200; ++k) EXPECT_EQ(t.AdicionaAmostra(zero.data()), 0);
  EXPECT_EQ(p.Imagem(), congelado);
  t.Inicia();
  t.AdicionaAmostra(zero.data());
  EXPECT_EQ(t.PosicaoEscrita(), 11);

  t.ApagaBarra();  // bar off: nothing
  EXPECT_EQ(CorEm(p, 5, 20), clLime);
  t.LigaBarraApagadora(5);
  t.ApagaBarra();
  EXPECT_EQ(PixelsCom(p, clLime), 0);
}

TEST(TCanalECG, PointBufferFollowsThePanelAndNarrowPanelsDrawNothing) {
  TPanel largo;
  Painel(largo, 3000, 40);
  TCanalECG t("V3", 0, &largo, 20, clLime);
  const Linha zero = Constante(0);
  int completas = 0;
  for (int k = 0; k < 6000; ++k) completas += t.AdicionaAmostra(zero.data());
  EXPECT_EQ(completas, 2);
  largo.resize(3500, 40);
  t.Repinta();
  for (int k = 0; k < 3500; ++k) completas += t.AdicionaAmostra(zero.data());
  EXPECT_EQ(completas, 3);
  largo.resize(100, 40);
  t.Repinta();
  EXPECT_LT(t.PosicaoEscrita(), 100);

  TPanel estreito;
  Painel(estreito, 2, 40, true);  // content width 0
  TCanalECG n("V4", 0, &estreito, 20, clLime);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(n.AdicionaAmostra(zero.data()), 0);
  n.Repinta();
  n.LigaBarraApagadora(3);
  n.ApagaBarra();
  EXPECT_EQ(PixelsCom(estreito, clLime), 0);
}

TEST(TCanalECG, RepaintRestoresTheSweepAndBackgroundPenHidesIt) {
  TPanel p;
  Painel(p, 200, 80);
  TCanalECG t("aVF", 2, &p, 40, clLime);
  t.LigaBarraApagadora(10);
  p.OnPaint = [&t](TPanel*) { t.Repinta(); };
  for (int k = 0; k < 330; ++k) {
    const Linha l = Constante(static_cast<std::int32_t>(100 * std::sin(k / 7.0)));
    t.AdicionaAmostra(l.data());
  }
  const QImage vivo = p.Imagem();
  p.Repinta();  // background fill, then the trace's Repinta
  int diferentes = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 80; ++y) diferentes += vivo.pixel(x, y) != p.Imagem().pixel(x, y);
  EXPECT_LE(diferentes, 4);  // only the end pixels of the two runs
  t.UsaCorDeFundo();
  EXPECT_EQ(PixelsCom(p, clLime), 0);
  t.RestauraCaneta();
  EXPECT_GT(PixelsCom(p, clLime), 300);
  t.AlteraCor(clRed);
  EXPECT_GT(PixelsCom(p, clRed), 300);
}

TEST(TCanalECG, ThirteenLiveLeadsRenderedToPng) {
  constexpr int largura = 1000, altura = 1040, pulso = 100;
  TPanel p;
  Painel(p, largura, altura);
  std::vector<std::unique_ptr<TCanalECG>> tracados;
  for (int i = 0; i < 13; ++i) {
    tracados.push_back(
        std::make_unique<TCanalECG>(QString("D%1").arg(i), i, &p, altura * (2 * i + 1) / 26, clLime));
    tracados.back()->LigaBarraApagadora(20);
  }
  // 10 s at 25 mm/s on a 40 px/cm screen: 1000 display rows; an R wave of (i + 1) x 20
  // units (4 + 4i px) every 100 columns, drained from the display ring each tick.
  SpscRing<Linha, 1024> anel;
  for (int tick = 0; tick < 100; ++tick) {
    for (int k = 0; k < 10; ++k) {
      const int n = tick * 10 + k;
      Linha l{};
      for (int i = 0; i < 13; ++i) l[i] = n % pulso == 50 ? (i + 1) * 20 : 0;
      ASSERT_TRUE(anel.Push(l));
    }
    Linha l;
    while (anel.Pop(l))
      for (auto& t : tracados) t->AdicionaAmostra(l.data());
  }
  const QString arquivo = TestEnv::NovaPasta() + "/treze.png";
  ASSERT_TRUE(p.Imagem().save(arquivo));
  QImage png(arquivo);
  ASSERT_EQ(png.size(), QSize(largura, altura));
  const auto cor = [&png](int x, int y) { return DeQColor(QColor(png.pixel(x, y))); };
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const int base = altura * (2 * i + 1) / 26;
    EXPECT_EQ(cor(20, base), clLime);
    EXPECT_EQ(cor(880, base), clLime);
    EXPECT_EQ(cor(650, base - 4 - 4 * i), clLime);  // peak of the R wave at column 650
    EXPECT_EQ(cor(651, base - 4 - 4 * i), clBlack);
    EXPECT_EQ(cor(650, base + 3), clBlack);
  }
  // Write position 0 after exactly one sweep: the erase bar has cleared columns 0 .. 19.
  EXPECT_EQ(tracados[0]->PosicaoEscrita(), 0);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(cor(x, altura / 26), clBlack) << x;
}

// The side panel coming or going makes the trace panel wider or narrower: the sweep starts again on
// the emptied panel, nothing of the sweep laid out for the other width is drawn again.
TEST(TCanalECG, PanelOfAnotherWidthStartsAFreshSweep) {
  for (const int largura : {300, 120}) {
    SCOPED_TRACE(largura);
    TPanel p;
    Painel(p, 200, 80);
    TCanalECG t("DI", 0, &p, 40, clLime);
    p.OnPaint = [&t](TPanel*) { t.Repinta(); };
    for (int k = 0; k < 330; ++k) {
      const Linha l = Constante(static_cast<std::int32_t>(100 * std::sin(k / 7.0)));
      t.AdicionaAmostra(l.data());
    }
    ASSERT_GT(PixelsCom(p, clLime), 300);
    p.resize(largura, 80);
    p.Repinta();
    EXPECT_EQ(PixelsCom(p, clLime), 0);
    EXPECT_EQ(t.PosicaoEscrita(), 0);
    for (int k = 0; k < 50; ++k) {
      const Linha l = Constante(static_cast<std::int32_t>(100 * std::sin(k / 7.0)));
      t.AdicionaAmostra(l.data());
    }
    p.Repinta();
    int alem = 0;
    for (int x = 51; x < p.Imagem().width(); ++x) alem += static_cast<int>(LinhasCom(p, x, clLime).size());
    EXPECT_EQ(alem, 0);
    EXPECT_GT(PixelsCom(p, clLime), 40);
  }
}
