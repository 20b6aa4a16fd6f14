#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <limits>

#include "Canvas.h"
#include "CanvasWidget.h"

// A value a graph leaves out: it was not measured.
inline constexpr float NaoMedido = std::numeric_limits<float>::quiet_NaN();
// A heart rate, a double product or a pressure is measured only above 0 (0 is stored, NULL read, when
// none was).
inline float ValorMedido(int valor) { return valor > 0 ? static_cast<float>(valor) : NaoMedido; }

enum TPlotDestination { ScreenOnly = 0, PrinterOnly = 1, Both = 2 };
enum TSymbolStyle { Circle = 0, Square, TriangleUp, TriangleDown, Diamond, Plus, Cross, Star };

// Every how many divisions an axis writes its number: 1 while the numbers (tamanhoNumero pixels
// wide on X, high on Y) have room at a division of divisao pixels, else 2, 3... so that no two
// numbers run together.
int PassoNumerosEixo(int divisao, int tamanhoNumero);

// One axis of the graph control: scale, divisions and annotation.
class TAxis {
 public:
  explicit TAxis(int tipo);

  // Called after every effective change (the owning graph refreshes its layout).
  std::function<void(TAxis*)> OnChange;

  bool UseCustomAnnotation() const { return useCustomAnnotation_; }
  void SetUseCustomAnnotation(bool v);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& v);
  const QString& AxisLabel() const { return axisLabel_; }
  void SetAxisLabel(const QString& v);
  const TFont& LabelFont() const { return labelFont_; }
  void SetLabelFont(const TFont& v);
  int AxisLabelOffset() const { return axisLabelOffset_; }
  void SetAxisLabelOffset(int v);
  double OriginValue() const { return originValue_; }
  void SetOriginValue(double v);
  double ScalePerDivision() const { return scalePerDivision_; }
  void SetScalePerDivision(double v);  // 0 is ignored
  int NumberOfDivisions() const { return numberOfDivisions_; }
  void SetNumberOfDivisions(int v);  // 0 becomes 1, negatives their absolute value
  int DivisionWidth() const { return divisionWidth_; }
  void SetDivisionWidth(int v);  // absolute value; 0 becomes 1
  int NumberOfFixed() const { return numberOfFixed_; }
  void SetNumberOfFixed(int v);
  int NumberOfDecimals() const { return numberOfDecimals_; }
  void SetNumberOfDecimals(int v);
  int TicLength() const { return ticLength_; }
  void SetTicLength(int v);
  int NumberOffset() const { return numberOffset_; }
  void SetNumberOffset(int v);
  int AxisKind() const { return axisKind_; }

  // Maximum shown: divisions x scale + origin.
  double Maximo() const { return numberOfDivisions_ * scalePerDivision_ + originValue_; }
  // The N+1 numbers of the axis as written.
  QStringList TextosNumeros() const;

 private:
  template <typename T>
  void Muda(T& campo, const T& valor);

  bool useCustomAnnotation_ = false;
  TFont font_;
  QString axisLabel_ = "Título do Eixo";
  TFont labelFont_;
  int axisLabelOffset_ = 5;
  double originValue_ = 0;
  double scalePerDivision_ = 10;
  int numberOfDivisions_ = 3;
  int divisionWidth_ = 64;
  int numberOfFixed_ = 3;
  int numberOfDecimals_ = 1;
  int ticLength_ = 5;
  int numberOffset_ = 5;
  int axisKind_;
};

// XY graph control. Its size follows its axes: the plot area is exactly divisions x
// division width pixels along each axis. Drawing calls in axis units are kept in a
// binary display list, replayed at every repaint and when printing.
class TdvlGraph : public TCanvasWidget {
 public:
  explicit TdvlGraph(QWidget* pai = nullptr);
  ~TdvlGraph() override;

