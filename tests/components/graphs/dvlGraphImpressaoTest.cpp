/*
 * Checks how a TdvlGraph is printed: where the box and plot area land on the page, how the
 * recorded drawing is replayed at the scale of each axis, and which screen state is unchanged
 * afterwards. The page tests set up the graph, hand it a canvas through PrinterCanvas and only
 * then call Imprime or PrintGrids, since Imprime returns false without one. Results are read back
 * as pixels of a page image, as the size of a PDF, or as the calls kept by a TCanvasGravador. Dash
 * simulation and symbol size are tested directly on a canvas.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include "TestEnv.h"
#include "dvlGraph.h"

namespace {

// A 300 pixel-per-inch page image, as report pages are rendered.
QImage Pagina300() {
  // 8.5 by 11 inches at 300 pixels per inch; 11811 dots per metre is the same resolution, 300 /
  // 0.0254.
  QImage pagina(2550, 3300, QImage::Format_RGB32);
  pagina.setDotsPerMeterX(11811);
  pagina.setDotsPerMeterY(11811);
  pagina.fill(Qt::white);
  return pagina;
}

// Gives a plot area of 600 by 360 pixels (6 x 100 and 5 x 72), the figures the first test scales
// to the page. Silver tells the box apart from the white paper.
void ConfiguraImpressao(TdvlGraph& g) {
  g.XAxis()->SetNumberOfDivisions(6);
  g.XAxis()->SetDivisionWidth(100);
  g.YAxis()->SetNumberOfDivisions(5);
  g.YAxis()->SetDivisionWidth(72);
  g.SetColor(clSilver);
}

}  // namespace

TEST(dvlGraphImpressao, BoxAndPaperPlotAreaAt300PixelsPerInch) {
  TdvlGraph g;
  ConfiguraImpressao(g);
  g.Repinta();
  QImage pagina = Pagina300();
  TCanvas canvas(&pagina);
  canvas.SetPixelsPerInch(300);
  g.PrinterCanvas = &canvas;
  // Position and size are in inches: left 1, top 2, width 6 and height 3 make a box of 1800 by 900
  // pixels starting at (300, 600).
  ASSERT_TRUE(g.Imprime(1, 2, 6, 3, 300, 300));
  // The plot area grows by the ratio of box to control, separately across and down, and is then
  // centred in the box.
  const int largura = static_cast<int>(600.0 * 1800 / g.width() + 0.5);
  const int altura = static_cast<int>(360.0 * 900 / g.height() + 0.5);
  const int esquerda = 300 + (1800 - largura) / 2, topo = 600 + (900 - altura) / 2;
  EXPECT_EQ(g.AreaPapel(), QRect(QPoint(esquerda, topo), QPoint(esquerda + largura, topo + altura)));
  // Box filled with the control colour, exactly 1800 x 900 pixels.
  EXPECT_EQ(canvas.Pixel(305, 605), clSilver);
  EXPECT_EQ(canvas.Pixel(300 + 1798, 600 + 898), clSilver);
  EXPECT_EQ(canvas.Pixel(299, 605), clWhite);
  EXPECT_EQ(canvas.Pixel(2101, 605), clWhite);
  EXPECT_EQ(canvas.Pixel(305, 1501), clWhite);
  // Plot area white inside, major grid line (3 pixels wide) at its left edge.
  EXPECT_EQ(canvas.Pixel(esquerda + 7, topo + 7), clWhite);
  EXPECT_EQ(canvas.Pixel(esquerda, topo + altura / 2 + 3), clBlack);
  EXPECT_EQ(canvas.Pixel(esquerda + 1, topo + altura / 2 + 3), clBlack);
  EXPECT_FALSE(canvas.ClipRect().has_value());
}

TEST(dvlGraphImpressao, ReplayPrintsOnTheScaleOfEachAxisAndLeavesTheScreenAlone) {
  TdvlGraph g;
  ConfiguraImpressao(g);
  g.SetSecondYaxis(true);
  g.YAxis2()->SetScalePerDivision(100);
  g.SetPlotColor(clRed);
  g.MoveScaledTo(0, 25);
  g.LineScaledTo(60, 25);
  g.SetUseSecondYAxis(true);
  g.SetPlotColor(clBlue);
  g.MoveScaledTo(0, 100);
  g.LineScaledTo(60, 100);
  g.SetUseSecondYAxis(false);
  g.Repinta();
  const QImage tela = g.Imagem().copy();
  const QByteArray lista = g.DisplayList();

  TCanvasGravador papel(QSize(2550, 3300), false, 300);
  g.PrinterCanvas = &papel;
  // A width of 5 lets the search below tell the replayed plot lines from the grid and frame lines.
  g.SetPrinterPenWidth(5);
  ASSERT_TRUE(g.Imprime(0, 0, 8, 5, 300, 300));
  const QRect area = g.AreaPapel();
  const auto linhas = papel.Do("LineTo");
  auto acha = [&](TColor cor) {
    for (const auto& c : linhas)
      if (c.Pen.Color == cor && c.Pen.Width == 5) return c;
    // An empty call stands for "not found"; the checks for 4 arguments then stop the test before
    // any index is used.
    return TChamadaCanvas{};
  };
  const TChamadaCanvas vermelha = acha(clRed), azul = acha(clBlue);
  ASSERT_EQ(vermelha.Args.size(), 4);
  ASSERT_EQ(azul.Args.size(), 4);
  // QRect counts both edges, so the distance from top to bottom is one less than height().
  const double altura = area.height() - 1;
  const auto escalaY = static_cast<float>(altura / 5 / 10), escalaY2 = static_cast<float>(altura / 5 / 100);
  // 25 at 10 per division is two and a half divisions up; the blue line's 100 at 100 per division
  // is just one.
  EXPECT_EQ(vermelha.Args[1], area.bottom() - static_cast<int>(25 * static_cast<double>(escalaY) + 0.5));
  EXPECT_EQ(vermelha.Args[2], area.right());
  EXPECT_EQ(azul.Args[1], area.bottom() - static_cast<int>(100 * static_cast<double>(escalaY2) + 0.5));
  EXPECT_EQ(vermelha.Clip, area);

  EXPECT_EQ(g.Imagem(), tela);
  EXPECT_EQ(g.DisplayList(), lista);
  EXPECT_TRUE(g.ScreenEnabled());
  EXPECT_FALSE(g.PrintFlag());
  EXPECT_EQ(g.PenColor(), clBlue);
  EXPECT_EQ(g.PrinterPenWidth(), 5);
}

TEST(dvlGraphImpressao, FailureIsReportedToTheCaller) {
  TdvlGraph g;
  EXPECT_FALSE(g.Imprime(0, 0, 6, 3, 300, 300));
  QImage pagina = Pagina300();
  TCanvas canvas(&pagina);
  g.PrinterCanvas = &canvas;
  // A width of zero is refused even with a canvas set. The same graph must still print afterwards,
  // so a failure may not leave the screen disabled or the print flag on.
  EXPECT_FALSE(g.Imprime(0, 0, 0, 3, 300, 300));
  EXPECT_TRUE(g.ScreenEnabled());
  EXPECT_FALSE(g.PrintFlag());
  EXPECT_TRUE(g.Imprime(0, 0, 6, 3, 300, 300));
}

TEST(dvlGraphImpressao, PrintsOnAPrinterPage) {
  const QString arquivo = TestEnv::NovaPasta() + "/grafico.pdf";
  QPdfWriter pdf(arquivo);
  pdf.setResolution(300);
  QPainter pintor(&pdf);
  TCanvas canvas(&pintor, 300, true);
  TdvlGraph g;
  ConfiguraImpressao(g);
  g.SetPenStyle(psDash);
  g.MoveScaledTo(0, 0);
  g.LineScaledTo(60, 50);
  g.PrinterCanvas = &canvas;
  g.SetPrinterPenWidth(3);
  EXPECT_TRUE(g.Imprime(0.5f, 0.5f, 6, 3, 300, 300));
  // Ending the painter completes the PDF, so the file size means something only after this call.
  pintor.end();
  EXPECT_GT(QFileInfo(arquivo).size(), 1000);
}

TEST(dvlGraphImpressao, DashedLineSimulatedWithSolidPieces) {
  struct Caso {
    bool impressora;
    TPenStyle estilo;
    int traco, espaco;
  };
  const Caso casos[] = {
      {true, psDash, 47, 35},     // 4 mm and 3 mm at 300 pixels per inch
      {true, psDashDot, 47, 21},  // the gap is 1.8 mm
      {false, psDash, 60, 45},    // other canvases: four times, at 96 pixels per inch
  };
  // Lengths are scaled before they become whole pixels: 3 mm at 96 pixels per inch is 11.34, four
  // times that is 45.35, hence 45. Rounding first would give 44.
  for (const Caso& c : casos) {
    TCanvasGravador canvas(QSize(1200, 200), c.impressora, c.impressora ? 300 : 96);
    canvas.MoveTo(0, 100);
    canvas.Pen.Style = c.estilo;
    canvas.Pen.Width = 3;
    TdvlGraph::SimularDashDot(canvas, QPoint(0, 100), QPoint(1000, 100));
    const auto linhas = canvas.Do("LineTo");
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[0].Args, (QVector<int>{0, 100, c.traco, 100}));
    EXPECT_EQ(linhas[1].Args[0], c.traco + c.espaco);
    EXPECT_EQ(linhas[0].Pen.Style, psSolid);
    // The pen finishes at the requested end even when the last piece is cut: with 60 and 45 the
    // tenth dash starts at 945 and would reach 1005.
    EXPECT_EQ(canvas.PenPos(), QPoint(1000, 100));
    EXPECT_EQ(canvas.Pen.Style, c.estilo);
    for (const auto& l : linhas) EXPECT_LE(l.Args[2], 1000);
  }
  TCanvasGravador canvas(QSize(100, 100), true, 300);
  canvas.Pen.Style = psDash;
  // Start and end are the same point, so the line has no direction and no piece may be drawn.
  TdvlGraph::SimularDashDot(canvas, QPoint(5, 5), QPoint(5, 5));
  EXPECT_TRUE(canvas.Do("LineTo").isEmpty());
}

TEST(dvlGraphImpressao, SymbolsAreSixTimesLargerOnThePrinterOnly) {
  for (bool impressora : {true, false}) {
    TCanvasGravador canvas(QSize(400, 400), impressora, 300);
    TdvlGraph g;
    g.SetSymbolStyle(Square, 5, 1, clBlack, clWhite, bsSolid);
    g.SymbolOut(100, 100, canvas);
    const auto r = canvas.Do("Rectangle");
    ASSERT_EQ(r.size(), 1);
    // With half height 5 the printer rectangle runs from 70 to 131 and the other one from 95 to
    // 106.
    const int a = impressora ? 30 : 5;
    EXPECT_EQ(r[0].Args, (QVector<int>{100 - a, 100 - a, 101 + a, 101 + a}));
    EXPECT_EQ(canvas.PenPos(), QPoint(100, 100));
  }
}

TEST(dvlGraphImpressao, PrintGridsKeepsTheControlProportions) {
  TdvlGraph g;
  ConfiguraImpressao(g);
  QImage pagina = Pagina300();
  TCanvas canvas(&pagina);
  g.PrinterCanvas = &canvas;
  ASSERT_TRUE(g.PrintGrids(1, 1, 4));
  // Only a width is given: 4 inches are 1200 pixels, and the height follows from the control's own
  // proportions.
  const int altura = static_cast<int>(1200.0 * g.height() / g.width() + 0.5);
  EXPECT_EQ(canvas.Pixel(300 + 1199, 300 + altura - 1), clSilver);
  EXPECT_EQ(canvas.Pixel(300 + 1201, 300 + 2), clWhite);
}
