/*
 * Draws lines, figures, text and images on a QImage or through a caller's QPainter, using the
 * current pen, brush, font, clip and pen position. Thin lines on an image are written straight
 * into its pixels; other drawing goes through PintaDireto, which runs a painter, or
 * PintaComMascara, which combines colours by raster mode. Drawing methods end in Avisa, which
 * calls OnDesenho when it is set. The recording subclass stores the arguments and drawing state of
 * a call and also forwards it to the base, so its own image gets painted.
 */
#include "Canvas.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Always sets grupo: Active, except for indices 17 and 19, which take their colour from the
// Disabled group. An index outside the table gives the window colour.
QPalette::ColorRole PapelDoSistema(int indice, QPalette::ColorGroup& grupo) {
  grupo = QPalette::Active;
  switch (indice) {
    case 0:   // scroll bar
    case 15:  // button face
    case 10:
    case 11:
      return QPalette::Button;
    case 1:   // desktop
    case 12:  // application workspace
      return QPalette::Mid;
    case 2:
    case 13:
      return QPalette::Highlight;
    case 3:
      return QPalette::Midlight;
    case 4:
    case 5:
      return QPalette::Base;
    case 6:
    case 21:
      return QPalette::Shadow;
    case 7:
    case 8:
      return QPalette::Text;
    case 9:
    case 14:
      return QPalette::HighlightedText;
    case 16:
      return QPalette::Dark;
    case 17:
      grupo = QPalette::Disabled;
      return QPalette::Text;
    case 18:
      return QPalette::ButtonText;
    case 19:
      grupo = QPalette::Disabled;
      return QPalette::WindowText;
    case 20:
      return QPalette::Light;
    case 22:
      return QPalette::Midlight;
    case 23:
      return QPalette::ToolTipText;
    case 24:
      return QPalette::ToolTipBase;
    default:
      return QPalette::Window;
  }
}

// Bit operation of a raster mode on 24-bit colours.
std::uint32_t Rop(TPenMode modo, std::uint32_t p, std::uint32_t d) {
  switch (modo) {
    case pmBlack:
      return 0;
    case pmWhite:
      return 0xFFFFFF;
    case pmNop:
      return d;
    case pmNot:
      return ~d;
    case pmCopy:
      return p;
    case pmNotCopy:
      return ~p;
    case pmMergePenNot:
      return p | ~d;
    case pmMaskPenNot:
      return p & ~d;
    case pmMergeNotPen:
      return ~p | d;
    case pmMaskNotPen:
      return ~p & d;
    case pmMerge:
      return p | d;
    case pmNotMerge:
      return ~(p | d);
    case pmMask:
      return p & d;
    case pmNotMask:
      return ~(p & d);
    case pmXor:
      return p ^ d;
    case pmNotXor:
      return ~(p ^ d);
  }
  return p;
}

// On and off runs in pixels of the width-1 styled pens.
const QVector<int>& PadraoTraco(TPenStyle estilo) {
  static const QVector<int> tracejado{18, 6}, pontilhado{3, 3}, tracoPonto{9, 6, 3, 6},
      tracoPontoPonto{9, 3, 3, 3, 3, 3}, vazio;
  switch (estilo) {
    case psDash:
      return tracejado;
    case psDot:
      return pontilhado;
    case psDashDot:
      return tracoPonto;
    case psDashDotDot:
      return tracoPontoPonto;
    default:
      return vazio;
  }
}