  // Properties.
  bool AtualizarControles() const { return atualizarControles_; }
  void SetAtualizarControles(bool v) { atualizarControles_ = v; }
  bool Border() const { return border_; }
  void SetBorder(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor v);
  TColor PlotAreaColor() const { return plotAreaColor_; }
  void SetPlotBackGroundColor(TColor v);
  bool MajorGrid() const { return majorGrid_; }
  void SetMajorGrid(bool v);
  TColor MajorGridColor() const { return majorGridColor_; }
  void SetMajorGridColor(TColor v);
  bool MinorGrid() const { return minorGrid_; }
  void SetMinorGrid(bool v);
  TColor MinorGridColor() const { return minorGridColor_; }
  void SetMinorGridColor(TColor v);
  int MinorXGridDivisions() const { return minorXGridDivisions_; }
  void SetMinorXGridDivisions(int v);
  int MinorYGridDivisions() const { return minorYGridDivisions_; }
  void SetMinorYGridDivisions(int v);
  int MinorGridDivisions() const { return minorXGridDivisions_; }
  void SetMinorGridDivisions(int v) { SetMinorXGridDivisions(v); }
  int LRmargin() const { return lrMargin_; }
  void SetLRmargin(int v);
  int TBmargin() const { return tbMargin_; }
  void SetTBmargin(int v);
  const QString& Title() const { return title_; }
  void SetTitle(const QString& v);
  // Empties the title and the three axis titles: a graph shows only captions it was given.
  void LimpaTitulos();
  const TFont& TitleFont() const { return titleFont_; }
  void SetTitleFont(const TFont& v);
  int TitleOffset() const { return titleOffset_; }
  void SetTitleOffset(int v);
  bool SecondYaxis() const { return secondYaxis_; }
  void SetSecondYaxis(bool v);
  bool UseSecondYAxis() const { return useSecondYAxis_; }
  void SetUseSecondYAxis(bool v);
  TColor PenColor() const { return penColor_; }
  int PenWidth() const { return penWidth_; }
  TPenStyle PenStyle() const { return penStyle_; }
  TPenMode PenMode() const { return penMode_; }
  int PrinterPenWidth() const { return printerPenWidth_; }
  void SetPrinterPenWidth(int v);
  int PrinterMajorGridWidth() const { return printerMajorGridWidth_; }
  void SetPrinterMajorGridWidth(int v) { printerMajorGridWidth_ = v; }
  int PrinterMinorGridWidth() const { return printerMinorGridWidth_; }
  void SetPrinterMinorGridWidth(int v) { printerMinorGridWidth_ = v; }
  TPlotDestination PlotDestination() const { return plotDestination_; }
  void SetPlotDestination(TPlotDestination v);
  bool ScreenEnabled() const { return screenEnabled_; }
  void SetPrintFlag(bool v) { printFlag_ = v; }
  bool PrintFlag() const { return printFlag_; }

  TAxis* XAxis() { return &xAxis_; }
  TAxis* YAxis() { return &yAxis_; }
  TAxis* YAxis2() { return &yAxis2_; }
  int Xorigin() const { return xOrigin_; }
  int Yorigin() const { return yOrigin_; }
  int Xend() const { return xEnd_; }
  int Yend() const { return yEnd_; }

  // Called at the end of every repaint, after the display list was replayed.
  std::function<void(TdvlGraph*)> OnPaint;

  // Output of printing: the caller sets the canvas before Imprime.
  TCanvas* PrinterCanvas = nullptr;

  void Refresh() { Clear(); }
  void Clear();
  void Atualiza();
  QRect PlotArea() const;
  bool CursorInPlotArea(int x, int y) const;
  void GetValues(int x, int y, float& valX, float& valY, int& dx, int& dy);
  int RealX2Canvas(float x);
  int RealY2Canvas(float y);
  void CalculaDimensoes();
  void DesenhaGrid(TCanvas& canvas, int left, int top, int width, int height);

  // Drawing in axis units (y on YAxis2 while UseSecondYAxis is on).
  void MoveScaledTo(float x, float y);
  void LineScaledTo(float x, float y);
  void DrawSymbolScaled(float x, float y);
  void PolyLineScaled(const QVector<QPoint>& pontos);
  void PolySymbolScaled(const QVector<QPoint>& pontos, bool comLinha);
  // One step of a series that may miss values (NaN): the segment from (x1, y1) to (x2, y2) when both
  // were measured; nothing when y2 was not, so a value not measured is a gap; after a gap the point alone.
  void SegmentoMedido(float x1, float y1, float x2, float y2);
  // A vertical bar at x from y1 to y2, left out unless both ends were measured.
  void BarraMedida(float x, float y1, float y2);
  // Drawing at control pixels (recorded as the axis values of the pixel).
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void DrawSymbol(int x, int y);
  void PolyLine(const QVector<QPoint>& pontos);
  void PolySymbol(const QVector<QPoint>& pontos, bool comLinha);

  void SetPlotColor(TColor cor);
  void SetPenWidth(int largura);
  void SetPenStyle(TPenStyle estilo);
  void SetPenMode(TPenMode modo);
  void SetSymbolStyle(TSymbolStyle estilo, int meiaAltura, int larguraPen, TColor borda, TColor preenchimento,
                      TBrushStyle estiloPreenchimento);
  TSymbolStyle SymbolStyle() const { return symbolStyle_; }
  int SymbolHalfHeight() const { return symbolHalfHeight_; }

