#include "dvlGraph.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "Numbers.h"

namespace {

// "Rounded": 0.5 added, then truncated toward zero. A value beyond a billion pixels stays that far
// (the canvas clips a line to it).
int Arred(double v) {
  constexpr double Limite = 1e9;
  if (!(v > -Limite)) return -static_cast<int>(Limite);
  if (v > Limite) return static_cast<int>(Limite);
  return static_cast<int>(std::trunc(v + 0.5));
}

bool Finito(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

TFont Fonte(int tamanho, bool negrito) {
  TFont f;
  f.Name = "Arial";
  f.Size = tamanho;
  f.Bold = negrito;
  f.Color = clBlack;
  return f;
}

}  // namespace

// ---------------------------------------------------------------- TAxis

TAxis::TAxis(int tipo) : font_(Fonte(9, true)), labelFont_(Fonte(9, false)), axisKind_(tipo) {}

template <typename T>
void TAxis::Muda(T& campo, const T& valor) {
  if (campo == valor) return;
  campo = valor;
  if (OnChange) OnChange(this);
}

void TAxis::SetUseCustomAnnotation(bool v) { Muda(useCustomAnnotation_, v); }
void TAxis::SetFont(const TFont& v) { Muda(font_, v); }
void TAxis::SetAxisLabel(const QString& v) { Muda(axisLabel_, v); }
void TAxis::SetLabelFont(const TFont& v) { Muda(labelFont_, v); }
void TAxis::SetAxisLabelOffset(int v) { Muda(axisLabelOffset_, v); }
void TAxis::SetOriginValue(double v) { Muda(originValue_, v); }
void TAxis::SetScalePerDivision(double v) {
  if (v != 0) Muda(scalePerDivision_, v);
}
void TAxis::SetNumberOfDivisions(int v) { Muda(numberOfDivisions_, v == 0 ? 1 : std::abs(v)); }
void TAxis::SetDivisionWidth(int v) { Muda(divisionWidth_, v == 0 ? 1 : std::abs(v)); }
void TAxis::SetNumberOfFixed(int v) { Muda(numberOfFixed_, std::abs(v)); }
void TAxis::SetNumberOfDecimals(int v) { Muda(numberOfDecimals_, std::abs(v)); }
void TAxis::SetTicLength(int v) { Muda(ticLength_, std::abs(v)); }
void TAxis::SetNumberOffset(int v) { Muda(numberOffset_, std::abs(v)); }

QStringList TAxis::TextosNumeros() const {
  QStringList textos;
  long double valor = originValue_;
  for (int i = 0; i <= numberOfDivisions_; ++i) {
    textos << FloatToStrF(static_cast<double>(valor), TFloatFormat::ffFixed, 9, numberOfDecimals_);
    valor += scalePerDivision_;
  }
  return textos;
}

// ---------------------------------------------------------------- TdvlGraph

TdvlGraph::TdvlGraph(QWidget* pai) : TCanvasWidget(pai), titleFont_(Fonte(10, true)) {
  for (TAxis* eixo : {&xAxis_, &yAxis_, &yAxis2_}) eixo->OnChange = [this](TAxis*) { Invalida(); };
  OnPaint = [](TdvlGraph*) {};
  resize(300, 300);
}

TdvlGraph::~TdvlGraph() = default;

template <typename T>
void TdvlGraph::Muda(T& campo, const T& valor) {
  if (campo == valor) return;
  campo = valor;
  Invalida();
}

void TdvlGraph::SetBorder(bool v) { Muda(border_, v); }
void TdvlGraph::SetColor(TColor v) { Muda(color_, v); }
void TdvlGraph::SetHighlightColor(TColor v) { Muda(highlightColor_, v); }
void TdvlGraph::SetShadowColor(TColor v) { Muda(shadowColor_, v); }
void TdvlGraph::SetPlotBackGroundColor(TColor v) { Muda(plotAreaColor_, v); }
void TdvlGraph::SetMajorGrid(bool v) { Muda(majorGrid_, v); }
void TdvlGraph::SetMajorGridColor(TColor v) { Muda(majorGridColor_, v); }
void TdvlGraph::SetMinorGrid(bool v) { Muda(minorGrid_, v); }
void TdvlGraph::SetMinorGridColor(TColor v) { Muda(minorGridColor_, v); }
void TdvlGraph::SetMinorXGridDivisions(int v) { Muda(minorXGridDivisions_, std::abs(v)); }
void TdvlGraph::SetMinorYGridDivisions(int v) { Muda(minorYGridDivisions_, std::abs(v)); }
void TdvlGraph::SetTitle(const QString& v) { Muda(title_, v); }
void TdvlGraph::LimpaTitulos() {
  SetTitle(QString());
  for (TAxis* eixo : {&xAxis_, &yAxis_, &yAxis2_}) eixo->SetAxisLabel(QString());
}
void TdvlGraph::SetTitleFont(const TFont& v) { Muda(titleFont_, v); }
void TdvlGraph::SetTitleOffset(int v) { Muda(titleOffset_, std::abs(v)); }
void TdvlGraph::SetSecondYaxis(bool v) { Muda(secondYaxis_, v); }

void TdvlGraph::SetLRmargin(int v) {
  if (lrMargin_ == std::abs(v)) return;
  lrMargin_ = std::abs(v);
  Invalida();
  Repinta();
}

void TdvlGraph::SetTBmargin(int v) {
  if (tbMargin_ == std::abs(v)) return;
  tbMargin_ = std::abs(v);
  Invalida();
  Repinta();
}

void TdvlGraph::Invalida() { CalculaDimensoes(); }

void TdvlGraph::GaranteLayout() {
  if (layoutPendente_) CalculaDimensoes();
}

TCanvas& TdvlGraph::Tela() { return alvo_ ? *alvo_ : *Canvas(); }

void TdvlGraph::CalculaDimensoes() {
  // The second axis follows the first one's divisions; copied here, never while painting,
  // and without notifying (that would lay the control out again).
  if (secondYaxis_) {
    auto aviso = std::exchange(yAxis2_.OnChange, nullptr);
    yAxis2_.SetNumberOfDivisions(yAxis_.NumberOfDivisions());
    yAxis2_.SetDivisionWidth(yAxis_.DivisionWidth());
    yAxis2_.OnChange = std::move(aviso);
  }
  plotWidth_ = xAxis_.NumberOfDivisions() * xAxis_.DivisionWidth();
  plotHeight_ = yAxis_.NumberOfDivisions() * yAxis_.DivisionWidth();
  escalaX_ = static_cast<float>(xAxis_.DivisionWidth() / xAxis_.ScalePerDivision());
  escalaY_ = static_cast<float>(yAxis_.DivisionWidth() / EixoYAtual().ScalePerDivision());

  TCanvas& c = *Canvas();
  const TFont fonteAntiga = c.Font;
  auto espacoNumeros = [&](const TAxis& eixo) {
    if (eixo.UseCustomAnnotation()) return QSize(0, 0);
    c.Font = eixo.Font();
    QSize maior(0, 0);
    for (const QString& t : eixo.TextosNumeros()) maior = maior.expandedTo(c.TextExtent(t));
    return maior + QSize(eixo.NumberOffset(), eixo.NumberOffset());
  };
  const QSize nx = espacoNumeros(xAxis_), ny = espacoNumeros(yAxis_), ny2 = espacoNumeros(yAxis2_);

  int topo = tbMargin_;
  if (!title_.isEmpty()) {
    c.Font = titleFont_;
    topo += c.TextHeight(title_) + titleOffset_;
  }
  int base = nx.height() + tbMargin_ + xAxis_.TicLength();
  if (!xAxis_.AxisLabel().isEmpty()) {
    c.Font = xAxis_.LabelFont();
    base += c.TextHeight(xAxis_.AxisLabel()) + xAxis_.AxisLabelOffset();
  }
  const int esquerda = ny.width() + lrMargin_ + yAxis_.TicLength();
  const int direita = secondYaxis_ ? ny2.width() + lrMargin_ + yAxis2_.TicLength() : 0;
  c.Font = fonteAntiga;

  const int v = std::max(topo, base) + 2;
  const int h = std::max(esquerda, direita) + 2;
  xOrigin_ = h;
  yEnd_ = v;
  xEnd_ = h + plotWidth_;
  yOrigin_ = v + plotHeight_;
  setFixedSize(xEnd_ + h, yOrigin_ + v);
  layoutPendente_ = false;
}

void TdvlGraph::Prepara() { GaranteLayout(); }

void TdvlGraph::Renderiza(TCanvas& canvas) {
  const int w = width(), h = height();
  canvas.ClearClipRect();
  canvas.Pen = TPen{color_, 1, psSolid, pmCopy};
  canvas.Brush = TBrush{color_, bsSolid};
  canvas.Rectangle(0, 0, w, h);
  if (border_) {
    canvas.Pen.Color = highlightColor_;
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.Pen.Color = shadowColor_;
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(0, h - 1);
  }
  if (!title_.isEmpty()) {
    canvas.Font = titleFont_;
    const QSize t = canvas.TextExtent(title_);
    canvas.TextOut((w - t.width()) / 2, yEnd_ - t.height() - titleOffset_, title_);
  }
  DesenhaGrid(canvas, xOrigin_, yEnd_, plotWidth_, plotHeight_);
  if (!lista_.isEmpty()) DesenhaGrafico(canvas);
  if (OnPaint) OnPaint(this);
}

void TdvlGraph::DesenhaGrid(TCanvas& canvas, int left, int top, int width, int height) {
  Grade(canvas, left, top, width, height, 1, 1, xAxis_.TicLength(), yAxis_.TicLength(),
        secondYaxis_ ? yAxis2_.TicLength() : 0);
}

void TdvlGraph::Grade(TCanvas& canvas, int l, int t, int w, int hh, int larguraMenor, int larguraMaior,
                      int tx, int ty, int ty2) {
  const int r = l + w, b = t + hh;
  canvas.Pen = TPen{plotAreaColor_, 1, psSolid, pmCopy};
  canvas.Brush = TBrush{plotAreaColor_, bsSolid};
  canvas.Rectangle(l, t, r, b);
  canvas.Brush.Color = color_;
  canvas.Pen.Mode = pmCopy;

  if (minorGrid_) {
    canvas.Pen.Color = minorGridColor_;
    canvas.Pen.Width = larguraMenor;
    const int ny = minorYGridDivisions_ * yAxis_.NumberOfDivisions();
    if (ny > 0) {
      const float passo = static_cast<float>(hh) / ny;
      float acumulado = 0;
      for (int k = 1; k < ny; ++k) {
        acumulado += passo;
        const int y = Arred(t + acumulado);
        canvas.MoveTo(l + 1, y);
        canvas.LineTo(r, y);
      }
    }
    const int nx = minorXGridDivisions_ * xAxis_.NumberOfDivisions();
    if (nx > 0) {
      const float passo = static_cast<float>(w) / nx;
      float acumulado = 0;
      for (int k = 1; k < nx; ++k) {
        acumulado += passo;
        const int x = Arred(l + acumulado);
        canvas.MoveTo(x, b - 1);
        canvas.LineTo(x, t);
      }
    }
  }

  canvas.Pen.Color = majorGridColor_;
  canvas.Pen.Width = larguraMaior;
  const int nyM = yAxis_.NumberOfDivisions(), nxM = xAxis_.NumberOfDivisions();
  const float passoY = static_cast<float>(hh) / nyM, passoX = static_cast<float>(w) / nxM;
  QVector<int> linhasY, linhasX;
  float acumulado = 0;
  for (int i = 0; i <= nyM; ++i, acumulado += passoY) linhasY << Arred(t + acumulado);
  acumulado = 0;
  for (int j = 0; j <= nxM; ++j, acumulado += passoX) linhasX << Arred(l + acumulado);
  if (majorGrid_) {
    for (int y : linhasY) {
      canvas.MoveTo(l - ty, y);
      canvas.LineTo(r + ty2, y);
    }
    for (int x : linhasX) {
      canvas.MoveTo(x, b + tx);
      canvas.LineTo(x, t);
    }
  } else {
    for (int y : linhasY) {
      canvas.MoveTo(l - ty, y);
      canvas.LineTo(l, y);
      if (secondYaxis_) {
        canvas.MoveTo(r, y);
        canvas.LineTo(r + ty2, y);
      }
    }
    canvas.MoveTo(l - ty, b);
    canvas.LineTo(r + ty2, b);
    canvas.MoveTo(l, b + tx);
    canvas.LineTo(l, t);
    for (int x : linhasX) {
      canvas.MoveTo(x, b + tx);
      canvas.LineTo(x, b);
    }
  }

  DesenhaEixo(canvas, xAxis_, l, b + 1, r, b);
  DesenhaEixo(canvas, yAxis_, l, b, l, t);
  if (secondYaxis_) DesenhaEixo(canvas, yAxis2_, r, b, r, t);
}

int PassoNumerosEixo(int divisao, int tamanhoNumero) {
  constexpr int Folga = 3;
  if (divisao <= 0) return 1;
  int passo = 1;
  while (passo * divisao < tamanhoNumero + Folga) ++passo;
  return passo;
}

void TdvlGraph::DesenhaEixo(TCanvas& canvas, TAxis& eixo, int x1, int y1, int x2, int y2) {
  if (eixo.UseCustomAnnotation()) return;
  canvas.Font = eixo.Font();
  const int n = eixo.NumberOfDivisions();
  const int extensao = eixo.AxisKind() == 0 ? x2 - x1 : y1 - y2;
  const int q = Arred(static_cast<double>(extensao) / n);
  const double r = static_cast<double>(q) / eixo.DivisionWidth();
  const QStringList textos = eixo.TextosNumeros();
  int hn = 0;
  for (const QString& t : textos) hn = std::max(hn, canvas.TextHeight(t));
  const int afastamento = static_cast<int>((eixo.TicLength() + eixo.NumberOffset()) * r);
  const int afastamentoTitulo = static_cast<int>(eixo.AxisLabelOffset() * r);

  if (eixo.AxisKind() == 0) {
    const int linha = y1 + afastamento;
    int largura = 0;
    for (const QString& t : textos) largura = std::max(largura, canvas.TextWidth(t));
    const int passo = PassoNumerosEixo(q, largura);
    for (int i = 0; i <= n; i += passo)
      canvas.TextOut(x1 + i * q - canvas.TextWidth(textos[i]) / 2, linha, textos[i]);
    if (!eixo.AxisLabel().isEmpty()) {
      canvas.Font = eixo.LabelFont();
      canvas.TextOut((x1 + x2 - canvas.TextWidth(eixo.AxisLabel())) / 2, linha + hn + afastamentoTitulo,
                     eixo.AxisLabel());
    }
    return;
  }
  const bool segundo = eixo.AxisKind() == 2;
  const int x = segundo ? x1 + afastamento : x1 - afastamento;
  canvas.SetTextAlign((segundo ? TA_LEFT : TA_RIGHT) | TA_TOP);
  const int passo = PassoNumerosEixo(q, hn);
  for (int i = 0; i <= n; i += passo) canvas.TextOut(x, y1 - hn / 2 - i * q, textos[i]);
  if (!eixo.AxisLabel().isEmpty()) {
    canvas.Font = eixo.LabelFont();
    canvas.SetTextAlign((segundo ? TA_RIGHT : TA_LEFT) | TA_TOP);
    const int yTopo = y1 - hn / 2 - n * q;
    canvas.TextOut(x, yTopo - canvas.TextHeight(eixo.AxisLabel()) / 2 - afastamentoTitulo, eixo.AxisLabel());
  }
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
}

void TdvlGraph::Clear() {
  useSecondYAxis_ = false;
  escalaY_ = static_cast<float>(yAxis_.DivisionWidth() / yAxis_.ScalePerDivision());
  lista_.clear();
  Repinta();
}

void TdvlGraph::Atualiza() {
  CalculaDimensoes();
  Repinta();
}

QRect TdvlGraph::PlotArea() const { return QRect(QPoint(xOrigin_, yEnd_), QPoint(xEnd_, yOrigin_)); }

bool TdvlGraph::CursorInPlotArea(int x, int y) const {
  return xOrigin_ <= x && x <= xEnd_ && yEnd_ <= y && y <= yOrigin_;
}

void TdvlGraph::GetValues(int x, int y, float& valX, float& valY, int& dx, int& dy) {
  GaranteLayout();
  dx = x - xOrigin_;
  dy = yOrigin_ - y;
  if (x < xOrigin_ || x > xEnd_ || y > yOrigin_ || y < yEnd_) {
    valX = valY = 0;
    return;
  }
  const TAxis& a = (secondYaxis_ && useSecondYAxis_) ? yAxis2_ : yAxis_;
  const float qx = static_cast<float>(x - xOrigin_) / xAxis_.DivisionWidth();
  const float qy = static_cast<float>(yOrigin_ - y) / yAxis_.DivisionWidth();
  valX = static_cast<float>(qx * xAxis_.ScalePerDivision() + xAxis_.OriginValue());
  valY = static_cast<float>(qy * a.ScalePerDivision() + a.OriginValue());
}

int TdvlGraph::RealX2Canvas(float x) {
  GaranteLayout();
  return xOrigin_ + Arred((x - xAxis_.OriginValue()) * static_cast<double>(escalaX_));
}

int TdvlGraph::RealY2Canvas(float y) {
  GaranteLayout();
  return yOrigin_ - Arred((y - EixoYAtual().OriginValue()) * static_cast<double>(escalaY_));
}

// ---------------------------------------------------------------- display list

void TdvlGraph::Grava(quint8 op) { lista_.append(static_cast<char>(op)); }

void TdvlGraph::GravaInt(qint32 v) {
  const qint32 le = qToLittleEndian(v);
  lista_.append(reinterpret_cast<const char*>(&le), 4);
}

void TdvlGraph::GravaXY(quint8 op, float x, float y) {
  Grava(op);
  for (float f : {x, y}) {
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    GravaInt(static_cast<qint32>(bits));
  }
}

void TdvlGraph::MoveTela(int x, int y) {
  if (atualizarControles_ || replaying_) Tela().MoveTo(x, y);
}

void TdvlGraph::LinhaTela(int x, int y) {
  if (!(atualizarControles_ || replaying_)) return;
  TCanvas& c = Tela();
  if (!replaying_) c.SetClipRect(QRect(QPoint(xOrigin_, yEnd_), QPoint(xEnd_, yOrigin_)));
  c.Pen.Width = penWidth_;
  c.Pen.Color = penColor_;
  c.Pen.Style = penStyle_;
  c.Pen.Mode = penMode_;
  c.LineTo(x, y);
  if (!replaying_) c.ClearClipRect();
}

void TdvlGraph::SimboloTela(int x, int y) {
  if (atualizarControles_ || replaying_) SymbolOut(x, y, Tela());
}

// After a line: a mode other than copy lasts one line and is not recorded.
void TdvlGraph::FimDaLinha() {
  if (penMode_ != pmCopy || replaying_) {
    penMode_ = pmCopy;
    Tela().Pen.Mode = pmCopy;
  }
}

QPoint TdvlGraph::PontoPapel(float x, float y) const {
  const TAxis& a = useSecondYAxis_ ? yAxis2_ : yAxis_;
  return QPoint(papelEsq_ + Arred((x - xAxis_.OriginValue()) * static_cast<double>(papelEscalaX_)),
                papelBase_ - Arred((y - a.OriginValue()) * static_cast<double>(papelEscalaY_)));
}

void TdvlGraph::MovePapel(int x, int y) {
  if (PrinterCanvas) PrinterCanvas->MoveTo(x, y);
}

void TdvlGraph::LinhaPapel(int x, int y) {
  if (!PrinterCanvas) return;
  TCanvas& c = *PrinterCanvas;
  c.Pen.Width = printerPenWidth_;
  c.Pen.Color = penColor_;
  c.Pen.Style = penStyle_;
  c.Pen.Mode = pmCopy;
  if (printerPenWidth_ != 1 && penStyle_ != psSolid)
    SimularDashDot(c, c.PenPos(), QPoint(x, y));
  else
    c.LineTo(x, y);
}

void TdvlGraph::SimboloPapel(int x, int y) {
  if (!PrinterCanvas) return;
  PrinterCanvas->Pen.Width = printerPenWidth_;
  SymbolOut(x, y, *PrinterCanvas);
}

void TdvlGraph::MoveScaledTo(float x, float y) {
  semPosicao_ = !Finito(x, y);
  if (screenEnabled_) {
    GaranteLayout();
    if (!semPosicao_) MoveTela(RealX2Canvas(x), RealY2Canvas(y));
    if (penMode_ == pmCopy && !replaying_) GravaXY(1, x, y);
  }
  if (printFlag_ && !semPosicao_) {
    const QPoint p = PontoPapel(x, y);
    MovePapel(p.x(), p.y());
  }
}

void TdvlGraph::LineScaledTo(float x, float y) {
  // A line from or to a point that is not a number or is infinite is not drawn; the pen moves on
  // to the next point that has a place.
  const bool semOrigem = semPosicao_;
  semPosicao_ = !Finito(x, y);
  const bool desenha = !semOrigem && !semPosicao_;
  if (screenEnabled_) {
    GaranteLayout();
    if (desenha)
      LinhaTela(RealX2Canvas(x), RealY2Canvas(y));
    else if (!semPosicao_)
      MoveTela(RealX2Canvas(x), RealY2Canvas(y));
    if (penMode_ != pmCopy || replaying_)
      FimDaLinha();
    else
      GravaXY(2, x, y);
  }
  if (printFlag_ && !semPosicao_) {
    const QPoint p = PontoPapel(x, y);
    if (desenha)
      LinhaPapel(p.x(), p.y());
    else
      MovePapel(p.x(), p.y());
  }
}

void TdvlGraph::SegmentoMedido(float x1, float y1, float x2, float y2) {
  if (std::isnan(y2)) return;
  if (std::isnan(y1)) x1 = x2, y1 = y2;
  MoveScaledTo(x1, y1);
  LineScaledTo(x2, y2);
}

void TdvlGraph::BarraMedida(float x, float y1, float y2) {
  if (std::isnan(y1) || std::isnan(y2)) return;
  MoveScaledTo(x, y1);
  LineScaledTo(x, y2);
}

void TdvlGraph::DrawSymbolScaled(float x, float y) {
  if (!Finito(x, y)) return;
  if (screenEnabled_) {
    GaranteLayout();
    SimboloTela(RealX2Canvas(x), RealY2Canvas(y));
    if (penMode_ == pmCopy && !replaying_) GravaXY(10, x, y);
  }
  if (printFlag_) {
    const QPoint p = PontoPapel(x, y);
    SimboloPapel(p.x(), p.y());
  }
}

void TdvlGraph::PolyLineScaled(const QVector<QPoint>& pontos) {
  for (int i = 0; i < pontos.size(); ++i) {
    const auto x = static_cast<float>(pontos[i].x()), y = static_cast<float>(pontos[i].y());
    if (i == 0)
      MoveScaledTo(x, y);
    else
      LineScaledTo(x, y);
  }
}

void TdvlGraph::PolySymbolScaled(const QVector<QPoint>& pontos, bool comLinha) {
  if (comLinha) PolyLineScaled(pontos);
  for (const QPoint& p : pontos) DrawSymbolScaled(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

// Records a drawing call given in pixels as its values on the axes.
void TdvlGraph::GravaPixel(quint8 op, int x, int y) {
  float vx, vy;
  int dx, dy;
  GetValues(x, y, vx, vy, dx, dy);
  GravaXY(op, vx, vy);
}

void TdvlGraph::MoveTo(int x, int y) {
  if (screenEnabled_) {
    GaranteLayout();
    MoveTela(x, y);
    if (penMode_ == pmCopy && !replaying_) {
      GravaPixel(1, x, y);
    }
  }
  if (printFlag_) MovePapel(x, y);
}

void TdvlGraph::LineTo(int x, int y) {
  if (screenEnabled_) {
    GaranteLayout();
    LinhaTela(x, y);
    if (penMode_ != pmCopy || replaying_) {
      FimDaLinha();
    } else {
      GravaPixel(2, x, y);
    }
  }
  if (printFlag_) LinhaPapel(x, y);
}

void TdvlGraph::DrawSymbol(int x, int y) {
  if (screenEnabled_) {
    GaranteLayout();
    SimboloTela(x, y);
    if (penMode_ == pmCopy && !replaying_) {
      GravaPixel(10, x, y);
    }
  }
  if (printFlag_) SimboloPapel(x, y);
}

void TdvlGraph::PolyLine(const QVector<QPoint>& pontos) {
  for (int i = 0; i < pontos.size(); ++i) {
    if (i == 0)
      MoveTo(pontos[i].x(), pontos[i].y());
    else
      LineTo(pontos[i].x(), pontos[i].y());
  }
}

void TdvlGraph::PolySymbol(const QVector<QPoint>& pontos, bool comLinha) {
  if (comLinha) PolyLine(pontos);
  for (const QPoint& p : pontos) DrawSymbol(p.x(), p.y());
}

void TdvlGraph::SetPlotColor(TColor cor) {
  penColor_ = cor;
  if (printFlag_ && PrinterCanvas) PrinterCanvas->Pen.Color = cor;
  if (screenEnabled_) {
    Grava(7);
    GravaInt(static_cast<qint32>(cor));
  }
}

void TdvlGraph::SetPenWidth(int largura) {
  penWidth_ = screenEnabled_ ? largura : std::abs(largura);
  if (screenEnabled_) {
    Grava(9);
    GravaInt(penWidth_);
  }
}

void TdvlGraph::SetPenStyle(TPenStyle estilo) {
  penStyle_ = estilo;
  if (screenEnabled_) {
    Grava(8);
    Grava(estilo);
  }
}

void TdvlGraph::SetPenMode(TPenMode modo) { penMode_ = modo; }

void TdvlGraph::SetUseSecondYAxis(bool v) {
  if (useSecondYAxis_ == v) return;
  useSecondYAxis_ = v;
  const double escala = EixoYAtual().ScalePerDivision();
  escalaY_ = static_cast<float>(yAxis_.DivisionWidth() / escala);
  papelEscalaY_ = static_cast<float>(papelAlt_ / static_cast<double>(yAxis_.NumberOfDivisions()) / escala);
  Grava(v ? 6 : 5);
}

void TdvlGraph::SetSymbolStyle(TSymbolStyle estilo, int meiaAltura, int larguraPen, TColor borda,
                               TColor preenchimento, TBrushStyle estiloPreenchimento) {
  symbolStyle_ = estilo;
  symbolHalfHeight_ = meiaAltura;
  symbolPenWidth_ = larguraPen;
  symbolBorderColor_ = borda;
  symbolFillColor_ = preenchimento;
  symbolFillStyle_ = estiloPreenchimento;
  Grava(11);
  GravaInt(estilo);
  GravaInt(larguraPen);
  GravaInt(static_cast<qint32>(borda));
  GravaInt(static_cast<qint32>(preenchimento));
  Grava(estiloPreenchimento);
  GravaInt(meiaAltura);
}

void TdvlGraph::SymbolOut(int x, int y, TCanvas& canvas) {
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = symbolBorderColor_;
  canvas.Pen.Width = symbolPenWidth_;
  canvas.Brush = TBrush{symbolFillColor_, symbolFillStyle_};
  int a = symbolHalfHeight_, c = 2 * a / 3, e = 2 * a - c;
  if (canvas.IsPrinter()) {
    canvas.Pen.Width = printerPenWidth_;
    a = 6 * symbolHalfHeight_;
    c = 4 * symbolHalfHeight_;
    e = 8 * symbolHalfHeight_;
  }
  auto mais = [&] {
    canvas.MoveTo(x, y - a);
    canvas.LineTo(x, y + a + 1);
    canvas.MoveTo(x - a, y);
    canvas.LineTo(x + a, y);
  };
  auto xis = [&] {
    canvas.MoveTo(x - a, y - a);
    canvas.LineTo(x + a + 1, y + a + 1);
    canvas.MoveTo(x - a, y + a);
    canvas.LineTo(x + a + 1, y - a - 1);
  };
  switch (symbolStyle_) {
    case Circle:
      canvas.Ellipse(x - a, y - a, x + a + 1, y + a + 1);
      break;
    case Square:
      canvas.Rectangle(x - a, y - a, x + a + 1, y + a + 1);
      break;
    case TriangleUp:
      canvas.Polygon({{x, y - e}, {x - a, y + c}, {x + a, y + c}});
      break;
    case TriangleDown:
      canvas.Polygon({{x, y + e}, {x - a, y - c}, {x + a, y - c}});
      break;
    case Diamond:
      canvas.Polygon({{x, y - a}, {x - a, y}, {x, y + a}, {x + a, y}});
      break;
    case Plus:
      mais();
      break;
    case Cross:
      xis();
      break;
    case Star:
      mais();
      xis();
      break;
  }
  canvas.Pen = pen;
  canvas.Brush = brush;
  canvas.MoveTo(x, y);
}

namespace {

// Reads the records of a display list one by one.
class LeitorLista {
 public:
  explicit LeitorLista(const QByteArray& lista) : lista_(lista) {}
  bool Fim() const { return pos_ >= lista_.size(); }
  bool Cabe(int n) const { return pos_ + n <= lista_.size(); }
  quint8 Byte() { return static_cast<quint8>(lista_[pos_++]); }
  qint32 Int() {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<quint32>(Byte()) << (8 * i);
    return static_cast<qint32>(v);
  }
  float Float() {
    const auto bits = static_cast<quint32>(Int());
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

 private:
  const QByteArray& lista_;
  qsizetype pos_ = 0;
};

int TamanhoOperandos(quint8 op) {
  switch (op) {
    case 1:
    case 2:
    case 10:
      return 8;
    case 7:
    case 9:
      return 4;
    case 8:
      return 1;
    case 11:
      return 21;
    default:
      return 0;
  }
}

}  // namespace

void TdvlGraph::Reproduz(TCanvas& canvas, bool papel) {
  const int larguraAntiga = penWidth_, larguraPapelAntiga = printerPenWidth_;
  const TColor corAntiga = penColor_;
  const TPenStyle estiloAntigo = penStyle_;
  replaying_ = true;
  const bool semPosicaoAntiga = semPosicao_;
  semPosicao_ = false;
  TCanvas* alvoAntigo = alvo_;
  if (!papel) alvo_ = &canvas;
  if (papel) {
    canvas.SetClipRect(QRect(QPoint(papelEsq_, papelTopo_), QPoint(papelDir_, papelBase_)));
    canvas.Pen = TPen{canvas.Pen.Color, printerPenWidth_, penStyle_, pmCopy};
    useSecondYAxis_ = false;
    papelEscalaY_ = static_cast<float>(papelAlt_ / static_cast<double>(yAxis_.NumberOfDivisions()) /
                                       yAxis_.ScalePerDivision());
  } else {
    canvas.SetClipRect(QRect(QPoint(xOrigin_, yEnd_), QPoint(xEnd_, yOrigin_)));
    canvas.Pen = TPen{penColor_, penWidth_, penStyle_, pmCopy};
    useSecondYAxis_ = false;
    escalaY_ = static_cast<float>(yAxis_.DivisionWidth() / yAxis_.ScalePerDivision());
  }
  LeitorLista l(lista_);
  while (!l.Fim()) {
    const quint8 op = l.Byte();
    if (!l.Cabe(TamanhoOperandos(op))) break;
    switch (op) {
      case 1: {
        const float x = l.Float(), y = l.Float();
        MoveScaledTo(x, y);
        break;
      }
      case 2: {
        const float x = l.Float(), y = l.Float();
        LineScaledTo(x, y);
        break;
      }
      case 5:
      case 6: {
        useSecondYAxis_ = op == 6;
        const double escala = EixoYAtual().ScalePerDivision();
        if (papel)
          papelEscalaY_ =
              static_cast<float>(papelAlt_ / static_cast<double>(yAxis_.NumberOfDivisions()) / escala);
        else
          escalaY_ = static_cast<float>(yAxis_.DivisionWidth() / escala);
        break;
      }
      case 7:
        penColor_ = static_cast<TColor>(l.Int());
        break;
      case 8:
        penStyle_ = static_cast<TPenStyle>(l.Byte());
        break;
      case 9:
        penWidth_ = l.Int();
        break;
      case 10: {
        const float x = l.Float(), y = l.Float();
        DrawSymbolScaled(x, y);
        break;
      }
      case 11:
        symbolStyle_ = static_cast<TSymbolStyle>(l.Int());
        symbolPenWidth_ = l.Int();
        symbolBorderColor_ = static_cast<TColor>(l.Int());
        symbolFillColor_ = static_cast<TColor>(l.Int());
        symbolFillStyle_ = static_cast<TBrushStyle>(l.Byte());
        symbolHalfHeight_ = l.Int();
        break;
      default:
        break;
    }
  }
  canvas.ClearClipRect();
  alvo_ = alvoAntigo;
  replaying_ = false;
  semPosicao_ = semPosicaoAntiga;
  penWidth_ = larguraAntiga;
  penColor_ = corAntiga;
  penStyle_ = estiloAntigo;
  if (papel) printerPenWidth_ = larguraPapelAntiga;
}

void TdvlGraph::DesenhaGrafico(TCanvas& canvas) { Reproduz(canvas, false); }

void TdvlGraph::getComandos(QStringList& lista) const {
  auto real = [](float v) { return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0); };
  LeitorLista l(lista_);
  while (!l.Fim()) {
    const quint8 op = l.Byte();
    if (!l.Cabe(TamanhoOperandos(op))) break;
    switch (op) {
      case 1:
      case 2: {
        const float x = l.Float(), y = l.Float();
        lista << QString("pCanvas->%1(%2, %3);").arg(op == 1 ? "MoveTo" : "LineTo", real(x), real(y));
        break;
      }
      case 5:
        lista << "UseSecondYAxis = False;";
        break;
      case 6:
        lista << "UseSecondYAxis = True;";
        break;
      case 7:
        lista << QString("pCanvas->Pen->Color = %1;").arg(l.Int());
        break;
      case 8:
        lista << QString("pCanvas->Pen->Style = %1;").arg(static_cast<qint8>(l.Byte()));
        break;
      case 9:
        lista << QString("pCanvas->Pen->Width = %1;").arg(l.Int());
        break;
      case 10: {
        const float x = l.Float(), y = l.Float();
        lista << QString("DrawSymbolScaled(%1, %2);").arg(real(x), real(y));
        break;
      }
      case 11: {
        const qint32 estilo = l.Int(), largura = l.Int(), borda = l.Int(), fundo = l.Int();
        const auto preenchimento = static_cast<qint8>(l.Byte());
        const qint32 meia = l.Int();
        lista << QString("SymbolStyle       = %1;").arg(estilo)
              << QString("SymbolPenWidth    = %1;").arg(largura)
              << QString("SymbolBorderColor = %1;").arg(borda)
              << QString("SymbolFillColor   = %1;").arg(fundo)
              << QString("SymbolFillStyle   = %1;").arg(preenchimento)
              << QString("SymbolHalfHeight  = %1;").arg(meia);
        break;
      }
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------- printing

void TdvlGraph::SetPrinterPenWidth(int v) {
  if (printerPenWidth_ == v) return;
  printerPenWidth_ = v;
  if (PrinterCanvas && PrinterCanvas->IsPrinter()) PrinterCanvas->Pen.Width = v;
}

void TdvlGraph::SetPlotDestination(TPlotDestination v) {
  if (plotDestination_ == v) return;
  plotDestination_ = v;
  screenEnabled_ = v != PrinterOnly;
  printFlag_ = v != ScreenOnly;
}

QRect TdvlGraph::AreaPapel() const {
  return QRect(QPoint(papelEsq_, papelTopo_), QPoint(papelDir_, papelBase_));
}

bool TdvlGraph::Imprime(float left, float top, float width, float height, int pppX, int pppY) {
  const bool flagAntiga = printFlag_, telaAntiga = screenEnabled_, segundoAntigo = useSecondYAxis_;
  const float escalaAntiga = escalaY_;
  screenEnabled_ = false;
  printFlag_ = true;
  bool ok = false;
  try {
    if (!PrinterCanvas) throw std::runtime_error("sem canvas de impressão");
    GaranteLayout();
    TCanvas& c = *PrinterCanvas;
    const int caixaL = Arred(pppX * static_cast<double>(width)),
              caixaA = Arred(pppY * static_cast<double>(height));
    const int caixaE = Arred(pppX * static_cast<double>(left)),
              caixaT = Arred(pppY * static_cast<double>(top));
    if (caixaL <= 0 || caixaA <= 0 || plotWidth_ <= 0 || plotHeight_ <= 0)
      throw std::runtime_error("caixa de impressão vazia");
    papelLarg_ = Arred(static_cast<double>(plotWidth_) * caixaL / this->width());
    papelAlt_ = Arred(static_cast<double>(plotHeight_) * caixaA / this->height());
    papelEsq_ = caixaE + (caixaL - papelLarg_) / 2;
    papelTopo_ = caixaT + (caixaA - papelAlt_) / 2;
    papelDir_ = papelEsq_ + papelLarg_;
    papelBase_ = papelTopo_ + papelAlt_;
    papelEscalaX_ = static_cast<float>(papelLarg_ / static_cast<double>(xAxis_.NumberOfDivisions()) /
                                       xAxis_.ScalePerDivision());
    papelEscalaY_ = static_cast<float>(papelAlt_ / static_cast<double>(yAxis_.NumberOfDivisions()) /
                                       yAxis_.ScalePerDivision());
    razaoX_ = static_cast<float>(static_cast<double>(papelLarg_) / plotWidth_);
    razaoY_ = static_cast<float>(static_cast<double>(papelAlt_) / plotHeight_);

    DesenhaCaixaImpressa(c, caixaE, caixaT, caixaL, caixaA);
    if (!title_.isEmpty()) {
      c.Font = titleFont_;
      const QSize t = c.TextExtent(title_);
      c.TextOut(caixaE + (caixaL - t.width()) / 2,
                static_cast<int>(papelTopo_ - t.height() - titleOffset_ * static_cast<double>(razaoY_)),
                title_);
    }
    ImprimeGrid(c, papelEsq_, papelTopo_, papelLarg_, papelAlt_);
    c.Pen.Width = printerPenWidth_;
    ImprimeGrafico(c);
    ok = true;
  } catch (const std::exception&) {
    ok = false;
  }
  printFlag_ = flagAntiga;
  screenEnabled_ = telaAntiga;
  useSecondYAxis_ = segundoAntigo;
  escalaY_ = escalaAntiga;
  return ok;
}

bool TdvlGraph::PrintGrids(float left, float top, float width) {
  if (!PrinterCanvas) return false;
  GaranteLayout();
  TCanvas& c = *PrinterCanvas;
  const int ppp = c.LogPixelsX() > 0 ? c.LogPixelsX() : 300;
  int caixaL, caixaA;
  if (width == 0) {
    caixaL = static_cast<int>(static_cast<double>(this->width()) / logicalDpiX() * ppp);
    caixaA = static_cast<int>(static_cast<double>(this->height()) / logicalDpiY() * ppp);
  } else {
    caixaL = Arred(static_cast<double>(width) * ppp);
    caixaA = Arred(static_cast<double>(caixaL) * this->height() / this->width());
  }
  if (caixaL <= 0 || caixaA <= 0) return false;
  const int caixaE = Arred(ppp * static_cast<double>(left)), caixaT = Arred(ppp * static_cast<double>(top));
  papelLarg_ = Arred(static_cast<double>(plotWidth_) * caixaL / this->width());
  papelAlt_ = Arred(static_cast<double>(plotHeight_) * caixaA / this->height());
  papelEsq_ = caixaE + (caixaL - papelLarg_) / 2;
  papelTopo_ = caixaT + (caixaA - papelAlt_) / 2;
  papelDir_ = papelEsq_ + papelLarg_;
  papelBase_ = papelTopo_ + papelAlt_;
  papelEscalaX_ = static_cast<float>(papelLarg_ / static_cast<double>(xAxis_.NumberOfDivisions()) /
                                     xAxis_.ScalePerDivision());
  papelEscalaY_ = static_cast<float>(papelAlt_ / static_cast<double>(yAxis_.NumberOfDivisions()) /
                                     EixoYAtual().ScalePerDivision());
  razaoX_ = static_cast<float>(static_cast<double>(papelLarg_) / plotWidth_);
  razaoY_ = static_cast<float>(static_cast<double>(papelAlt_) / plotHeight_);
  DesenhaCaixaImpressa(c, caixaE, caixaT, caixaL, caixaA);
  ImprimeGrid(c, papelEsq_, papelTopo_, papelLarg_, papelAlt_);
  return true;
}

void TdvlGraph::ImprimeGrid(TCanvas& canvas, int left, int top, int width, int height) {
  Grade(canvas, left, top, width, height, printerMinorGridWidth_, printerMajorGridWidth_,
        static_cast<int>(xAxis_.TicLength() * static_cast<double>(razaoX_)),
        static_cast<int>(yAxis_.TicLength() * static_cast<double>(razaoY_)),
        secondYaxis_ ? static_cast<int>(yAxis2_.TicLength() * static_cast<double>(razaoY_)) : 0);
}

void TdvlGraph::ImprimeGrafico(TCanvas& canvas) {
  TCanvas* antigo = PrinterCanvas;
  PrinterCanvas = &canvas;
  Reproduz(canvas, true);
  PrinterCanvas = antigo;
}

void TdvlGraph::SimularDashDot(TCanvas& canvas, QPoint de, QPoint para) {
  const TPenStyle estilo = canvas.Pen.Style;
  if (estilo != psDash && estilo != psDot && estilo != psDashDot && estilo != psDashDotDot) {
    canvas.MoveTo(de.x(), de.y());
    canvas.LineTo(para.x(), para.y());
    return;
  }
  if (de == para) return;
  const double fator = canvas.IsPrinter() ? 1 : 4;
  const double pppMm = canvas.PixelsPerInch() / 25.4;
  const int traco = Arred(pppMm * 4 * fator), ponto = Arred(pppMm * 0.5 * fator);
  const int espaco = Arred(pppMm * ((estilo == psDashDot || estilo == psDashDotDot) ? 1.8 : 3) * fator);
  // Pieces as (length, drawn).
  QVector<QPair<int, bool>> padrao;
  switch (estilo) {
    case psDash:
      padrao = {{traco, true}, {espaco, false}};
      break;
    case psDot:
      padrao = {{ponto, true}, {espaco, false}};
      break;
    case psDashDot:
      padrao = {{traco, true}, {espaco, false}, {ponto, true}, {espaco, false}};
      break;
    default:
      padrao = {{traco, true},   {espaco, false}, {ponto, true},
                {espaco, false}, {ponto, true},   {espaco, false}};
      break;
  }
  canvas.Pen.Style = psSolid;
  canvas.MoveTo(de.x(), de.y());
  const long double dx = para.x() - de.x(), dy = para.y() - de.y();
  const bool xMaior = std::fabs(dx) >= std::fabs(dy);
  const long double razao = xMaior ? std::fabs(dy) / std::fabs(dx) : std::fabs(dx) / std::fabs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  long double x = de.x(), y = de.y();
  for (int i = 0;; i = (i + 1) % padrao.size()) {
    const long double passo = padrao[i].first;
    if (xMaior) {
      x += sx * passo;
      y += sy * passo * razao;
    } else {
      y += sy * passo;
      x += sx * passo * razao;
    }
    const bool passou = (sx > 0 ? x > para.x() : x < para.x()) || (sy > 0 ? y > para.y() : y < para.y());
    QPoint p(Arred(static_cast<double>(x)), Arred(static_cast<double>(y)));
    if (passou) p = para;
    if (padrao[i].second)
      canvas.LineTo(p.x(), p.y());
    else
      canvas.MoveTo(p.x(), p.y());
    if (passou) break;
  }
  canvas.Pen.Style = estilo;
}

// The printed box: background and, with a border, the raised frame.
void TdvlGraph::DesenhaCaixaImpressa(TCanvas& c, int caixaE, int caixaT, int caixaL, int caixaA) {
  c.Pen = TPen{color_, 1, psSolid, pmCopy};
  c.Brush = TBrush{color_, bsSolid};
  c.Rectangle(caixaE, caixaT, caixaE + caixaL, caixaT + caixaA);
  if (border_) {
    c.Pen.Color = highlightColor_;
    c.MoveTo(caixaE, caixaT + caixaA);
    c.LineTo(caixaE, caixaT);
    c.LineTo(caixaE + caixaL, caixaT);
    c.Pen.Color = shadowColor_;
    c.LineTo(caixaE + caixaL, caixaT + caixaA);
    c.LineTo(caixaE, caixaT + caixaA);
  }
}