Qt::PenStyle EstiloQt(TPenStyle estilo, int largura) {
  // Dashes exist only at width 1: a wider pen is solid whatever its style, unless it is clear.
  if (largura > 1) return estilo == psClear ? Qt::NoPen : Qt::SolidLine;
  switch (estilo) {
    case psDash:
      return Qt::DashLine;
    case psDot:
      return Qt::DotLine;
    case psDashDot:
      return Qt::DashDotLine;
    case psDashDotDot:
      return Qt::DashDotDotLine;
    case psClear:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

Qt::BrushStyle EstiloQt(TBrushStyle estilo) {
  switch (estilo) {
    case bsSolid:
      return Qt::SolidPattern;
    case bsClear:
      return Qt::NoBrush;
    case bsHorizontal:
      return Qt::HorPattern;
    case bsVertical:
      return Qt::VerPattern;
    case bsFDiagonal:
      return Qt::FDiagPattern;
    case bsBDiagonal:
      return Qt::BDiagPattern;
    case bsCross:
      return Qt::CrossPattern;
    case bsDiagCross:
      return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

// The mask drops the alpha byte, leaving red, green and blue in the order the image's QRgb pixels
// use, which need not be that of TColor.
std::uint32_t Rgb24(TColor cor) { return ParaQColor(cor).rgb() & 0xFFFFFF; }

}  // namespace

// A value whose top byte marks a system colour carries an index in its low byte. It is looked up
// in the palette at each call, so a palette change shows at the next drawing.
QColor ParaQColor(TColor cor) {
  if ((cor & 0xFF000000u) == clSystemColor) {
    QPalette::ColorGroup grupo;
    const QPalette::ColorRole papel = PapelDoSistema(static_cast<int>(cor & 0xFF), grupo);
    return QApplication::palette().color(grupo, papel);
  }
  return QColor(GetRValue(cor), GetGValue(cor), GetBValue(cor));
}

TColor DeQColor(const QColor& cor) { return RGB(cor.red(), cor.green(), cor.blue()); }

// An opaque fill of area on a 32-bit image written straight into its lines: the pixels a
// painter would set, without the cost of starting one (live traces erase a column per
// sample). False when the image is not such an image.
static bool CanvasPreencheSolido(QImage* imagem, const QRect& area, QRgb valor) {
  if (!imagem || imagem->isNull() ||
      (imagem->format() != QImage::Format_RGB32 && imagem->format() != QImage::Format_ARGB32))
    return false;
  // Nothing to paint counts as done; returning false would send FillRect to start a painter for no
  // pixels.
  if (area.isEmpty()) return true;
  uchar* bits = imagem->bits();
  const qsizetype linha = imagem->bytesPerLine();
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::fill_n(reinterpret_cast<QRgb*>(bits + y * linha) + area.left(), area.width(), valor);
  return true;
}

// Pixels per inch an image declares (96 for a new image).
static int CanvasPppDaImagem(const QImage* imagem) {
  if (!imagem || imagem->isNull()) return 96;
  // Converts dots per metre to dots per inch: 3780 x 0.0254 is 96.01, so 96.
  const int ppp = static_cast<int>(std::lround(imagem->dotsPerMeterY() * 0.0254));
  return ppp > 0 ? ppp : 96;
}

TCanvas::TCanvas(QImage* imagem) : TCanvas(imagem, false, CanvasPppDaImagem(imagem)) {
  // Pixels are later written as 32-bit QRgb values, so any other format is replaced in the
  // caller's own image. The null test comes first because a null image has nothing to convert.
  if (imagem_ && !imagem_->isNull() && imagem_->format() != QImage::Format_RGB32 &&
      imagem_->format() != QImage::Format_ARGB32)
    *imagem_ = imagem_->convertToFormat(QImage::Format_RGB32);
}

// Only stores the pointer and must not look at the image: TCanvasGravador passes the address of
// its member Quadro before that member is constructed.
TCanvas::TCanvas(QImage* imagem, bool impressora, int ppp)
    : imagem_(imagem), impressora_(impressora), pppDispositivo_(ppp), pppFonte_(ppp) {}

TCanvas::TCanvas(QPainter* pintor, int ppp, bool impressora)
    : pintor_(pintor), impressora_(impressora), pppDispositivo_(ppp), pppFonte_(ppp) {}

TCanvas::~TCanvas() = default;

// An image answers with its own density, read at each call, whereas dash lengths and font sizes
// use the values kept at construction.
int TCanvas::LogPixelsX() const {
  if (imagem_) return static_cast<int>(std::lround(imagem_->dotsPerMeterX() * 0.0254));
  return pppDispositivo_;
}

int TCanvas::LogPixelsY() const {
  if (imagem_) return static_cast<int>(std::lround(imagem_->dotsPerMeterY() * 0.0254));
  return pppDispositivo_;
}

QSize TCanvas::Size() const {
  if (imagem_) return imagem_->size();
  if (pintor_ && pintor_->device()) return QSize(pintor_->device()->width(), pintor_->device()->height());
  return {};
}

// The corners are inclusive and the pixel loops use them directly as bounds. A clip wholly outside
// the canvas leaves an empty rectangle, whose bottom lies above its top, so those loops don't run.
QRect TCanvas::AreaUtil() const {
  QRect area(QPoint(0, 0), Size());
  if (clip_) area &= *clip_;
  return area;
}

void TCanvas::Avisa() {
  if (OnDesenho) OnDesenho();
}

QFont TCanvas::FonteQt() const {
  QFont f(Font.Name);
  // A positive Height is taken as pixels and wins over Size, which is in points: 10 points at 96
  // per inch is 13.33, so 13 pixels. The floor of 1 is there because Qt rejects a pixel size of
  // zero.
  f.setPixelSize(Font.Height > 0 ? Font.Height
                                  : std::max(1, static_cast<int>(std::lround(Font.Size * pppFonte_ / 72.0))));
  f.setBold(Font.Bold);
  f.setItalic(Font.Italic);
  f.setUnderline(Font.Underline);
  return f;
}

namespace {

void AplicaPixel(QRgb& pixel, std::uint32_t cor24, TPenMode modo) {
  // The mode sees only the 24 colour bits, and the result is made opaque whatever alpha the pixel
  // had.
  pixel = 0xFF000000u | (Rop(modo, cor24, pixel & 0xFFFFFF) & 0xFFFFFF);
}

}  // namespace

void TCanvas::Plota(int x, int y, std::uint32_t cor24, TPenMode modo, const QRect& area) {
  if (!area.contains(x, y)) return;
  AplicaPixel(reinterpret_cast<QRgb*>(imagem_->scanLine(y))[x], cor24, modo);
}

template <typename F>
void TCanvas::PintaDireto(F desenho) {
  if (pintor_) {
    pintor_->save();
    pintor_->setRenderHint(QPainter::Antialiasing, false);
    if (clip_) pintor_->setClipRect(*clip_);
    desenho(*pintor_);
    pintor_->restore();
    return;
  }
  if (!imagem_ || imagem_->isNull()) return;
  QPainter p(imagem_);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (clip_) p.setClipRect(*clip_);
  desenho(p);
}

// Renders the figure as a coverage mask and applies the raster mode to each covered
// pixel once, so that exclusive-or figures undo themselves exactly.
template <typename F>
void TCanvas::PintaComMascara(TColor cor, TPenMode modo, F desenho) {
  if (!imagem_ || imagem_->isNull()) return;
  QImage mascara(imagem_->size(), QImage::Format_Grayscale8);
  mascara.fill(0);
  {
    // The inner block ends the painter before the mask is read.
    QPainter p(&mascara);
    p.setRenderHint(QPainter::Antialiasing, false);
    desenho(p);
  }
  const QRect area = AreaUtil();
  const std::uint32_t pen = Rgb24(cor);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uchar* m = mascara.constScanLine(y);
    auto* linha = reinterpret_cast<QRgb*>(imagem_->scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x)
      if (m[x]) AplicaPixel(linha[x], pen, modo);
  }
}

void TCanvas::MoveTo(int x, int y) { posicao_ = QPoint(x, y); }

// What thin lines need of the pen, the brush and the image, worked out once for a figure.
struct TCanvas::TracoFino {
  QVector<int> padrao;  // dash runs in device pixels; empty for a solid pen
  // Sum of the runs, and the period of the pattern; zero marks an unbroken line.
  int total = 0;
  // With a solid brush the gaps are painted in the brush colour; otherwise they are left as they
  // were.
  bool fundo = false;
  QRect area;
  std::uint32_t pen = 0, corFundo = 0;
  TPenMode modo = pmCopy;
  // Points into the image's own memory, so it holds only while the image is neither replaced nor
  // shared; build a new one for each figure.
  uchar* bits = nullptr;
  qsizetype bytesPorLinha = 0;
};

// Needs an image canvas, which the callers test. A null image gives an empty area, and
// LinhaFinaRecortada then writes nothing.
TCanvas::TracoFino TCanvas::PreparaTracoFino() {
  TracoFino t;
  // The runs are 96-dpi pixels, stretched to the device's resolution.
  t.padrao = PadraoTraco(Pen.Style);
  // At 300 pixels per inch the runs 18 and 6 become 56 and 19. No run may drop to zero, since the
  // walk along the pattern leaves a run when its count reaches the run's length.
  if (!t.padrao.isEmpty())  // writing into an empty vector would allocate one for every solid figure
    for (int& n : t.padrao) n = std::max(1, static_cast<int>(std::lround(n * pppDispositivo_ / 96.0)));
  for (int n : t.padrao) t.total += n;
  t.fundo = Brush.Style == bsSolid;
  t.area = AreaUtil();
  t.pen = Rgb24(Pen.Color);
  t.corFundo = Rgb24(Brush.Color);
  t.modo = Pen.Mode;
  t.bits = imagem_->bits();
  t.bytesPorLinha = imagem_->bytesPerLine();
  return t;
}

namespace {

// Plain Bresenham stepping of passos pixels from p, sx and sy being the byte steps along x and y.
template <typename Pinta>
void Passos(uchar* p, int dx, int dy, qsizetype sx, qsizetype sy, int passos, Pinta pinta) {
  int erro = dx + dy;
  for (int k = 0; k < passos; ++k) {
    pinta(*reinterpret_cast<QRgb*>(p));
    const int e2 = 2 * erro;
    if (e2 >= dy) {
      erro += dy;
      p += sx;
    }
    if (e2 <= dx) {
      erro += dx;
      p += sy;
    }
  }
}

}  // namespace

// Bresenham line without its end pixel; fase carries the style pattern across segments. With both ends
// inside the drawing area every pixel is, so the line is stepped without testing any of them.
void TCanvas::LinhaFina(const TracoFino& t, QPoint de, QPoint para, int& fase) {
  if (!t.area.contains(de) || !t.area.contains(para)) {
    LinhaFinaRecortada(t, de, para, fase);
    return;
  }
  const int dx = std::abs(para.x() - de.x()), dy = -std::abs(para.y() - de.y()), passos = std::max(dx, -dy);
  // A line to its own start paints nothing and leaves fase as it was.
  if (passos == 0) return;
  // Steps in bytes, four to a pixel. When both ends share a coordinate the negative step is
  // chosen, but with a zero length on that axis it is never taken.
  const qsizetype sx = de.x() < para.x() ? 4 : -4,
                  sy = de.y() < para.y() ? t.bytesPorLinha : -t.bytesPorLinha;
  uchar* inicio = t.bits + de.y() * t.bytesPorLinha + de.x() * qsizetype{4};
  const std::uint32_t pen = t.pen, corFundo = t.corFundo;
  // Being generic in aplica, the pixel loop is built separately for copy mode, which then doesn't
  // choose the raster operation at every pixel.
  const auto passa = [&](auto aplica) {
    if (t.total == 0) {
      Passos(inicio, dx, dy, sx, sy, passos, [&](QRgb& pixel) { aplica(pixel, pen); });
      return;
    }
    // The style pattern is followed run by run: resto is the place in the run indice.
    int resto = fase % t.total, indice = 0;
    while (resto >= t.padrao[indice]) resto -= t.padrao[indice++];
    Passos(inicio, dx, dy, sx, sy, passos, [&](QRgb& pixel) {
      if (indice % 2 == 0)
        aplica(pixel, pen);
      else if (t.fundo)
        aplica(pixel, corFundo);
      // Moves to the next run when this one is used up, and back to the first after the last.
      if (++resto == t.padrao[indice]) {
        resto = 0;
        if (++indice == t.padrao.size()) indice = 0;
      }
    });
    // With a period of 24, a segment of 10 pixels starting at phase 20 leaves 6, so the next one
    // begins six pixels into the first run.
    fase = (fase + passos) % t.total;
  };
  if (t.modo == pmCopy)
    passa([](QRgb& pixel, std::uint32_t cor) { pixel = 0xFF000000u | cor; });
  else
    passa([modo = t.modo](QRgb& pixel, std::uint32_t cor) { AplicaPixel(pixel, cor, modo); });
}

// The same line with an end outside the area. Only the steps that can reach the area are taken, each
// pixel placed from its step number (in 64 bits), so a line to a point however far draws its part
// inside the area at once, pixel for pixel as stepping would.
void TCanvas::LinhaFinaRecortada(const TracoFino& t, QPoint de, QPoint para, int& fase) {
  const std::int64_t x0 = de.x(), y0 = de.y(), dx = std::int64_t{para.x()} - x0, dy = std::int64_t{para.y()} - y0;
  const std::int64_t largura = std::abs(dx), altura = std::abs(dy), passos = std::max(largura, altura);
  if (passos == 0) return;
  const int faseInicial = fase;
  // Advanced by the full length before any clipping can return, so the dashes of the next segment
  // fall as if the hidden part had been drawn.
  if (t.total != 0) fase = static_cast<int>((fase + passos) % t.total);

  // The part of the segment within the area and a pixel around it (Liang-Barsky, in double).
  double t0 = 0, t1 = 1;
  // Narrows the visible fraction t0 to t1 by one edge: a negative p means the line is entering and
  // raises t0, a positive one that it is leaving and lowers t1. From x = -51 to 149 with the left
  // edge at 0, p is -200 and q is -50, so t0 becomes 0.25. False means no part is left.
  const auto corta = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  const QRect& a = t.area;
  if (!corta(-static_cast<double>(dx), static_cast<double>(x0 - (a.left() - 1))) ||
      !corta(static_cast<double>(dx), static_cast<double>(a.right() + 1 - x0)) ||
      !corta(-static_cast<double>(dy), static_cast<double>(y0 - (a.top() - 1))) ||
      !corta(static_cast<double>(dy), static_cast<double>(a.bottom() + 1 - y0)))
    return;
  const auto n = static_cast<double>(passos);
  // Two spare steps at either end absorb rounding in the doubles; in the example above, step 50 of
  // 200 becomes 48. Pixels outside are dropped in the loop.
  const std::int64_t primeiro = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(t0 * n)) - 2);
  const std::int64_t ultimo = std::min<std::int64_t>(passos, static_cast<std::int64_t>(std::ceil(t1 * n)) + 2);

  const std::int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Step k of the line: the major axis moves every step, the minor one as rounded here.
  __extension__ using Largo = __int128;  // k x total reaches 2^64 on a line across the whole int range
  // Rounds k x total / passos to the nearest whole number, halves upward, which matches the
  // stepping in Passos: for 4 steps and a height of 2, steps 0 to 3 give 0, 1, 1 and 2.
  const auto menor = [passos](std::int64_t k, std::int64_t total) {
    return static_cast<std::int64_t>((2 * Largo{k} * total + passos) / (2 * Largo{passos}));
  };
  // The limit is exclusive and at most passos, so the end pixel stays undrawn here as well.
  for (std::int64_t k = primeiro; k < ultimo; ++k) {
    const std::int64_t x = x0 + sx * (largura >= altura ? k : menor(k, largura));
    const std::int64_t y = y0 + sy * (largura >= altura ? menor(k, altura) : k);
    if (x < a.left() || x > a.right() || y < a.top() || y > a.bottom()) continue;
    std::uint32_t cor = t.pen;
    if (t.total != 0) {
      // Steps may have been skipped, so the place in the pattern is worked out from the step
      // number instead of being carried along.
      int resto = static_cast<int>((faseInicial + k) % t.total), indice = 0;
      while (resto >= t.padrao[indice]) resto -= t.padrao[indice++];
      if (indice % 2 != 0) {
        if (!t.fundo) continue;
        cor = t.corFundo;
      }
    }
    AplicaPixel(reinterpret_cast<QRgb*>(t.bits + y * t.bytesPorLinha)[x], cor, t.modo);
  }
}