  void DesenhaGrafico(TCanvas& canvas);
  void getComandos(QStringList& lista) const;
  void SymbolOut(int x, int y, TCanvas& canvas);
  const QByteArray& DisplayList() const { return lista_; }

  // Printing. Imprime returns false when the graph could not be printed.
  bool Imprime(float left, float top, float width, float height, int pppX, int pppY);
  bool PrintGrids(float left, float top, float width);
  void ImprimeGrid(TCanvas& canvas, int left, int top, int width, int height);
  void ImprimeGrafico(TCanvas& canvas);
  static void SimularDashDot(TCanvas& canvas, QPoint de, QPoint para);
  // Paper plot area of the last Imprime or PrintGrids (right and bottom inclusive).
  QRect AreaPapel() const;

 protected:
  void Prepara() override;
  void Renderiza(TCanvas& canvas) override;

 private:
  void Invalida();
  void DesenhaCaixaImpressa(TCanvas& c, int caixaE, int caixaT, int caixaL, int caixaA);
  template <typename T>
  void Muda(T& campo, const T& valor);
  void Grade(TCanvas& canvas, int left, int top, int width, int height, int larguraMenor, int larguraMaior,
             int tx, int ty, int ty2);
  void DesenhaEixo(TCanvas& canvas, TAxis& eixo, int x1, int y1, int x2, int y2);
  TCanvas& Tela();
  TAxis& EixoYAtual() { return useSecondYAxis_ ? yAxis2_ : yAxis_; }
  void GaranteLayout();
  void Grava(quint8 op);
  void GravaXY(quint8 op, float x, float y);
  void GravaPixel(quint8 op, int x, int y);
  void GravaInt(qint32 v);
  void MoveTela(int x, int y);
  void LinhaTela(int x, int y);
  void SimboloTela(int x, int y);
  void MovePapel(int x, int y);
  void LinhaPapel(int x, int y);
  void SimboloPapel(int x, int y);
  QPoint PontoPapel(float x, float y) const;
  void FimDaLinha();
  void Reproduz(TCanvas& canvas, bool papel);

  TAxis xAxis_{0}, yAxis_{1}, yAxis2_{2};
  bool atualizarControles_ = true;
  bool border_ = true;
  TColor color_ = clBtnFace;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  TColor plotAreaColor_ = clWhite;
  bool majorGrid_ = true;
  TColor majorGridColor_ = clBlack;
  bool minorGrid_ = true;
  TColor minorGridColor_ = clSilver;
  int minorXGridDivisions_ = 5;
  int minorYGridDivisions_ = 5;
  int lrMargin_ = 10;
  int tbMargin_ = 10;
  QString title_ = "Título do Gráfico";
  TFont titleFont_;
  int titleOffset_ = 5;
  bool secondYaxis_ = false;
  bool useSecondYAxis_ = false;
  TColor penColor_ = clRed;
  int penWidth_ = 1;
  TPenStyle penStyle_ = psSolid;
  TPenMode penMode_ = pmCopy;
  int printerPenWidth_ = 1;
  int printerMajorGridWidth_ = 3;
  int printerMinorGridWidth_ = 1;
  TPlotDestination plotDestination_ = ScreenOnly;
  bool screenEnabled_ = true;
  bool printFlag_ = false;

  TSymbolStyle symbolStyle_ = Square;
  int symbolPenWidth_ = 1;
  TColor symbolBorderColor_ = clBlack;
  TColor symbolFillColor_ = clWhite;
  TBrushStyle symbolFillStyle_ = bsSolid;
  int symbolHalfHeight_ = 5;

  bool replaying_ = false;
  bool semPosicao_ = false;  // the pen was last moved to a point that is not a number or is infinite
  bool layoutPendente_ = true;
  QByteArray lista_;
  TCanvas* alvo_ = nullptr;

  int xOrigin_ = 0, yOrigin_ = 0, xEnd_ = 0, yEnd_ = 0;
  int plotWidth_ = 0, plotHeight_ = 0;
  float escalaX_ = 1, escalaY_ = 1;

  // Print geometry.
  int papelEsq_ = 0, papelTopo_ = 0, papelDir_ = 0, papelBase_ = 0, papelLarg_ = 0, papelAlt_ = 0;
  float papelEscalaX_ = 1, papelEscalaY_ = 1, razaoX_ = 1, razaoY_ = 1;
};
