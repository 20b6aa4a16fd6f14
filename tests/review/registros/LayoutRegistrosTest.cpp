/*
 * Pins the geometry and naming behind the record screen with fixed numbers: where traces, labels
 * and grid lines fall, which row the mouse is over, how many samples a trace takes and what name
 * an image gets. The tests call free functions and share no state, so each stands alone. Changing
 * an offset or a rounding in those functions means working out the expected values here again.
 */
#include <gtest/gtest.h>

#include "LayoutRegistros.h"

namespace {

TEST(LayoutRegistros, TrezeLinhas) {
  const LayoutRegistros l = CalculaLayoutRegistros(13, 1000, 700);
  ASSERT_EQ(l.Linhas.size(), 13u);
  EXPECT_EQ(l.Disposicao, 13);
  EXPECT_EQ(l.Pagina, 0);
  EXPECT_TRUE(l.Centralizado);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(l.Linhas[k].LinhaDeBase, 50 + 100 * k);
    EXPECT_EQ(l.Linhas[k + 6].LinhaDeBase, 50 + 100 * k);
  }
  EXPECT_EQ(l.Linhas[12].LinhaDeBase, 650);
  EXPECT_EQ(l.Linhas[0].Tracado.left(), 110);
  EXPECT_EQ(l.Linhas[0].Tracado.right(), 490);
  EXPECT_EQ(l.Linhas[6].Tracado.left(), 610);
  EXPECT_EQ(l.Linhas[6].Media.left(), 528);
  EXPECT_EQ(l.Linhas[12].Tracado.right(), 1000);
  EXPECT_EQ(CalculaLayoutRegistros(12, 1000, 700).Linhas.size(), 13u);
  const LayoutRegistros tres = CalculaLayoutRegistros(3, 1000, 700);
  ASSERT_EQ(tres.Linhas.size(), 3u);
  EXPECT_EQ(tres.Linhas[1].LinhaDeBase, 350);
  EXPECT_EQ(tres.Pagina, 1);
  EXPECT_FALSE(tres.Centralizado);
  const LayoutRegistros um = CalculaLayoutRegistros(1, 1000, 700);
  EXPECT_EQ(um.Pagina, 2);
  EXPECT_EQ(um.Linhas[0].LinhaDeBase, 350);
}

TEST(LayoutRegistros, LinhaSobOMouse) {
  struct Caso {
    int disposicao, w, h, x, y, linha;
  };
  const Caso casos[] = {
      {13, 1000, 700, 600, 250, 8}, {13, 1000, 700, 400, 250, 2}, {13, 1000, 700, 10, 600, 12},
      {13, 1000, 700, 900, 699, 12}, {3, 1000, 700, 0, 699, 2},   {3, 1000, 701, 0, 700, 2},
      {1, 1000, 700, 0, 650, 0},     {13, 1000, 6, 800, 5, 11},   {3, 1000, 2, 0, 1, 1},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(LinhaSobOMouse(c.disposicao, c.w, c.h, c.x, c.y), c.linha) << c.disposicao << " " << c.h << " " << c.y;
}

TEST(LayoutRegistros, AmostrasEMedia) {
  EXPECT_EQ(AmostrasDoTracado(6.25, 500, 25, 4400), 3125);
  // 6.25 * 500 = 3125 halves when 25 becomes 50, and 1562.5 is cut to 1562; the next product,
  // 12500, is capped at 4400.
  EXPECT_EQ(AmostrasDoTracado(6.25, 500, 50, 4400), 1562);
  EXPECT_EQ(AmostrasDoTracado(12.5, 1000, 25, 4400), 4400);
  EXPECT_EQ(ComprimentoMediaExibido(301, 50, 480), 150);
  EXPECT_EQ(ComprimentoMediaExibido(900, 25, 480), 480);
  EXPECT_EQ(ComprimentoMediaExibido(-3, 25, 480), 0);
}

TEST(LayoutRegistros, GradeDaTela) {
  const QImage g = GradeTela(39.5, 39.5);
  ASSERT_EQ(g.width(), 80);
  ASSERT_EQ(g.height(), 80);
  const QRgb claro = qRgb(255, 204, 204), forte = qRgb(255, 128, 128), branco = qRgb(255, 255, 255);
  for (int x = 4; x < 80; x += 4) {
    const QRgb esperado = x % 20 == 0 ? forte : claro;
    // Row 2 lies between horizontal lines, so only the vertical line at x can colour this pixel.
    EXPECT_EQ(g.pixel(x, 2), esperado) << x;
    EXPECT_EQ(g.pixel(2, x), esperado) << x;
  }
  EXPECT_EQ(g.pixel(2, 3), branco);
  EXPECT_EQ(g.pixel(0, 50), forte);
  EXPECT_EQ(g.pixel(50, 0), forte);
}

TEST(LayoutRegistros, NomeDaImagemERotulos) {
  bool ok = false;
  EXPECT_EQ(NomeImagemProposto(1, "Ana Lima", 12, 3, ok), "Ana Lima_Reg3");
  EXPECT_TRUE(ok);
  // The literal is split because the C would otherwise be read as part of the hexadecimal escape.
  EXPECT_EQ(NomeImagemProposto(0, "A/B\x01" "C", 12, 3, ok), "A_B_C");
  EXPECT_EQ(NomeImagemProposto(2, "Ana", 12, 3, ok), "12");
  EXPECT_EQ(NomeImagemProposto(3, "Ana", 12, 3, ok), "12_Reg3");
  EXPECT_EQ(NomeImagemProposto(4, "Ana", 12, 3, ok), "");
  EXPECT_TRUE(ok);
  NomeImagemProposto(5, "Ana", 12, 3, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(AlturaPrimeiroRotulo("V1"), 35);
  EXPECT_EQ(AlturaPrimeiroRotulo("aVR"), 26);
  const std::vector<QPoint> r = PosicoesRotulos(13, 1000, 700);
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[1], QPoint(0, 110));
  EXPECT_EQ(r[7], QPoint(500, 110));
  EXPECT_EQ(r[12], QPoint(0, 610));
  EXPECT_EQ(PosicoesRotulos(3, 1000, 600)[2], QPoint(0, 465));
}

}  // namespace