void TCanvas::LinhaLarga(QPoint de, QPoint para) {
  auto traco = [&](QPainter& p, const QColor& cor) {
    QPen q(cor, Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(q);
    // A zero-length wide line leaves a dot, as on the system's canvases.
    if (de == para)
      p.drawPoint(de);
    else
      p.drawLine(de, para);
  };
  // A raster mode needs the old pixels, so it applies only on an image; without one the line is
  // painted as a plain copy.
  if (Pen.Mode == pmCopy || !imagem_)
    PintaDireto([&](QPainter& p) { traco(p, ParaQColor(Pen.Color)); });
  else
    PintaComMascara(Pen.Color, Pen.Mode, [&](QPainter& p) { traco(p, Qt::white); });
}

void TCanvas::LineTo(int x, int y) {
  const QPoint destino(x, y);
  if (Pen.Style != psClear) {
    if (imagem_ && Pen.Width <= 1) {
      // The pattern starts afresh at each call; only Polyline carries it from one segment to the
      // next.
      int fase = 0;
      LinhaFina(PreparaTracoFino(), posicao_, destino, fase);
    } else if (imagem_) {
      LinhaLarga(posicao_, destino);
    } else {
      PintaDireto([&](QPainter& p) {
        p.setPen(QPen(ParaQColor(Pen.Color), std::max(1, Pen.Width), EstiloQt(Pen.Style, Pen.Width),
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(posicao_, destino);
      });
    }
  }
  // The position moves even when a clear pen draws nothing, so a chain of calls stays connected.
  posicao_ = destino;
  Avisa();
}

void TCanvas::Polyline(const QVector<QPoint>& pontos) {
  if (pontos.isEmpty()) return;
  if (Pen.Style != psClear) {
    if (imagem_ && Pen.Width <= 1) {
      const TracoFino traco = PreparaTracoFino();
      int fase = 0;
      // A segment leaves out its end pixel, which the next one draws as its start, so a joint is
      // touched once and doesn't cancel itself in exclusive-or mode. The final point of a thin
      // polyline stays undrawn.
      for (int i = 1; i < pontos.size(); ++i) LinhaFina(traco, pontos[i - 1], pontos[i], fase);
    } else {
      const QColor cor = (Pen.Mode == pmCopy || !imagem_) ? ParaQColor(Pen.Color) : QColor(Qt::white);
      auto traco = [&](QPainter& p) {
        p.setPen(
            QPen(cor, std::max(1, Pen.Width), EstiloQt(Pen.Style, Pen.Width), Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(pontos.constData(), static_cast<int>(pontos.size()));
      };
      // The whole figure goes into a single mask, so places where a wide line crosses itself are
      // combined only once.
      if (Pen.Mode == pmCopy || !imagem_)
        PintaDireto(traco);
      else
        PintaComMascara(Pen.Color, Pen.Mode, traco);
    }
  }
  Avisa();
}

void TCanvas::Linhas(const QVector<QLine>& linhas) {
  if (linhas.isEmpty()) return;
  if (Pen.Style != psClear) {
    if (imagem_ && Pen.Width <= 1) {
      const TracoFino traco = PreparaTracoFino();
      for (const QLine& l : linhas) {
        // These are separate segments, so each begins its own pattern.
        int fase = 0;
        LinhaFina(traco, l.p1(), l.p2(), fase);
      }
    } else if (imagem_ && Pen.Mode != pmCopy) {
      // One mask per segment: where two of them overlap, the raster mode is applied twice, as with
      // separate LineTo calls.
      for (const QLine& l : linhas) LinhaLarga(l.p1(), l.p2());
    } else if (imagem_ && !imagem_->isNull() && Pen.Style == psSolid) {
      CarimbaLinhas(linhas);
    } else {
      PintaDireto([&](QPainter& p) {
        p.setPen(QPen(ParaQColor(Pen.Color), std::max(1, Pen.Width), EstiloQt(Pen.Style, Pen.Width), Qt::RoundCap,
                      Qt::RoundJoin));
        for (const QLine& l : linhas)
          if (l.p1() == l.p2())
            p.drawPoint(l.p1());
          else
            p.drawLine(l);
      });
    }
  }
  // The position ends where a MoveTo and LineTo for each segment would have left it, but the
  // notification is given once for the whole batch.
  posicao_ = linhas.last().p2();
  Avisa();
}

// Wide solid lines in copy mode on an image: each distinct segment (its end minus
// its start) is rasterised once and its pixels stamped at every start, since the
// non-antialiased raster of a segment moves with it by whole pixels.
void TCanvas::CarimbaLinhas(const QVector<QLine>& linhas) {
  const int w = Pen.Width;
  const QRect area = AreaUtil();
  const QRgb cor = 0xFF000000u | Rgb24(Pen.Color);
  // Keyed by the difference between the ends, so parallel segments of equal length share one list
  // of pixel offsets.
  std::map<std::pair<int, int>, QVector<QPoint>> formas;
  for (const QLine& l : linhas) {
    const QPoint d = l.p2() - l.p1();
    auto [forma, nova] = formas.try_emplace({d.x(), d.y()});
    if (nova) {
      // Places the start so that the whole stroke and its round caps fit in the mask. For width 3
      // and a difference of (-10,4) the start is (15,5) and the end (5,9), in a mask of 21 by 15.
      const QPoint origem(w + 2 + std::max(0, -d.x()), w + 2 + std::max(0, -d.y()));
      QImage mascara(std::abs(d.x()) + 2 * w + 5, std::abs(d.y()) + 2 * w + 5, QImage::Format_Grayscale8);
      mascara.fill(0);
      {
        QPainter p(&mascara);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (d.isNull())
          p.drawPoint(origem);
        else
          p.drawLine(origem, origem + d);
      }
      for (int y = 0; y < mascara.height(); ++y) {
        const uchar* m = mascara.constScanLine(y);
        for (int x = 0; x < mascara.width(); ++x)
          if (m[x]) forma->second.append(QPoint(x, y) - origem);
      }
    }
    for (const QPoint& o : forma->second) {
      const QPoint q = l.p1() + o;
      // The stamp may reach past the drawing area, so each pixel is tested. Overlapping stamps do
      // no harm, since copy mode writes the same colour again.
      if (area.contains(q)) reinterpret_cast<QRgb*>(imagem_->scanLine(q.y()))[q.x()] = cor;
    }
  }
}

// Fill and outline of one closed figure; in a raster mode other than copy the outline's
// pixels are left out of the fill so that each pixel is touched once.
template <typename Forma>
void TCanvas::Figura(Forma forma) {
  const bool comPen = Pen.Style != psClear;
  // Width 0 is Qt's cosmetic pen: one pixel wide whatever scale the painter has.
  const int largura = Pen.Width <= 1 ? 0 : Pen.Width;
  if (Pen.Mode == pmCopy || !imagem_) {
    PintaDireto([&](QPainter& p) {
      p.setBrush(Brush.Style == bsClear ? QBrush(Qt::NoBrush)
                                        : QBrush(ParaQColor(Brush.Color), EstiloQt(Brush.Style)));
      if (comPen)
        p.setPen(QPen(ParaQColor(Pen.Color), largura, EstiloQt(Pen.Style, Pen.Width), Qt::SquareCap,
                      Qt::MiterJoin));
      else
        p.setPen(Qt::NoPen);
      forma(p);
    });
    return;
  }
  if (Brush.Style != bsClear)
    PintaComMascara(Brush.Color, Pen.Mode, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(QBrush(Qt::white, EstiloQt(Brush.Style)));
      forma(p);
      if (comPen) {
        // Black puts zero back into the mask under the outline, and PintaComMascara skips zero.
        p.setPen(QPen(Qt::black, largura));
        p.setBrush(Qt::NoBrush);
        forma(p);
      }
    });
  if (comPen)
    PintaComMascara(Pen.Color, Pen.Mode, [&](QPainter& p) {
      p.setPen(QPen(Qt::white, largura, EstiloQt(Pen.Style, Pen.Width)));
      p.setBrush(Qt::NoBrush);
      forma(p);
    });
}

void TCanvas::Polygon(const QVector<QPoint>& pontos) {
  if (pontos.size() < 2) return;
  Figura([&](QPainter& p) { p.drawPolygon(pontos.constData(), static_cast<int>(pontos.size())); });
  Avisa();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  // The corners may come in any order, and the right and bottom edges are exclusive: (10,10) to
  // (20,15) covers columns 10 to 19 and rows 10 to 14. Equal coordinates give an empty rectangle,
  // which returns without a notification.
  const QRect r =
      QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  if (r.isEmpty()) return;
  if (Pen.Style == psClear) {
    // Without a pen the fill is one pixel smaller to the right and below.
    const QRect dentro = r.adjusted(0, 0, -1, -1);
    if (!dentro.isEmpty() && Brush.Style != bsClear) {
      if (Pen.Mode == pmCopy || !imagem_)
        PintaDireto(
            [&](QPainter& p) { p.fillRect(dentro, QBrush(ParaQColor(Brush.Color), EstiloQt(Brush.Style))); });
      else
        PintaComMascara(Brush.Color, Pen.Mode,
                        [&](QPainter& p) { p.fillRect(dentro, QBrush(Qt::white, EstiloQt(Brush.Style))); });
    }
    Avisa();
    return;
  }
  // Qt's outline reaches one pixel beyond the size it is given, so the 10 by 5 rectangle is passed
  // as 9 by 4.
  Figura([&](QPainter& p) { p.drawRect(QRect(r.topLeft(), r.size() - QSize(1, 1))); });
  Avisa();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)),
                QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
  if (r.isEmpty()) return;
  // The size is reduced by one for the same reason as in Rectangle, but a clear pen has no
  // separate case here.
  Figura([&](QPainter& p) { p.drawEllipse(QRect(r.topLeft(), r.size() - QSize(1, 1))); });
  Avisa();
}

void TCanvas::FillRect(const QRect& r) {
  if (Brush.Style == bsClear || r.isEmpty()) return;
  const QColor cor = ParaQColor(Brush.Color);
  // The direct fill happens inside this condition and is tried only for a solid, opaque colour;
  // when it returns false, as it does without an image, the painter does the work. The pen and its
  // mode play no part.
  if (Brush.Style != bsSolid || cor.alpha() != 255 || !CanvasPreencheSolido(imagem_, r & AreaUtil(), cor.rgba()))
    PintaDireto([&](QPainter& p) { p.fillRect(r, QBrush(cor, EstiloQt(Brush.Style))); });
  Avisa();
}

int TCanvas::TextWidth(const QString& texto) const { return TextExtent(texto).width(); }

int TCanvas::TextHeight(const QString& texto) const { return TextExtent(texto).height(); }

// Uses the same font as TextOut, so measured and drawn sizes agree. The height is that of the
// font's line and doesn't depend on the text, so an empty string has it too.
QSize TCanvas::TextExtent(const QString& texto) const {
  const QFontMetrics m(FonteQt());
  return QSize(m.horizontalAdvance(texto), m.height());
}

void TCanvas::TextOut(int x, int y, const QString& texto) {
  const QFont fonte = FonteQt();
  const QFontMetrics m(fonte);
  const int largura = m.horizontalAdvance(texto), altura = m.height();
  int esquerda = x, topo = y;
  // In the Windows values TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of
  // TA_BOTTOM, so the larger mask must be compared whole and first. A text 40 pixels wide centred
  // at 100 starts at 80.
  if ((alinhamento_ & TA_CENTER) == TA_CENTER)
    esquerda = x - largura / 2;
  else if (alinhamento_ & TA_RIGHT)
    esquerda = x - largura;
  if ((alinhamento_ & TA_BASELINE) == TA_BASELINE)
    topo = y - m.ascent();
  else if (alinhamento_ & TA_BOTTOM)
    topo = y - altura;
  PintaDireto([&](QPainter& p) {
    if (Brush.Style == bsSolid) p.fillRect(QRect(esquerda, topo, largura, altura), ParaQColor(Brush.Color));
    p.setFont(fonte);
    p.setPen(ParaQColor(Font.Color));
    // drawText expects the baseline, hence the ascent added to the top edge.
    p.drawText(QPoint(esquerda, topo + m.ascent()), texto);
  });
  posicao_ = QPoint(x + largura, y);
  Avisa();
}

void TCanvas::SetPixel(int x, int y, TColor cor) {
  // Always copies the colour, whatever the pen's mode; Plota drops points outside the clip.
  if (imagem_)
    Plota(x, y, Rgb24(cor), pmCopy, AreaUtil());
  else
    PintaDireto([&](QPainter& p) {
      p.setPen(ParaQColor(cor));
      p.drawPoint(x, y);
    });
  Avisa();
}

TColor TCanvas::Pixel(int x, int y) const {
  // Zero, the same value as black, also stands for a point outside the image or a canvas without
  // one. The clip is not considered.
  if (!imagem_ || !imagem_->rect().contains(x, y)) return 0;
  return DeQColor(QColor(imagem_->pixel(x, y)));
}

void TCanvas::Draw(int x, int y, const QImage& imagem) {
  PintaDireto([&](QPainter& p) { p.drawImage(QPoint(x, y), imagem); });
  Avisa();
}

// The callback gets a painter with the clip set and antialiasing off. It isn't called when there
// is neither a painter nor a usable image, yet the notification is still given.
void TCanvas::DesenhaComPintor(const std::function<void(QPainter&)>& desenho) {
  PintaDireto(desenho);
  Avisa();
}

// Only stored here; it takes effect at the next drawing, through AreaUtil or the painter's own
// clip.
void TCanvas::SetClipRect(const QRect& r) { clip_ = r; }

void TCanvas::ClearClipRect() { clip_.reset(); }

TCanvasGravador::TCanvasGravador(QSize tamanho, bool impressora, int ppp)
    : TCanvas(&Quadro, impressora, ppp) {
  Quadro = QImage(tamanho, QImage::Format_RGB32);
  // A new QImage has undefined contents, so the page must be filled before anything is drawn on
  // it.
  Quadro.fill(Qt::white);
}

// Pen, brush, font, alignment and clip are copied into the record, so changing them later doesn't
// alter calls already stored.
void TCanvasGravador::Grava(const QString& nome, QVector<int> args, const QString& texto) {
  TChamadaCanvas c;
  c.Nome = nome;
  c.Args = std::move(args);
  c.Texto = texto;
  c.Pen = Pen;
  c.Brush = Brush;
  c.Font = Font;
  c.Alinhamento = TextAlign();
  c.Clip = ClipRect();
  Chamadas.append(c);
}

// Returns copies in the order of the calls, or an empty list; the name must match exactly,
// including case.
QVector<TChamadaCanvas> TCanvasGravador::Do(const QString& nome) const {
  QVector<TChamadaCanvas> r;
  for (const auto& c : Chamadas)
    if (c.Nome == nome) r.append(c);
  return r;
}

void TCanvasGravador::MoveTo(int x, int y) {
  Grava("MoveTo", {x, y});
  TCanvas::MoveTo(x, y);
}

void TCanvasGravador::LineTo(int x, int y) {
  // Recorded before the base moves the pen, so the arguments hold both ends: a line from (2,3) to
  // (8,3) is stored as 2, 3, 8, 3.
  Grava("LineTo", {PenPos().x(), PenPos().y(), x, y});
  TCanvas::LineTo(x, y);
}

void TCanvasGravador::Polyline(const QVector<QPoint>& pontos) {
  QVector<int> a;
  // The points are flattened into x and y pairs. An empty list is recorded too, although the base
  // draws nothing for it.
  for (const QPoint& p : pontos) a << p.x() << p.y();
  Grava("Polyline", a);
  TCanvas::Polyline(pontos);
}

void TCanvasGravador::Linhas(const QVector<QLine>& linhas) {
  QVector<int> a;
  // Four numbers per segment, start before end, so segment i begins at index 4 x i.
  for (const QLine& l : linhas) a << l.x1() << l.y1() << l.x2() << l.y2();
  Grava("Linhas", a);
  TCanvas::Linhas(linhas);
}

void TCanvasGravador::Polygon(const QVector<QPoint>& pontos) {
  QVector<int> a;
  for (const QPoint& p : pontos) a << p.x() << p.y();
  Grava("Polygon", a);
  TCanvas::Polygon(pontos);
}

void TCanvasGravador::Rectangle(int x1, int y1, int x2, int y2) {
  Grava("Rectangle", {x1, y1, x2, y2});
  TCanvas::Rectangle(x1, y1, x2, y2);
}

void TCanvasGravador::Ellipse(int x1, int y1, int x2, int y2) {
  Grava("Ellipse", {x1, y1, x2, y2});
  TCanvas::Ellipse(x1, y1, x2, y2);
}

void TCanvasGravador::FillRect(const QRect& r) {
  // QRect's right and bottom are inclusive; adding one stores exclusive edges, like those
  // Rectangle takes. A 10 by 5 rectangle at the origin gives 0, 0, 10, 5.
  Grava("FillRect", {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  TCanvas::FillRect(r);
}

void TCanvasGravador::TextOut(int x, int y, const QString& texto) {
  Grava("TextOut", {x, y}, texto);
  TCanvas::TextOut(x, y, texto);
}

void TCanvasGravador::SetPixel(int x, int y, TColor cor) {
  // Stores the colour value as received, so a system colour stays an index instead of becoming the
  // palette's colour.
  Grava("SetPixel", {x, y, static_cast<int>(cor)});
  TCanvas::SetPixel(x, y, cor);
}

void TCanvasGravador::Draw(int x, int y, const QImage& imagem) {
  // Only the place and size of the image are kept, not its pixels.
  Grava("Draw", {x, y, imagem.width(), imagem.height()});
  TCanvas::Draw(x, y, imagem);
}

void TCanvasGravador::SetClipRect(const QRect& r) {
  // The base goes first here, unlike in the drawing calls, so that the clip saved by Grava is
  // already the new one.
  TCanvas::SetClipRect(r);
  Grava("SetClipRect", {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TCanvasGravador::ClearClipRect() {
  // Cleared before recording, so the entry shows that no clip is in force.
  TCanvas::ClearClipRect();
  Grava("ClearClipRect", {});
}
