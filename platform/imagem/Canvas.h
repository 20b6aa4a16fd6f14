#pragma once

#include <QColor>
#include <QLine>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

#include "Types.h"

class QPainter;
class QFont;

// Pen, brush and font of the class library; the ordinals are those stored in files.
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : std::uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  bool operator==(const TBrush&) const = default;
};

struct TFont {
  QString Name = "Arial";
  int Size = 8;    // points
  int Height = 0;  // pixels of the character height; when above 0 it wins over Size
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TColor Color = clBlack;
  bool operator==(const TFont&) const = default;
};

// Text alignment of TextOut (SetTextAlign).
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// A colour value to a Qt colour; system colours come from the application palette.
QColor ParaQColor(TColor cor);
TColor DeQColor(const QColor& cor);

// GDI-like drawing surface. On an image every raster mode acts on the pixels exactly
// (an exclusive-or drawn twice restores the image); width-1 lines leave out their end
// pixel. On a painter (a printer page) only the copy mode is meaningful. Pen, brush and
// font are plain values read at each call. Coordinates are device pixels.
class TCanvas {
 public:
  // Fonts and pen patterns take the image's own resolution (its dots per metre).
  explicit TCanvas(QImage* imagem);
  // Draws through a painter that the caller keeps active (a printer page); ppp = the
  // device's pixels per inch, impressora = this is the system printer's own canvas.
  TCanvas(QPainter* pintor, int ppp, bool impressora);
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  QPoint PenPos() const { return posicao_; }
  virtual void MoveTo(int x, int y);
  virtual void LineTo(int x, int y);
  virtual void Polyline(const QVector<QPoint>& pontos);
  // Separate segments in the pen, each drawn as MoveTo + LineTo, in one pass.
  virtual void Linhas(const QVector<QLine>& linhas);
  virtual void Polygon(const QVector<QPoint>& pontos);
  // Outline in the pen, inside in the brush; right and bottom exclusive.
  virtual void Rectangle(int x1, int y1, int x2, int y2);
  virtual void Ellipse(int x1, int y1, int x2, int y2);
  // Brush only, copy mode, right and bottom exclusive.
  virtual void FillRect(const QRect& r);
  virtual void TextOut(int x, int y, const QString& texto);
  virtual void SetPixel(int x, int y, TColor cor);
  TColor Pixel(int x, int y) const;  // image canvases only; 0 elsewhere
  // Runs Qt drawing on the canvas's surface (copy mode, inside the clip rectangle).
  void DesenhaComPintor(const std::function<void(QPainter&)>& desenho);
  // Draws an image at (x, y) in copy mode.
  virtual void Draw(int x, int y, const QImage& imagem);

  int TextAlign() const { return alinhamento_; }
  void SetTextAlign(int flags) { alinhamento_ = flags; }
  int TextWidth(const QString& texto) const;
  int TextHeight(const QString& texto) const;
  QSize TextExtent(const QString& texto) const;

  // Clip rectangle (device pixels, right and bottom exclusive); none = whole surface.
  virtual void SetClipRect(const QRect& r);
  virtual void ClearClipRect();
  std::optional<QRect> ClipRect() const { return clip_; }

  bool IsPrinter() const { return impressora_; }
  // Pixels per inch of the canvas's font: point sizes become pixels by it.
  int PixelsPerInch() const { return pppFonte_; }
  void SetPixelsPerInch(int ppp) { pppFonte_ = ppp > 0 ? ppp : 96; }
  int LogPixelsX() const;
  int LogPixelsY() const;
  QSize Size() const;
  QImage* Imagem() const { return imagem_; }

  // Called after each drawing call (a widget schedules its blit).
  std::function<void()> OnDesenho;

 protected:
  TCanvas(QImage* imagem, bool impressora, int ppp);
  QFont FonteQt() const;

 private:
  struct TracoFino;
  void Plota(int x, int y, std::uint32_t cor24, TPenMode modo, const QRect& area);
  TracoFino PreparaTracoFino();
  void LinhaFina(const TracoFino& traco, QPoint de, QPoint para, int& fase);
  void LinhaFinaRecortada(const TracoFino& traco, QPoint de, QPoint para, int& fase);
  void LinhaLarga(QPoint de, QPoint para);
  void CarimbaLinhas(const QVector<QLine>& linhas);
  template <typename F>
  void PintaComMascara(TColor cor, TPenMode modo, F desenho);
  template <typename F>
  void PintaDireto(F desenho);
  template <typename Forma>
  void Figura(Forma forma);
  QRect AreaUtil() const;
  void Avisa();

  QImage* imagem_ = nullptr;
  QPainter* pintor_ = nullptr;
  bool impressora_ = false;
  int pppDispositivo_ = 96;
  int pppFonte_ = 96;
  QPoint posicao_;
  int alinhamento_ = TA_LEFT | TA_TOP;
  std::optional<QRect> clip_;
};

// A canvas that draws on its own image and records every call, for tests.
struct TChamadaCanvas {
  QString Nome;       // "MoveTo", "LineTo", "Rectangle", "TextOut", ...
  QVector<int> Args;  // coordinates in call order
  QString Texto;      // TextOut's text
  TPen Pen;
  TBrush Brush;
  TFont Font;
  int Alinhamento = 0;
  std::optional<QRect> Clip;
};

class TCanvasGravador : public TCanvas {
 public:
  // impressora: behave as the system printer's own canvas at ppp pixels per inch.
  explicit TCanvasGravador(QSize tamanho = QSize(800, 600), bool impressora = false, int ppp = 96);
  QVector<TChamadaCanvas> Chamadas;
  QImage Quadro;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(const QVector<QPoint>& pontos) override;
  void Linhas(const QVector<QLine>& linhas) override;
  void Polygon(const QVector<QPoint>& pontos) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const QRect& r) override;
  void TextOut(int x, int y, const QString& texto) override;
  void SetPixel(int x, int y, TColor cor) override;
  void Draw(int x, int y, const QImage& imagem) override;
  void SetClipRect(const QRect& r) override;
  void ClearClipRect() override;

  // Calls of one name, in order.
  QVector<TChamadaCanvas> Do(const QString& nome) const;

 private:
  void Grava(const QString& nome, QVector<int> args, const QString& texto = {});
};
