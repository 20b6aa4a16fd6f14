#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "TGrafico.h"
#include "TestEnv.h"
#include "dvlGraph.h"

namespace {

std::unique_ptr<QLabel> LegendaMetabolico(TColor cor) {
  auto l = std::make_unique<QLabel>();
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, ParaQColor(cor));
  l->setPalette(p);
  return l;
}

int Arred(double v) { return static_cast<int>(v + 0.5); }

// A metabolic graph: three series over time, pressure bars on the second axis, three
// marcadores and the VE x VCO2 line.
struct Metabolico {
  TdvlGraph graph;
  TCursorMemoria amostras{{"TEMPO", "VO2", "VCO2", "VE", "PAS", "PAD"}};
  TCursorMemoria exame{{"FCMAXPREV", "MVV", "INCLINACAOVEXVCO2", "OFFSETVEXVCO2"}};
  std::vector<std::unique_ptr<QLabel>> legendas;
  TGrafico g{&graph};

  Metabolico() {
    graph.SetTitle("Metabólico");
    graph.XAxis()->SetAxisLabel("t");
    graph.XAxis()->SetNumberOfDivisions(6);
    graph.XAxis()->SetDivisionWidth(100);
    graph.XAxis()->SetScalePerDivision(2);
    graph.YAxis()->SetNumberOfDivisions(5);
    graph.YAxis()->SetDivisionWidth(72);
    graph.YAxis()->SetScalePerDivision(10);
    graph.YAxis2()->SetScalePerDivision(30);
    graph.YAxis()->SetNumberOfDecimals(0);
    graph.YAxis2()->SetNumberOfDecimals(0);
    graph.SetSecondYaxis(true);
    exame.AdicionaLinha({0, 0, 0.5, 3.0});
    ReferenciasGrafico().Exame = &exame;
    Serie(*g.EixoX, "TEMPO", clBlack);
    Serie(*g.EixoY, "VO2", clBlue);
    Serie(*g.EixoY, "VCO2", clGreen);
    Serie(*g.EixoY, "VE", clFuchsia);
    Serie(*g.EixoY2, "PAS", clNavy);
    Serie(*g.EixoY2, "PAD", clNavy);
    for (int i = 0; i < 12; ++i) {
      const bool pressao = i == 3 || i == 8;
      amostras.AdicionaLinha(
          {i * 1.0, 5 + 5.0 * i, 2 + 2.5 * i, 40 - 2.0 * i, pressao ? 180.0 : -1.0, pressao ? 70.0 : -1.0});
    }
    graph.Repinta();
    g.PlotaTodos(false);
    g.PosicionaMarcadoresIniciais();
    g.MostraMarcadores(true);
    g.DesenhaRetaVExVCO2();
  }
  ~Metabolico() { ReferenciasGrafico().Exame = nullptr; }
  void Serie(TEixo& eixo, const char* campo, TColor cor) {
    TVariavel* v = eixo.Add();
    v->Campo = {&amostras, campo};
    legendas.push_back(LegendaMetabolico(cor));
    v->Legenda = legendas.back().get();
  }
};

}  // namespace

