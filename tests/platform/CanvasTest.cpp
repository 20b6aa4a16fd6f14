/*
 * Fixes, pixel by pixel, what TCanvas draws: lines, shapes, fills, text, clipping, pen modes and
 * colours, on images and on a printer page. Drawings are compared with known pixels, with
 * QPainter, or with the same figure drawn another way, such as twice in exclusive-or or cut short
 * near the image. Pen, Brush, Font, clip rectangle and pen position are state kept by the canvas
 * between calls, so a test sets them before drawing and resets them where needed. Further tests
 * cover the recording canvas and the widget that paints from a stored image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

#include "Canvas.h"
#include "CanvasWidget.h"
#include "TestEnv.h"

namespace {

// The fixed seed gives the same noise in each run. Varied pixels matter for exclusive-or, where a
// flat background could hide a wrong colour. The alpha byte is set to 0xFF, as Format_RGB32
// expects.
QImage Ruido(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator gerador(42);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, 0xFF000000u | (gerador.generate() & 0xFFFFFF));
  return img;
}

// A new QImage holds uninitialised pixels, so it has to be filled before anything is compared.
QImage Branca(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

struct FiguraXor {
  const char* nome;
  std::function<void(TCanvas&)> desenha;
};

}  // namespace

TEST(Canvas, ExclusiveOrDrawnTwiceRestoresTheImageExactly) {
  const FiguraXor figuras[] = {
      {"linha fina", [](TCanvas& c) { c.MoveTo(3, 5), c.LineTo(90, 61); }},
      {"linha larga", [](TCanvas& c) { c.Pen.Width = 4, c.MoveTo(10, 80), c.LineTo(70, 12); }},
      {"tracejada", [](TCanvas& c) { c.Pen.Style = psDashDot, c.MoveTo(0, 50), c.LineTo(99, 50); }},
      {"polilinha",
       [](TCanvas& c) {
         c.Polyline({{5, 5}, {50, 40}, {5, 70}, {90, 90}});
       }},
      {"polilinha larga",
       [](TCanvas& c) {
         c.Pen.Width = 3, c.Polyline({{5, 5}, {50, 40}, {5, 70}});
       }},
      {"retangulo", [](TCanvas& c) { c.Brush.Color = clBlue, c.Rectangle(10, 10, 60, 40); }},
      {"elipse", [](TCanvas& c) { c.Pen.Width = 2, c.Ellipse(20, 20, 80, 70); }},
      {"poligono",
       [](TCanvas& c) {
         c.Polygon({{50, 5}, {95, 90}, {5, 90}});
       }},
      {"recortada",
       [](TCanvas& c) { c.SetClipRect(QRect(20, 20, 30, 30)), c.MoveTo(0, 0), c.LineTo(99, 99); }},
  };
  // x ^ p ^ p is x, and pmNotXor inverts twice, so a second identical drawing must undo the first.
  // This holds only if both touch the same pixels with the same colour.
  for (TPenMode modo : {pmXor, pmNotXor}) {
    for (const auto& f : figuras) {
      SCOPED_TRACE(f.nome);
      QImage img = Ruido(100, 100);
      const QImage original = img;
      TCanvas c(&img);
      c.Pen.Color = RGB(200, 30, 90);
      c.Pen.Mode = modo;
      f.desenha(c);
      // Guards against a figure that draws nothing, which would pass the restore check below
      // trivially.
      EXPECT_NE(img, original);
      // The figure may have changed width, style, brush or clip, so the state goes back to what
      // the first drawing started from. Otherwise the second would cover other pixels.
      c.Pen = TPen{RGB(200, 30, 90), 1, psSolid, modo};
      c.Brush = TBrush{};
      c.ClearClipRect();
      f.desenha(c);
      EXPECT_EQ(img, original);
    }
  }
}

TEST(Canvas, NotXorOnWhiteDrawsThePenColour) {
  QImage img = Branca(20, 20);
  TCanvas c(&img);
  c.Pen.Mode = pmNotXor;
  c.Pen.Color = clRed;
  c.MoveTo(0, 3);
  c.LineTo(10, 3);
  // The result is the inverse of pen xor background: white ^ red is 0x00FFFF, and its inverse
  // 0xFF0000 is red again.
  EXPECT_EQ(c.Pixel(4, 3), clRed);
}

TEST(Canvas, LineLeavesOutItsEndPixel) {
  struct Caso {
    QPoint de, para;
    QVector<QPoint> pintados;
  };
  // Horizontal, upward, diagonal and empty lines. From (1,1) to (5,1) four pixels are painted, x =
  // 1 to 4; a line ending where it starts paints none.
  const Caso casos[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{2, 6}, {2, 3}, {{2, 6}, {2, 5}, {2, 4}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{4, 4}, {4, 4}, {}},
  };
  for (const Caso& caso : casos) {
    QImage img = Branca(10, 10);
    TCanvas c(&img);
    c.MoveTo(caso.de.x(), caso.de.y());
    c.LineTo(caso.para.x(), caso.para.y());
    // Counting the whole image catches stray pixels that checking the expected ones alone would
    // miss.
    int pretos = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) pretos += c.Pixel(x, y) == clBlack;
    EXPECT_EQ(pretos, caso.pintados.size());
    for (const QPoint& p : caso.pintados) EXPECT_EQ(c.Pixel(p.x(), p.y()), clBlack) << p.x() << "," << p.y();
    // The pen still moves to the end point, though that pixel is left out, so a following LineTo()
    // begins there and paints it.
    EXPECT_EQ(c.PenPos(), caso.para);
  }
}

TEST(Canvas, DashedThinLineFollowsItsPatternAndFillsGapsWithASolidBrush) {
  QImage img = Branca(40, 3);
  TCanvas c(&img);
  c.Pen.Style = psDash;
  c.Brush.Color = clYellow;
  c.MoveTo(0, 1);
  c.LineTo(40, 1);
  EXPECT_EQ(c.Pixel(0, 1), clBlack);
  // The dash is 18 pixels on and 6 off: 0 to 17 in the pen's colour, 18 to 23 in the brush's, and
  // 24 starts the next dash.
  EXPECT_EQ(c.Pixel(17, 1), clBlack);
  EXPECT_EQ(c.Pixel(18, 1), clYellow);
  EXPECT_EQ(c.Pixel(23, 1), clYellow);
  EXPECT_EQ(c.Pixel(24, 1), clBlack);
  c.Brush.Style = bsClear;
  c.Pen.Color = clRed;
  c.MoveTo(0, 2);
  c.LineTo(40, 2);
  // With a clear brush the gap, here pixel 20, keeps the background.
  EXPECT_EQ(c.Pixel(20, 2), clWhite);
}

TEST(Canvas, RectangleOutlinesInsideItsBoxAndFillsWithTheBrush) {
  QImage img = Branca(12, 12);
  TCanvas c(&img);
  c.Brush.Color = clRed;
  // Right and bottom are left out: the outline runs from 2 to 6 and the brush fills 3 to 5, so
  // (7,7) stays white.
  c.Rectangle(2, 2, 7, 7);
  EXPECT_EQ(c.Pixel(2, 2), clBlack);
  EXPECT_EQ(c.Pixel(6, 6), clBlack);
  EXPECT_EQ(c.Pixel(4, 4), clRed);
  EXPECT_EQ(c.Pixel(7, 7), clWhite);
  EXPECT_EQ(c.Pixel(1, 1), clWhite);
  // FillRect() takes a QRect of width and height, covering 8 and 9, and uses the brush without an
  // outline.
  c.FillRect(QRect(8, 8, 2, 2));
  EXPECT_EQ(c.Pixel(9, 9), clRed);
  EXPECT_EQ(c.Pixel(10, 10), clWhite);
}

TEST(Canvas, ClipRectangleLimitsEveryDrawing) {
  QImage img = Branca(20, 20);
  TCanvas c(&img);
  // The clip covers 5 to 9 in both directions, so the line shows on those columns alone, and the
  // fill at rows 0 to 2 falls wholly outside until ClearClipRect().
  c.SetClipRect(QRect(5, 5, 5, 5));
  c.MoveTo(0, 7);
  c.LineTo(20, 7);
  c.Brush.Color = clBlue;
  c.FillRect(QRect(0, 0, 20, 3));
  EXPECT_EQ(c.Pixel(4, 7), clWhite);
  EXPECT_EQ(c.Pixel(5, 7), clBlack);
  EXPECT_EQ(c.Pixel(9, 7), clBlack);
  EXPECT_EQ(c.Pixel(10, 7), clWhite);
  EXPECT_EQ(c.Pixel(1, 1), clWhite);
  c.ClearClipRect();
  c.FillRect(QRect(0, 0, 20, 3));
  EXPECT_EQ(c.Pixel(1, 1), clBlue);
}

// A solid fill sets exactly the pixels a painter's fill sets, on both 32-bit formats, across
// the image's edges and inside a clip rectangle.
TEST(Canvas, SolidFillMatchesThePainter) {
  const struct {
    QImage::Format formato;
    QRect retangulo;
    std::optional<QRect> clip;
  } casos[] = {{QImage::Format_RGB32, QRect(3, 0, 1, 20), {}},
               {QImage::Format_RGB32, QRect(-4, 15, 30, 9), {}},
               {QImage::Format_ARGB32, QRect(2, 2, 12, 12), QRect(5, 6, 4, 20)},
               {QImage::Format_RGB32, QRect(25, 25, 3, 3), {}}};
  for (const auto& caso : casos) {
    // esperada starts as a copy of the same noise, so pixels that neither fill should touch are
    // compared too.
    QImage nossa = Ruido(20, 20).convertToFormat(caso.formato), esperada = nossa;
    TCanvas c(&nossa);
    c.Brush.Color = RGB(10, 200, 30);
    if (caso.clip) c.SetClipRect(*caso.clip);
    c.FillRect(caso.retangulo);
    {
      QPainter p(&esperada);
      if (caso.clip) p.setClipRect(*caso.clip);
      p.fillRect(caso.retangulo, QColor(10, 200, 30));
    }
    EXPECT_EQ(nossa, esperada) << caso.retangulo.x() << "," << caso.retangulo.y();
  }
}

TEST(Canvas, TextAlignmentPlacesTheTextAroundItsPoint) {
  QImage img = Branca(200, 60);
  TCanvas c(&img);
  c.Font.Size = 12;
  // With a clear brush TextOut() paints no background box, so the pixels that are not white belong
  // to the letters.
  c.Brush.Style = bsClear;
  const int w = c.TextWidth("MMMM");
  ASSERT_GT(w, 10);
  struct Caso {
    int alinhamento;
    int esquerda;
  };
  for (const Caso caso : {Caso{TA_LEFT, 100}, Caso{TA_RIGHT, 100 - w}, Caso{TA_CENTER, 100 - w / 2}}) {
    img.fill(Qt::white);
    c.SetTextAlign(caso.alinhamento | TA_TOP);
    c.TextOut(100, 10, "MMMM");
    // The start values lie outside the image on the wrong sides, so text that was not drawn at all
    // fails both checks. The tolerances leave room for the blank margins of the outer letters.
    int menor = 200, maior = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x)
        if (c.Pixel(x, y) != clWhite) menor = std::min(menor, x), maior = std::max(maior, x);
    EXPECT_NEAR(menor, caso.esquerda, 2) << caso.alinhamento;
    EXPECT_NEAR(maior, caso.esquerda + w, 3) << caso.alinhamento;
  }
  // The last pass was centred, yet the pen stands a full text width right of the given point: the
  // move does not depend on the alignment.
  EXPECT_EQ(c.PenPos(), QPoint(100 + w, 10));
}

TEST(Canvas, FontPointSizesFollowTheCanvasPixelsPerInch) {
  QImage img = Branca(10, 10);
  TCanvas c(&img);
  c.Font.Size = 9;
  const int h96 = c.TextHeight("Hg");
  c.SetPixelsPerInch(300);
  // A point is 1/72 inch, so 9 points are 12 pixels at 96 per inch and 37.5 at 300. The height
  // must grow by 300 / 96 = 3.125, give or take rounding.
  EXPECT_NEAR(c.TextHeight("Hg"), h96 * 300 / 96, 3);
  EXPECT_FALSE(c.IsPrinter());
}

TEST(Canvas, SystemColoursFollowThePalette) {
  const QPalette p = QApplication::palette();
  EXPECT_EQ(ParaQColor(clBtnFace), p.color(QPalette::Button));
  EXPECT_EQ(ParaQColor(clBtnHighlight), p.color(QPalette::Light));
  EXPECT_EQ(ParaQColor(clBtnShadow), p.color(QPalette::Dark));
  EXPECT_EQ(ParaQColor(clWindow), p.color(QPalette::Base));
  EXPECT_EQ(ParaQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
  // A colour word keeps red in its low byte, so (1, 2, 3) reads 0x030201, the reverse of QRgb's
  // order.
  EXPECT_EQ(DeQColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(Canvas, PainterCanvasDrawsOnAPrinterPage) {
  const QString arquivo = TestEnv::NovaPasta() + "/pagina.pdf";
  QPdfWriter pdf(arquivo);
  pdf.setResolution(300);
  QPainter pintor(&pdf);
  TCanvas c(&pintor, 300, true);
  EXPECT_TRUE(c.IsPrinter());
  EXPECT_EQ(c.PixelsPerInch(), 300);
  EXPECT_EQ(c.LogPixelsX(), 300);
  c.Pen.Width = 3;
  c.MoveTo(100, 100);
  c.LineTo(1000, 100);
  c.TextOut(100, 200, "Título");
  // The PDF is completed when the painter ends, so the file's size can be trusted only after this.
  pintor.end();
  EXPECT_GT(QFileInfo(arquivo).size(), 100);
}

TEST(Canvas, RecorderKeepsEachCallWithItsState) {
  TCanvasGravador c(QSize(50, 50));
  c.Pen.Color = clRed;
  c.Pen.Mode = pmNotXor;
  c.MoveTo(1, 2);
  c.LineTo(30, 40);
  c.SetClipRect(QRect(0, 0, 10, 10));
  c.TextOut(3, 4, "x");
  // MoveTo, LineTo, SetClipRect and TextOut make the four; assigning Pen fields records nothing by
  // itself but shows up in the state kept with the next call.
  ASSERT_EQ(c.Chamadas.size(), 4);
  // A LineTo entry holds the start point as well as the end, so it can be read without looking for
  // the MoveTo before it.
  EXPECT_EQ(c.Do("LineTo")[0].Args, (QVector<int>{1, 2, 30, 40}));
  EXPECT_EQ(c.Do("LineTo")[0].Pen.Mode, pmNotXor);
  EXPECT_EQ(c.Do("TextOut")[0].Clip, QRect(0, 0, 10, 10));
  // The recorder draws as well as records: not-xor of red leaves red only over white, as shown
  // above.
  EXPECT_EQ(c.Pixel(1, 2), clRed);
}

namespace {
// Counts the calls to Renderiza(), so the test can tell a full redraw from a mere copy of the
// stored image to the screen.
class WidgetContador : public TCanvasWidget {
 public:
  int renders = 0;

 protected:
  void Renderiza(TCanvas& canvas) override {
    ++renders;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(QRect(QPoint(0, 0), canvas.Size()));
  }
};
}  // namespace

TEST(CanvasWidget, PaintBlitsWithoutRenderingAgain) {
  WidgetContador w;
  w.resize(80, 60);
  w.Repinta();
  EXPECT_EQ(w.renders, 1);
  // Drawn straight on the stored image, outside Renderiza(). If painting rendered again, the white
  // fill would wipe this line out.
  w.Canvas()->Pen.Color = clRed;
  w.Canvas()->MoveTo(0, 10);
  w.Canvas()->LineTo(80, 10);
  const QImage tela = w.grab().toImage();
  EXPECT_EQ(w.renders, 1);
  EXPECT_EQ(DeQColor(tela.pixelColor(40, 10)), clRed);
  EXPECT_EQ(DeQColor(tela.pixelColor(40, 20)), clWhite);
  // A new size makes the stored image useless, so the next paint renders once more at 100 by 70.
  w.resize(100, 70);
  w.grab();
  EXPECT_EQ(w.renders, 2);
  EXPECT_EQ(w.Imagem().size(), QSize(100, 70));
}

// Many wide lines at once colour exactly the pixels that drawing them one by one
// colours, inside the clip rectangle.
TEST(Canvas, WideLinesAtOnceMatchLinesDrawnOneByOne) {
  QImage a(120, 90, QImage::Format_RGB32), b(120, 90, QImage::Format_RGB32);
  a.fill(Qt::white);
  b.fill(Qt::white);
  TCanvas ca(&a), cb(&b);
  QVector<QLine> linhas;
  // The multipliers scatter 40 short strokes, some of them crossing or missing the clip. The
  // offsets include zero length: i = 33 gives a line from (14,72) to itself, which both ways of
  // drawing must treat alike.
  for (int i = 0; i < 40; ++i) {
    const int x = (i * 37) % 110 + 3, y = (i * 53) % 80 + 3;
    linhas.append(QLine(x, y, x + (i % 4) - 1, y + (i % 3 == 0 ? 0 : (i % 5) - 2)));
  }
  // Both canvases get the same state, so Linhas() and the MoveTo()/LineTo() pairs are the only
  // difference.
  for (TCanvas* c : {&ca, &cb}) {
    c->Pen.Width = 3;
    c->Pen.Color = clRed;
    c->SetClipRect(QRect(10, 5, 90, 70));
  }
  ca.Linhas(linhas);
  for (const QLine& l : linhas) {
    cb.MoveTo(l.x1(), l.y1());
    cb.LineTo(l.x2(), l.y2());
  }
  EXPECT_EQ(a, b);
}

// A thin line to or from a point far outside the image, up to the ends of the int range, puts in the
// image exactly the pixels of the same line cut short just outside it (a line's pixels
// do not change when its run and rise are scaled by the same whole number), the style pattern included
// when the line starts inside. How soon it returns is measured by bench_LinhaFina.
TEST(Canvas, ThinLineToAFarPointDrawsItsPartInside) {
  constexpr int Minimo = std::numeric_limits<int>::min(), Maximo = std::numeric_limits<int>::max();
  struct Caso {
    const char* nome;
    QPoint de, para;          // the line drawn
    QPoint curtoDe, curtoPara;  // the same line, ending just outside the image
    TPenStyle estilo;
  };
  // Each short line keeps the slope of its long one: a run of 1000000000 and rise of 300000000
  // becomes 100 and 30. From 64 to INT_MIN the run is 2147483712, more than an int holds, so
  // differences need a wider type.
  const Caso casos[] = {
      {"longe a direita", {10, 20}, {10 + 1000000000, 20 + 300000000}, {10, 20}, {110, 50}, psDash},
      {"longe acima", {30, 70}, {30 + 20000000, 70 - 100000000}, {30, 70}, {46, -10}, psDashDot},
      {"ate INT_MIN", {64, 32}, {Minimo, Minimo / 2}, {64, 32}, {-16, -8}, psDot},
      {"ate INT_MAX", {0, 0}, {Maximo, 0}, {0, 0}, {120, 0}, psDash},
      {"de INT_MIN", {Minimo, 40}, {60, 40}, {-10, 40}, {60, 40}, psSolid},
      {"de longe a longe", {50 - 700000000, 40 + 300000000}, {50 + 700000000, 40 - 300000000},
       {50 - 70, 40 + 30}, {50 + 70, 40 - 30}, psSolid},
      {"fora", {-500, -500}, {Minimo, Maximo}, {-500, -500}, {-501, -499}, psSolid},
  };
  for (const Caso& caso : casos) {
    QImage longa = Branca(100, 80), curta = Branca(100, 80);
    for (auto [img, de, para] : {std::tuple{&longa, caso.de, caso.para}, std::tuple{&curta, caso.curtoDe, caso.curtoPara}}) {
      TCanvas c(img);
      c.Pen.Style = caso.estilo;
      c.Brush.Style = bsClear;
      c.MoveTo(de.x(), de.y());
      c.LineTo(para.x(), para.y());
      // The pen must end at the far point itself, not where the drawing was cut.
      EXPECT_EQ(c.PenPos(), para) << caso.nome;
    }
    int pintados = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        pintados += curta.pixel(x, y) != QColor(Qt::white).rgb();
        ASSERT_EQ(longa.pixel(x, y), curta.pixel(x, y)) << caso.nome << " " << x << "," << y;
      }
    // Only the case "fora" may leave the image blank; elsewhere an empty pair would agree without
    // proving anything.
    EXPECT_EQ(pintados > 0, QString(caso.nome) != "fora") << caso.nome;
  }
}

// A thin line's pixels inside the drawing area do not depend on where its ends lie: the same polyline
// drawn on a small image, where its ends fall outside the image or the clip rectangle, puts exactly
// the pixels it puts on a larger image holding it whole, in copy and exclusive-or modes, its style
// pattern carried across the segments. A line to a far point is held whole as the same line cut short
// (scaling a line's run and rise by a whole number keeps its pixels), only solid when it starts far,
// as its pattern starts there.
TEST(Canvas, ThinLinePixelsDoNotDependOnWhereItsEndsLie) {
  constexpr int Minimo = std::numeric_limits<int>::min(), Maximo = std::numeric_limits<int>::max();
  constexpr int Largura = 100, Altura = 80;
  const QPoint origem(200, 200);  // where the small image lies in the large one
  const QImage fundo = Branca(600, 500);
  struct Caso {
    const char* nome;
    QVector<QPoint> pontos;
    // Needed where the points reach too far for any image. From (64,32) the far end has run and
    // rise in the ratio 1 to 2, and (4,-88) keeps it with 60 and 120.
    QVector<QPoint> inteiro;  // the same line held whole in the large image; empty when pontos is
    // Set where the far line starts outside: a dash pattern counts from the first point, so the
    // shortened line would be at a different place in its pattern.
    bool soSolida = false;
  };
  const Caso casos[] = {
      {"dentro",
       {{5, 60}, {12, 58}, {14, 10}, {16, 75}, {19, 55}, {40, 55}, {44, 53}, {48, 55}, {90, 57}, {99, 79}},
       {}},
      {"cruzando as bordas",
       {{-30, 50}, {10, -20}, {25, 95}, {40, 40}, {44, 42}, {70, -5}, {130, 70}, {60, 79}, {99, 0}, {-1, 81}},
       {}},
      {"rente as bordas", {{0, 0}, {99, 0}, {99, 79}, {0, 79}, {0, 0}, {-1, -1}, {100, 80}, {-1, 40}}, {}},
      {"empates", {{0, 0}, {4, 2}, {10, 5}, {8, 9}, {2, 6}, {-2, 8}, {20, 30}, {26, 27}, {29, 33}}, {}},
      {"fora", {{-50, -10}, {150, -1}, {101, 90}, {-3, 200}}, {}},
      {"longe a direita", {{10, 20}, {10 + 1000000000, 20 + 300000000}}, {{10, 20}, {310, 110}}},
      {"ate INT_MIN", {{64, 32}, {48 - (1 << 30), Minimo}}, {{64, 32}, {4, -88}}},
      {"ate INT_MAX", {{0, 40}, {Maximo, 40}}, {{0, 40}, {120, 40}}},
      {"de INT_MIN", {{Minimo, -715827863}, {61, 40}, {90, 10}}, {{-119, -20}, {61, 40}, {90, 10}}, true},
      {"de longe a longe",
       {{50 - 700000000, 40 + 300000000}, {50 + 700000000, 40 - 300000000}},
       {{50 - 140, 40 + 60}, {50 + 140, 40 - 60}},
       true},
  };
  // No clip, a block inside, a single column and a single row; the narrow ones make a line enter
  // and leave within one pixel.
  const std::optional<QRect> recortes[] = {std::nullopt, QRect(20, 15, 50, 40), QRect(37, 0, 1, Altura),
                                           QRect(0, 41, Largura, 1)};
  for (const Caso& caso : casos) {
    const QVector<QPoint>& inteiro = caso.inteiro.isEmpty() ? caso.pontos : caso.inteiro;
    QVector<QPoint> noGrande;
    for (const QPoint& p : inteiro) {
      // The large image must hold the whole line, or it too would be cut and could not serve as
      // the reference.
      ASSERT_TRUE(fundo.rect().contains(p + origem)) << caso.nome;
      noGrande.append(p + origem);
    }
    for (TPenStyle estilo : {psSolid, psDash, psDot, psDashDot, psDashDotDot}) {
      if (caso.soSolida && estilo != psSolid) continue;
      // The clear brush leaves the gaps of a dashed line alone, the solid one fills them with
      // yellow, and the exclusive-or pass would show a pixel painted once too often or too seldom.
      for (auto [pincel, modo] :
           {std::pair{bsClear, pmCopy}, std::pair{bsSolid, pmCopy}, std::pair{bsSolid, pmXor}}) {
        const auto desenha = [&](QImage& img, const QVector<QPoint>& pontos, std::optional<QRect> recorte) {
          TCanvas c(&img);
          c.Pen.Style = estilo;
          c.Pen.Color = clRed;
          c.Pen.Mode = modo;
          c.Brush.Style = pincel;
          c.Brush.Color = clYellow;
          if (recorte) c.SetClipRect(*recorte);
          c.Polyline(pontos);
        };
        // Drawn once per style, brush and mode without a clip, then compared with the small image
        // under each clip.
        QImage grande = fundo;
        desenha(grande, noGrande, std::nullopt);
        for (const std::optional<QRect>& recorte : recortes) {
          QImage pequena = Branca(Largura, Altura);
          desenha(pequena, caso.pontos, recorte);
          int pintados = 0;
          for (int y = 0; y < Altura; ++y)
            for (int x = 0; x < Largura; ++x) {
              // Inside the clip the small image must match the large one shifted by origem;
              // outside it must still be white.
              const QRgb esperado = !recorte || recorte->contains(x, y) ? grande.pixel(origem + QPoint(x, y))
                                                                        : QColor(Qt::white).rgb();
              pintados += pequena.pixel(x, y) != QColor(Qt::white).rgb();
              ASSERT_EQ(pequena.pixel(x, y), esperado)
                  << caso.nome << " estilo " << int{estilo} << " pincel " << int{pincel} << " modo "
                  << int{modo} << " recorte " << (recorte ? recorte->x() : -1) << " em " << x << "," << y;
            }
          // A narrow clip may rightly miss the whole figure, so the check that something was
          // painted is made only without one.
          if (!recorte) {
            EXPECT_EQ(pintados > 0, QString(caso.nome) != "fora") << caso.nome;
          }
        }
      }
    }
  }
}
