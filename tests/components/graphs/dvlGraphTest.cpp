/*
 * Checks the on-screen side of TdvlGraph: layout from axis divisions, conversion between axis
 * values and pixels, and the display list that is replayed at each repaint. Drawing calls are
 * recorded as bytes and, unless updating is switched off, also painted at once; Repinta lays the
 * control out again and rebuilds the image from the list. Exclusive-or lines are the exception,
 * painted but not kept. Tests therefore change settings first, call Repinta, and only then read
 * positions, pixels or sizes.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <limits>
#include <vector>

#include "Numbers.h"
#include "dvlGraph.h"

namespace {

// A graph with small, fixed axes.
void Configura(TdvlGraph& g, int xDiv = 6, int xLarg = 100, int yDiv = 5, int yLarg = 72) {
  // The defaults give a plot area of 600 by 360 pixels. At the initial scale of 10 per division, X
  // then runs from 0 to 60 and Y from 0 to 50.
  g.XAxis()->SetNumberOfDivisions(xDiv);
  g.XAxis()->SetDivisionWidth(xLarg);
  g.YAxis()->SetNumberOfDivisions(yDiv);
  g.YAxis()->SetDivisionWidth(yLarg);
}

TColor PixelTela(TdvlGraph& g, int x, int y) { return g.Canvas()->Pixel(x, y); }

}  // namespace

TEST(dvlGraph, PlotAreaIsDivisionsTimesWidthWhateverTheWidgetSize) {
  struct Caso {
    int xDiv, xLarg, yDiv, yLarg;
    QString titulo, tituloX;
    bool segundo;
  };
  const Caso casos[] = {
      {6, 100, 5, 72, "Título do Gráfico", "Título do Eixo", false},
      {3, 64, 3, 64, "", "", false},
      {10, 30, 8, 25, "VO2", "t", true},
      {1, 1, 1, 1, "", "x", true},
  };
  for (const Caso& c : casos) {
    TdvlGraph g;
    // A deliberately wrong size: the layout must replace it with one worked out from the
    // divisions.
    g.resize(1000, 40);
    Configura(g, c.xDiv, c.xLarg, c.yDiv, c.yLarg);
    g.SetTitle(c.titulo);
    g.XAxis()->SetAxisLabel(c.tituloX);
    g.SetSecondYaxis(c.segundo);
    g.Repinta();
    const QRect area = g.PlotArea();
    EXPECT_EQ(g.Xend() - g.Xorigin(), c.xDiv * c.xLarg);
    // Pixel rows grow downwards, so the origin of the Y axis has the larger number.
    EXPECT_EQ(g.Yorigin() - g.Yend(), c.yDiv * c.yLarg);
    // Margins are equal on opposite sides, so the control is the plot area plus twice the left
    // margin, and likewise twice the top margin in height.
    EXPECT_EQ(g.width(), c.xDiv * c.xLarg + 2 * g.Xorigin());
    EXPECT_EQ(g.height(), c.yDiv * c.yLarg + 2 * g.Yend());
    EXPECT_EQ(area, QRect(QPoint(g.Xorigin(), g.Yend()), QPoint(g.Xend(), g.Yorigin())));
    EXPECT_EQ(g.Imagem().size(), g.size());
  }
}

TEST(dvlGraph, SecondAxisWithWiderNumbersWidensTheControlAndCopiesDivisions) {
  TdvlGraph g;
  Configura(g);
  g.Repinta();
  const int largura = g.width();
  // Numbers as long as 100000 with three decimals need more room than those of the first axis,
  // which is what widens the control.
  g.YAxis2()->SetScalePerDivision(100000);
  g.YAxis2()->SetNumberOfDecimals(3);
  g.SetSecondYaxis(true);
  g.Repinta();
  EXPECT_GT(g.width(), largura);
  // The second axis was never given divisions; 5 and 72 come from the first one, so that both
  // share the same horizontal grid.
  EXPECT_EQ(g.YAxis2()->NumberOfDivisions(), 5);
  EXPECT_EQ(g.YAxis2()->DivisionWidth(), 72);
}

TEST(dvlGraph, CustomAnnotationLeavesNoRoomForNumbers) {
  TdvlGraph g;
  Configura(g);
  g.SetTitle("");
  g.XAxis()->SetAxisLabel("");
  g.Repinta();
  const int xo = g.Xorigin(), ye = g.Yend();
  g.YAxis()->SetUseCustomAnnotation(true);
  g.XAxis()->SetUseCustomAnnotation(true);
  g.Repinta();
  EXPECT_LT(g.Xorigin(), xo);
  EXPECT_LT(g.Yend(), ye);
  EXPECT_EQ(g.Xorigin(), 10 + 5 + 2);  // margin + tick + 2
}

TEST(dvlGraph, SetterRules) {
  TdvlGraph g;
  TAxis& x = *g.XAxis();
  // Counts and widths drop the sign, and zero becomes 1, so code that divides by them never meets
  // zero.
  x.SetNumberOfDivisions(0);
  EXPECT_EQ(x.NumberOfDivisions(), 1);
  x.SetNumberOfDivisions(-4);
  EXPECT_EQ(x.NumberOfDivisions(), 4);
  x.SetScalePerDivision(2.5);
  // A scale of zero is ignored instead of replaced, and the earlier 2.5 stays.
  x.SetScalePerDivision(0);
  EXPECT_EQ(x.ScalePerDivision(), 2.5);
  x.SetDivisionWidth(-30);
  EXPECT_EQ(x.DivisionWidth(), 30);
  x.SetDivisionWidth(0);
  EXPECT_EQ(x.DivisionWidth(), 1);
  // An origin is a position on the axis and not a size, so it keeps its sign.
  x.SetOriginValue(-3);
  EXPECT_EQ(x.OriginValue(), -3);
  g.SetLRmargin(-7);
  g.SetMinorYGridDivisions(-2);
  g.SetTitleOffset(-4);
  EXPECT_EQ(g.LRmargin(), 7);
  EXPECT_EQ(g.MinorYGridDivisions(), 2);
  EXPECT_EQ(g.TitleOffset(), 4);
  g.SetMinorGridDivisions(7);
  EXPECT_EQ(g.MinorXGridDivisions(), 7);
  int mudancas = 0;
  g.YAxis()->OnChange = [&](TAxis*) { ++mudancas; };
  // 10 is already the scale, so this call does not fire OnChange; only the change to 20 is
  // counted.
  g.YAxis()->SetScalePerDivision(10);
  g.YAxis()->SetScalePerDivision(20);
  EXPECT_EQ(mudancas, 1);
}

TEST(dvlGraph, ConversionsBetweenAxisUnitsAndPixels) {
  TdvlGraph g;
  Configura(g, 6, 100, 5, 80);  // X: 10 px per unit from 5; Y: 8 px per unit
  g.XAxis()->SetOriginValue(5);
  const int xo = g.Xorigin(), yo = g.Yorigin();
  struct Caso {
    float x, y;
    int px, py;
  };
  // Rounded = 0.5 added, then truncated toward zero.
  const Caso casos[] = {
      {5, 0, xo, yo},
      {15, 10, xo + 100, yo - 80},
      {5.25f, 1.5f / 8, xo + 3, yo - 2},
      {5.125f, -1.4f / 8, xo + 1, yo},
      {4, -1, xo - 9, yo + 7},
  };
  // Worked through: 5.25 is 2.5 pixels from the origin, plus 0.5 is 3. Left of the origin, 4 gives
  // -10 + 0.5 = -9.5, cut to -9 and not -10. On Y, -1 gives -7.5, cut to -7, which is 7 pixels
  // below.
  for (const Caso& c : casos) {
    EXPECT_EQ(g.RealX2Canvas(c.x), c.px) << c.x;
    EXPECT_EQ(g.RealY2Canvas(c.y), c.py) << c.y;
  }
  float vx, vy;
  int dx, dy;
  // 50 pixels at 10 per unit from an origin of 5 give 10; 40 pixels at 8 per unit give 5.
  g.GetValues(xo + 50, yo - 40, vx, vy, dx, dy);
  EXPECT_FLOAT_EQ(vx, 10);
  EXPECT_FLOAT_EQ(vy, 5);
  // One pixel past the right edge both values become zero, even though the row is inside, while
  // the pixel distances from the origin are still filled in.
  g.GetValues(g.Xend() + 1, yo - 36, vx, vy, dx, dy);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
  EXPECT_EQ(dx, 601);
  EXPECT_EQ(dy, 36);
  // The right and top edges belong to the plot area; the next pixel does not.
  EXPECT_TRUE(g.CursorInPlotArea(g.Xend(), g.Yend()));
  EXPECT_FALSE(g.CursorInPlotArea(g.Xend() + 1, g.Yend()));
}

TEST(dvlGraph, SecondAxisConversionsUseItsScale) {
  TdvlGraph g;
  Configura(g);
  g.SetSecondYaxis(true);
  g.YAxis2()->SetScalePerDivision(100);
  g.SetUseSecondYAxis(true);
  // One division of 72 pixels stands for 100 units here, whereas on the first axis it stands for
  // 10.
  EXPECT_EQ(g.RealY2Canvas(100), g.Yorigin() - 72);
  float vx, vy;
  int dx, dy;
  g.GetValues(g.Xorigin(), g.Yorigin() - 72, vx, vy, dx, dy);
  EXPECT_FLOAT_EQ(vy, 100);
}

TEST(dvlGraph, DisplayListBytesAreExact) {
  struct Caso {
    const char* nome;
    std::function<void(TdvlGraph&)> chamadas;
    QByteArray bytes;
  };
  const Caso casos[] = {
      {"exemplo",
       [](TdvlGraph& g) {
         g.SetPlotColor(255);
         g.MoveScaledTo(0, 0);
         g.LineScaledTo(1.5, 2);
       },
       QByteArray::fromHex("07FF000000"
                           "010000000000000000"
                           "020000C03F00000040")},
      {"segundo eixo uma vez",
       [](TdvlGraph& g) {
         g.SetUseSecondYAxis(true);
         // Asking again for the axis already in use adds no record, so three calls leave two
         // bytes.
         g.SetUseSecondYAxis(true);
         g.SetUseSecondYAxis(false);
       },
       QByteArray::fromHex("0605")},
      {"caneta", [](TdvlGraph& g) { g.SetPenStyle(psDashDot), g.SetPenWidth(3), g.SetPlotColor(clBtnFace); },
       QByteArray::fromHex("0803"
                           "0903000000"
                           "070F0000FF")},
      {"simbolo",
       [](TdvlGraph& g) {
         g.SetSymbolStyle(Diamond, 4, 2, clBlack, clRed, bsCross);
         g.DrawSymbolScaled(-1, 0.25f);
       },
       QByteArray::fromHex("0B"
                           "04000000"
                           "02000000"
                           "00000000"
                           "FF000000"
                           "06"
                           "04000000"
                           "0A000080BF0000803E")},
      {"modo exclusivo nao grava",
       [](TdvlGraph& g) {
         // The exclusive-or mode lasts for one line: after LineScaledTo the pen is back to pmCopy,
         // and the list stays empty.
         g.SetPenMode(pmNotXor);
         g.MoveScaledTo(1, 1);
         g.LineScaledTo(2, 2);
         EXPECT_EQ(g.PenMode(), pmCopy);
       },
       QByteArray()},
      {"so impressora grava apenas simbolo",
       [](TdvlGraph& g) {
         // With this destination the colour, move and line calls leave no record, but the symbol
         // style still does.
         g.SetPlotDestination(PrinterOnly);
         g.SetPlotColor(1);
         g.MoveScaledTo(1, 1);
         g.LineScaledTo(2, 2);
         g.SetSymbolStyle(Circle, 1, 1, 0, 0, bsSolid);
       },
       QByteArray::fromHex("0B"
                           "00000000"
                           "01000000"
                           "00000000"
                           "00000000"
                           "00"
                           "01000000")},
  };
  for (const Caso& c : casos) {
    TdvlGraph g;
    c.chamadas(g);
    EXPECT_EQ(g.DisplayList().toHex(), c.bytes.toHex()) << c.nome;
  }
}

TEST(dvlGraph, PixelCallsRecordTheAxisValuesOfThePixel) {
  TdvlGraph g;
  Configura(g);
  // One division right and one up, so the record holds the axis values 10 and 10.
  g.MoveTo(g.Xorigin() + 100, g.Yorigin() - 72);
  // Five pixels outside the plot area there are no axis values, as with GetValues, and the record
  // holds 0 and 0.
  g.DrawSymbol(g.Xend() + 5, g.Yorigin());
  EXPECT_EQ(g.DisplayList().toHex(), QByteArray::fromHex("010000204100002041"
                                                         "0A0000000000000000")
                                         .toHex());
}

TEST(dvlGraph, GetComandosWritesEachRecordUnderTheLocaleSeparator) {
  FormatoLocal pt;
  pt.SeparadorDecimal = ',';
  pt.SeparadorMilhar = '.';
  DefineFormato(pt);
  TdvlGraph g;
  QStringList linhas;
  g.getComandos(linhas);
  EXPECT_TRUE(linhas.isEmpty());
  g.SetPlotColor(255);
  g.MoveScaledTo(0, 0);
  g.LineScaledTo(1.5, 2);
  g.SetUseSecondYAxis(true);
  g.SetPenStyle(psDot);
  g.SetPenWidth(2);
  // 0.1f is kept as a float; written with 15 significant digits it shows the float's true value,
  // 0,100000001490116.
  g.DrawSymbolScaled(0.1f, -3);
  // A single symbol record expands to six lines, with the half height last although it is passed
  // second. The system colour has its top bit set and so prints as a negative number.
  g.SetSymbolStyle(Star, 5, 1, clBtnFace, 0, bsClear);
  // Lines are appended, so text already in the list must survive.
  linhas << "antes";
  g.getComandos(linhas);
  const QStringList esperado{"antes",
                             "pCanvas->Pen->Color = 255;",
                             "pCanvas->MoveTo(0, 0);",
                             "pCanvas->LineTo(1,5, 2);",
                             "UseSecondYAxis = True;",
                             "pCanvas->Pen->Style = 2;",
                             "pCanvas->Pen->Width = 2;",
                             "DrawSymbolScaled(0,100000001490116, -3);",
                             "SymbolStyle       = 7;",
                             "SymbolPenWidth    = 1;",
                             "SymbolBorderColor = -16777201;",
                             "SymbolFillColor   = 0;",
                             "SymbolFillStyle   = 1;",
                             "SymbolHalfHeight  = 5;"};
  EXPECT_EQ(linhas, esperado);
}

TEST(dvlGraph, NotXorLineDrawnTwiceLeavesTheImageBitIdentical) {
  TdvlGraph g;
  Configura(g);
  g.SetPlotColor(clBlue);
  g.MoveScaledTo(0, 0);
  g.LineScaledTo(60, 50);
  g.Repinta();
  const QImage antes = g.Imagem().copy();
  const QByteArray lista = g.DisplayList();
  for (int vez = 0; vez < 2; ++vez) {
    // Set again on each pass because the mode falls back to pmCopy after one line.
    g.SetPenMode(pmNotXor);
    g.SetPlotColor(clRed);
    g.MoveScaledTo(33, 0);
    g.LineScaledTo(33, 50);
    if (vez == 0) {
      EXPECT_NE(g.Imagem(), antes);
      // At 33 across and 43 up the pixel is away from the major grid lines and from the blue line,
      // which passes 33 at 27.5. Not-exclusive-or of red over white gives plain red.
      EXPECT_EQ(PixelTela(g, g.RealX2Canvas(33), g.RealY2Canvas(43)), clRed);
    }
  }
  EXPECT_EQ(g.Imagem(), antes);
  // Colour records only: the exclusive-or lines are never kept.
  EXPECT_EQ(g.DisplayList().size(), lista.size() + 10);
  g.SetPenMode(pmNotXor);
  g.MoveScaledTo(33, 0);
  g.LineScaledTo(33, 50);
  // Drawn once and not erased, the line would still show if the image were kept; the rebuild from
  // the list drops it.
  g.Repinta();
  EXPECT_NE(PixelTela(g, g.RealX2Canvas(33), g.RealY2Canvas(43)), clRed);
}

TEST(dvlGraph, LinesAreCutAtThePlotAreaAndReplayedAtRepaint) {
  TdvlGraph g;
  Configura(g);
  // With updating off, drawing calls only add to the list and nothing shows until Repinta.
  g.SetAtualizarControles(false);
  g.Repinta();
  g.SetPlotColor(clRed);
  g.MoveScaledTo(0, 25);
  g.LineScaledTo(80, 25);  // beyond the X axis maximum of 60
  const int y = g.RealY2Canvas(25);
  // One colour record of 5 bytes, then a move and a line of 9 bytes each. The line is recorded
  // whole and is cut only when drawn.
  EXPECT_EQ(g.DisplayList().size(), 5 + 9 + 9);
  EXPECT_NE(PixelTela(g, g.Xorigin() + 50, y), clRed);
  g.Repinta();
  EXPECT_EQ(PixelTela(g, g.Xorigin() + 50, y), clRed);
  EXPECT_EQ(PixelTela(g, g.Xend(), y), clRed);
  EXPECT_NE(PixelTela(g, g.Xend() + 2, y), clRed);
  // Clear empties the list and also refreshes the image by itself, even with updating off.
  g.Clear();
  EXPECT_TRUE(g.DisplayList().isEmpty());
  EXPECT_NE(PixelTela(g, g.Xorigin() + 50, y), clRed);
}

TEST(dvlGraph, FrameGridAndBackgroundColours) {
  TdvlGraph g;
  Configura(g, 4, 50, 2, 50);
  g.SetColor(clAqua);
  g.SetPlotBackGroundColor(clYellow);
  g.SetMinorGridColor(clLime);
  g.SetMajorGridColor(clNavy);
  g.Repinta();
  const int l = g.Xorigin(), t = g.Yend(), b = g.Yorigin();
  EXPECT_EQ(PixelTela(g, 3, g.height() / 2), clAqua);
  // The highlight is a system colour; passing it through QColor gives the plain red, green and
  // blue value that a pixel read returns.
  EXPECT_EQ(PixelTela(g, 0, 5),
            ParaQColor(clBtnHighlight).rgb() & 0xFFFFFF ? DeQColor(ParaQColor(clBtnHighlight)) : clBlack);
  EXPECT_EQ(PixelTela(g, l + 5, t + 5), clYellow);
  EXPECT_EQ(PixelTela(g, l + 10, t + 5), clLime);  // minor vertical every 10 px
  EXPECT_EQ(PixelTela(g, l + 50, t + 5), clNavy);  // major vertical
  EXPECT_EQ(PixelTela(g, l - 3, b), clNavy);       // tick of the Y axis
  EXPECT_EQ(PixelTela(g, l + 5, t + 50), clNavy);  // major horizontal
  // 50 is also a multiple of the 10 pixel minor step, so a minor line appears where the major one
  // was. The ticks keep the major colour.
  g.SetMajorGrid(false);
  g.Repinta();
  EXPECT_EQ(PixelTela(g, l + 50, t + 5), clLime);
  EXPECT_EQ(PixelTela(g, l + 50, b + 2), clNavy);  // tick below the X axis
}

TEST(dvlGraph, OnPaintRunsAfterTheReplay) {
  TdvlGraph g;
  Configura(g);
  int chamadas = 0;
  g.OnPaint = [&](TdvlGraph* s) {
    EXPECT_EQ(s, &g);
    ++chamadas;
  };
  g.Repinta();
  EXPECT_EQ(chamadas, 1);
}

// The second axis copies the first one's divisions when the control is laid out, never
// while it paints: a shown graph repainted with a second axis keeps its drawing surface.
TEST(dvlGraph, ShownGraphRepaintedWithASecondAxisKeepsItsSurface) {
  TdvlGraph g;
  Configura(g, 4, 40, 5, 30);
  g.YAxis2()->SetScalePerDivision(2);
  g.SetPlotBackGroundColor(clBlack);
  g.show();
  // A widget that is not visible ignores repaint(), so the test would prove nothing without this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  g.SetSecondYaxis(true);
  // Taken after the second axis is switched on, so any widening has already happened and the
  // repaint itself must not resize.
  const QSize tamanho = g.size();
  g.repaint();
  EXPECT_EQ(g.size(), tamanho);
  EXPECT_EQ(g.YAxis2()->NumberOfDivisions(), 5);
  // Five divisions have six numbers, one at each end and one at each inner border.
  EXPECT_EQ(g.YAxis2()->TextosNumeros().size(), 6);
  const QRect area = g.PlotArea();
  EXPECT_EQ(g.Imagem().size(), g.size());
  EXPECT_EQ(g.Canvas()->Pixel(area.left() + 3, area.top() + 3), clBlack);
  g.YAxis()->SetNumberOfDivisions(6);
  g.repaint();
  EXPECT_EQ(g.YAxis2()->NumberOfDivisions(), 6);
  EXPECT_EQ(g.Imagem().size(), g.size());
}

TEST(dvlGraph, NumbersStepOverDivisionsTooSmallForThem) {
  const struct {
    int divisao, tamanho, passo;
  } casos[] = {{30, 18, 1}, {21, 18, 1}, {20, 18, 2}, {10, 18, 3}, {6, 18, 4}, {16, 10, 1}, {8, 10, 2}, {0, 10, 1}};
  // The cases fit a room of 3 pixels beyond the number's size. Size 18 needs 21: a division of 21
  // takes every number, 20 takes every second, and 6 takes every fourth (24 pixels). A division of
  // zero gives 1 instead of a division by zero.
  for (const auto& c : casos) EXPECT_EQ(PassoNumerosEixo(c.divisao, c.tamanho), c.passo) << c.divisao << "/" << c.tamanho;
}

// A small graph, as the metabolic screen draws fifteen of them: its numbers never run together.
TEST(dvlGraph, NumbersOfASmallGraphDoNotOverlap) {
  TdvlGraph g;
  g.LimpaTitulos();
  Configura(g, 4, 10, 4, 6);
  g.XAxis()->SetScalePerDivision(0.5f);
  g.XAxis()->SetNumberOfDecimals(1);
  g.YAxis()->SetScalePerDivision(25);
  g.Repinta();
  TCanvasGravador papel(QSize(400, 400));
  // Printing to a recorder exposes every TextOut with its font and alignment, which the screen
  // image cannot give.
  g.PrinterCanvas = &papel;
  ASSERT_TRUE(g.Imprime(0, 0, 1, 1, 96, 96));
  QList<QRect> numeros;
  for (const TChamadaCanvas& c : papel.Do("TextOut")) {
    // The font must be restored before measuring, because width and height depend on it.
    papel.Font = c.Font;
    const int largura = papel.TextWidth(c.Texto);
    int esquerda = c.Args[0];
    // In the Windows alignment flags TA_CENTER contains the TA_RIGHT bit, so centring has to be
    // tested first and with all its bits; otherwise centred text would be taken for right-aligned.
    if ((c.Alinhamento & TA_CENTER) == TA_CENTER)
      esquerda -= largura / 2;
    else if (c.Alinhamento & TA_RIGHT)
      esquerda -= largura;
    numeros << QRect(esquerda, c.Args[1], largura, papel.TextHeight(c.Texto));
  }
  // Guards against an empty pass: with no numbers the pair loop would compare nothing.
  ASSERT_GE(numeros.size(), 4);
  for (int i = 0; i < numeros.size(); ++i)
    for (int j = i + 1; j < numeros.size(); ++j)
      EXPECT_FALSE(numeros[i].intersects(numeros[j]))
          << papel.Do("TextOut")[i].Texto.toStdString() << " " << numeros[i].x() << "," << numeros[i].y() << " "
          << numeros[i].width() << "x" << numeros[i].height() << " / " << papel.Do("TextOut")[j].Texto.toStdString()
          << " " << numeros[j].x() << "," << numeros[j].y() << " " << numeros[j].width() << "x" << numeros[j].height();
}

// A point that is not a number or is infinite has no place: the lines to and from it are not drawn, on the
// screen nor at repaint, and the rest of the series is drawn as without it.
TEST(dvlGraph, NoLineToOrFromAPointThatIsNotANumber) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // One drawing call: a line to the point when linha is true, otherwise a move.
  struct Passo {
    bool linha;
    float x, y;
  };
  struct Caso {
    const char* nome;
    // The second list draws what should remain of the first, using only finite points. An invalid
    // point also cancels the line after it, but the end of that cancelled line becomes the next
    // starting position, as the move to (50, 10) in the last case shows.
    std::vector<Passo> passos, semOsPontos;
  };
  const Caso casos[] = {
      {"linha ate nan", {{false, 10, 10}, {true, nan, 20}, {true, 30, 30}}, {}},
      {"linha ate infinito",
       {{false, 10, 10}, {true, 20, inf}, {true, 30, 30}, {true, 40, 10}},
       {{false, 30, 30}, {true, 40, 10}}},
      {"inicio em nan", {{false, nan, nan}, {true, 10, 10}, {true, 20, 20}}, {{false, 10, 10}, {true, 20, 20}}},
      {"menos infinito no meio",
       {{false, 5, 5}, {true, 15, 25}, {true, -inf, 0}, {true, 50, 10}, {true, 55, 20}},
       {{false, 5, 5}, {true, 15, 25}, {false, 50, 10}, {true, 55, 20}}},
  };
  for (const Caso& c : casos) {
    TdvlGraph com, sem;
    for (const auto& [g, passos] : {std::pair{&com, &c.passos}, std::pair{&sem, &c.semOsPontos}}) {
      Configura(*g);
      g->SetAtualizarControles(false);
      g->Repinta();
      g->SetPlotColor(clRed);
      for (const Passo& p : *passos) p.linha ? g->LineScaledTo(p.x, p.y) : g->MoveScaledTo(p.x, p.y);
      g->DrawSymbolScaled(nan, 10);
      g->Repinta();
    }
    int vermelhos = 0;
    for (int y = 0; y < com.Imagem().height(); ++y)
      for (int x = 0; x < com.Imagem().width(); ++x) {
        // Red pixels are counted in the reference graph, so two blank images cannot pass as equal
        // unless the case expects nothing to be drawn.
        vermelhos += PixelTela(sem, x, y) == clRed;
        ASSERT_EQ(PixelTela(com, x, y), PixelTela(sem, x, y)) << c.nome << " " << x << "," << y;
      }
    EXPECT_EQ(vermelhos > 0, !c.semOsPontos.empty()) << c.nome;
  }
}