TEST(GraficoMetabolico, ScreenImageShowsSeriesBarsMarcadoresAndTheLine) {
  Metabolico m;
  const QString arquivo = TestEnv::NovaPasta() + "/metabolico.png";
  ASSERT_TRUE(m.graph.grab().toImage().save(arquivo));
  QImage img(arquivo);
  ASSERT_EQ(img.size(), m.graph.size());
  auto cor = [&](int x, int y) { return DeQColor(img.pixelColor(x, y)); };
  TdvlGraph& g = m.graph;
  // Scales grew with the data (VO2 55 gave 13 per division, which holds 60) and the
  // pressure 180; time fits.
  EXPECT_EQ(g.XAxis()->ScalePerDivision(), 2);
  EXPECT_EQ(g.YAxis()->ScalePerDivision(), 13);
  EXPECT_EQ(g.YAxis2()->ScalePerDivision(), 40);
  // Series at their samples (start pixel of each segment).
  EXPECT_EQ(cor(g.RealX2Canvas(7), g.RealY2Canvas(40)), clBlue);
  EXPECT_EQ(cor(g.RealX2Canvas(7), g.RealY2Canvas(19.5f)), clGreen);
  EXPECT_EQ(cor(g.RealX2Canvas(4), g.RealY2Canvas(32)), clFuchsia);
  // Pressure bar at 8 minutes from 180 to 70 on the second axis (40 per 72 pixels).
  const int yBarra = g.Yorigin() - Arred(125 * 72.0 / 40);
  EXPECT_EQ(cor(g.RealX2Canvas(8), yBarra), clNavy);
  // Marcadores 0, 1, 2 on records 2, 6 and 12 (1, 5 and 11 minutes), in exclusive-or over white.
  const int yLivre = g.Yend() + 3;
  EXPECT_EQ(cor(g.RealX2Canvas(1), yLivre), clBlack);
  EXPECT_EQ(cor(g.RealX2Canvas(5), yLivre), clLime);
  EXPECT_EQ(cor(g.RealX2Canvas(11), yLivre), clYellow);
  // VE x VCO2 line from slot 5 (1 minute) to slot 6 (11 minutes): y = 0.5 x + 3.
  int vermelhos = 0;
  for (int dy = -1; dy <= 1; ++dy) vermelhos += cor(g.RealX2Canvas(7), g.RealY2Canvas(6.5f) + dy) == clRed;
  EXPECT_GE(vermelhos, 1);
  // Outside the plot: the control colour; inside, away from lines, the plot background.
  EXPECT_EQ(cor(5, g.height() / 2), DeQColor(ParaQColor(clBtnFace)));
  EXPECT_EQ(cor(g.Xorigin() + 3, g.Yorigin() - 3), clWhite);
}

TEST(GraficoMetabolico, PrintedPageAt300DotsPerInch) {
  Metabolico m;
  QImage pagina(2550, 3300, QImage::Format_RGB32);
  pagina.setDotsPerMeterX(11811);
  pagina.setDotsPerMeterY(11811);
  pagina.fill(Qt::white);
  TCanvas canvas(&pagina);
  canvas.SetPixelsPerInch(300);
  m.graph.PrinterCanvas = &canvas;
  m.graph.SetPrinterPenWidth(5);
  ASSERT_TRUE(m.graph.Imprime(0.5f, 0.5f, 7.5f, 5, 300, 300));
  const QString arquivo = TestEnv::NovaPasta() + "/pagina.png";
  ASSERT_TRUE(pagina.save(arquivo));
  QImage lida(arquivo);
  ASSERT_EQ(lida.size(), QSize(2550, 3300));
  EXPECT_NEAR(lida.dotsPerMeterX(), 11811, 1);
  auto cor = [&](int x, int y) { return DeQColor(lida.pixelColor(x, y)); };

  const QRect area = m.graph.AreaPapel();
  const double largura = area.width() - 1, altura = area.height() - 1;
  const auto ex = static_cast<float>(largura / 6 / 2), ey = static_cast<float>(altura / 5 / 13),
             ey2 = static_cast<float>(altura / 5 / 40);
  auto px = [&](double x) { return area.left() + Arred(x * static_cast<double>(ex)); };
  auto py = [&](double y) { return area.bottom() - Arred(y * static_cast<double>(ey)); };
  EXPECT_EQ(cor(px(7), py(40)), clBlue);
  EXPECT_EQ(cor(px(7), py(19.5)), clGreen);
  EXPECT_EQ(cor(px(8), area.bottom() - Arred(125 * static_cast<double>(ey2))), clNavy);
  EXPECT_EQ(cor(160, 160), DeQColor(ParaQColor(clBtnFace)));  // inside the 7.5 x 5 inch box
  EXPECT_EQ(cor(140, 140), clWhite);                          // page outside the box
  EXPECT_EQ(cor(area.left() + 8, area.top() + 8), clWhite);
}
