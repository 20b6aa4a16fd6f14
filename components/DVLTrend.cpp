#include "DVLTrend.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "Numbers.h"

namespace {
constexpr int Profundidade3D = 10;

int Limita(int v) { return std::clamp(v, 0, 255); }
}  // namespace

TDVLTrend::TDVLTrend(QWidget* pai) : TCanvasWidget(pai) {}

template <typename T>
void TDVLTrend::Muda(T& campo, const T& valor) {
  if (campo == valor) return;
  campo = valor;
  Repinta();
}

void TDVLTrend::SetDivisions(int v) { Muda(divisions_, std::clamp(v, 2, MaxValores)); }
void TDVLTrend::SetMinVal(int v) { Muda(minVal_, v >= maxVal_ ? maxVal_ - 1 : v); }
void TDVLTrend::SetMaxVal(int v) { Muda(maxVal_, v <= minVal_ ? minVal_ + 1 : v); }
void TDVLTrend::SetStyle(TTrendStyle v) { Muda(style_, v); }
void TDVLTrend::SetOptions(TTrendOptions v) { Muda(options_, v); }
void TDVLTrend::SetColor(TColor v) { Muda(color_, v); }
void TDVLTrend::SetColorBase(TColor v) { Muda(colorBase_, v); }
void TDVLTrend::SetBackGroundColor(TColor v) { Muda(backGroundColor_, v); }
void TDVLTrend::SetGridStyle(TGridStyle v) { Muda(gridStyle_, v); }
void TDVLTrend::SetGridColor(TColor v) { Muda(gridColor_, v); }
void TDVLTrend::SetScatterSize(int v) { Muda(scatterSize_, v); }
void TDVLTrend::SetAutoScale(bool v) { Muda(autoScale_, v); }

// Steps of 0 or less are ignored; a step is cut to the panel's size but never below 1.
void TDVLTrend::SetGridXstep(int v) {
  if (v <= 0) return;
  Muda(gridXstep_, std::max(1, std::min(v, width())));
}

void TDVLTrend::SetGridYstep(int v) {
  if (v <= 0) return;
  Muda(gridYstep_, std::max(1, std::min(v, height())));
}

// Once the series holds Divisions values (or more, after Divisions was lowered) it
// shifts; it never grows past Divisions.
void TDVLTrend::Acrescenta(std::array<int, MaxValores>& serie, int& contagem, int valor) {
  valor = std::max(valor, minVal_);
  if (autoScale_)
    SetAutoMax(valor);
  else
    valor = std::min(valor, maxVal_);
  if (contagem >= divisions_) {
    std::copy(serie.begin() + (contagem - divisions_ + 1), serie.begin() + contagem, serie.begin());
    contagem = divisions_ - 1;
  }
  serie[static_cast<std::size_t>(contagem++)] = valor;
  Repinta();
}

void TDVLTrend::Add(int valor) { Acrescenta(valores_, contagem_, valor); }
void TDVLTrend::AddBase(int valor) { Acrescenta(base_, contagemBase_, valor); }

void TDVLTrend::Clear() {
  std::fill(valores_.begin(), valores_.begin() + divisions_, 0);
  contagem_ = 0;
  Repinta();
}

void TDVLTrend::ClearBase() {
  std::fill(base_.begin(), base_.begin() + divisions_, 0);
  contagemBase_ = 0;
  Repinta();
}

int TDVLTrend::Get(int indice) const {
  return indice >= 0 && indice < MaxValores ? valores_[static_cast<std::size_t>(indice)] : 0;
}

int TDVLTrend::GetBase(int indice) const {
  return indice >= 0 && indice < MaxValores ? base_[static_cast<std::size_t>(indice)] : 0;
}

void TDVLTrend::SetAutoMax(int valor) {
  int maior = valor;
  for (int v : valores_) maior = std::max(maior, v);
  for (int v : base_) maior = std::max(maior, v);
  if (maior != maxVal_) SetMaxVal(maior);
}

void TDVLTrend::Demo() {
  for (auto* serie : {&valores_, &base_}) {
    std::copy(serie->begin() + 1, serie->begin() + divisions_, serie->begin());
    (*serie)[static_cast<std::size_t>(divisions_ - 1)] =
        minVal_ + static_cast<int>(QRandomGenerator::global()->bounded(maxVal_ - minVal_));
  }
  Repinta();
}

TColor TDVLTrend::Brightness(TColor cor, int delta) {
  return RGB(Limita(GetRValue(cor) + delta), Limita(GetGValue(cor) + delta), Limita(GetBValue(cor) + delta));
}

int TDVLTrend::AlturaValor(int valor, int area) const {
  return (valor - minVal_) * area / (maxVal_ - minVal_) + 3;
}

void TDVLTrend::Renderiza(TCanvas& c) {
  const int w = width(), h = height(), faixa = maxVal_ - minVal_;
  c.ClearClipRect();
  c.Pen = TPen{backGroundColor_, 1, psSolid, pmCopy};
  c.Brush = TBrush{backGroundColor_, bsSolid};
  c.FillRect(QRect(0, 0, w, h));

  c.Pen.Color = gridColor_;
  if ((gridStyle_ == gsXGrid || gridStyle_ == gsFull) && gridXstep_ > 0)
    for (int g = 1; g < w; ++g)
      if (g % gridXstep_ == 0) {
        c.MoveTo(w - g, 0);
        c.LineTo(w - g, h - 1);
      }
  if ((gridStyle_ == gsYGrid || gridStyle_ == gsFull) && gridYstep_ > 0)
    for (int g = minVal_ + 1; g < maxVal_; ++g)
      if (g % gridYstep_ == 0) {
        const int y = h - static_cast<int>(std::lround((g - minVal_) * 100.0 / faixa * h / 100));
        c.MoveTo(0, y);
        c.LineTo(w - 1, y);
      }

  const bool comValores = options_ & toValues, gemeo = options_ & toTwin;
  TFont fonteValores;
  fonteValores.Name = "Arial";
  fonteValores.Size = 6;  // 8 pixels high at 96 pixels per inch
  c.Brush = TBrush{color_, bsSolid};
  double d = static_cast<double>(w - 6) / divisions_;
  auto x = [&](int i) { return 3 + i * d; };
  const int meio = static_cast<int>(d) / 2;

  switch (style_) {
    case tsBar: {
      c.Font = fonteValores;
      const int alturaTexto = c.TextHeight("0");
      const int area = comValores ? h - alturaTexto - 6 : h - 6;
      for (int i = 0; i < contagem_; ++i) {
        const int y = h - AlturaValor(valores_[static_cast<std::size_t>(i)], area);
        c.Brush = TBrush{color_, bsSolid};
        c.Rectangle(static_cast<int>(std::lround(x(i))), h - 3, static_cast<int>(std::lround(x(i) + d)), y);
        if (comValores) {
          const QString texto = IntToStr(valores_[static_cast<std::size_t>(i)]);
          c.Brush = TBrush{backGroundColor_, bsSolid};
          c.TextOut(static_cast<int>(std::lround(x(i) + d / 2)) - c.TextWidth(texto) / 2, y - alturaTexto,
                    texto);
        }
      }
      break;
    }
    case tsLine: {
      auto linha = [&](const std::array<int, MaxValores>& serie, int n, TColor cor) {
        QVector<QPoint> pontos;
        for (int i = 0; i < n; ++i)
          pontos << QPoint(static_cast<int>(std::lround(x(i))) + meio,
                           h - AlturaValor(serie[static_cast<std::size_t>(i)], h - 6));
        c.Pen = TPen{cor, 1, psSolid, pmCopy};
        c.Polyline(pontos);
      };
      linha(valores_, contagem_, color_);
      if (gemeo) linha(base_, contagemBase_, colorBase_);
      break;
    }
    case tsScatter: {
      const int s = std::max(1, scatterSize_);
      auto quadrado = [&](int i, int valor, TColor cor) {
        const int cx = static_cast<int>(std::lround(x(i))) + 2 * s;
        const int cy = h - (AlturaValor(valor, h - 6 - 2 * s) + s);
        c.Pen = TPen{cor, 1, psSolid, pmCopy};
        c.Brush = TBrush{cor, bsSolid};
        c.Rectangle(cx - s, cy - s, cx + s, cy + s);
      };
      for (int i = 0; i < contagem_; ++i) {
        quadrado(i, valores_[static_cast<std::size_t>(i)], color_);
        if (gemeo && i < contagemBase_) quadrado(i, base_[static_cast<std::size_t>(i)], colorBase_);
      }
      break;
    }
    case ts3D: {
      d = static_cast<double>(w - Profundidade3D - 6) / divisions_;
      const int area = h - Profundidade3D - 6;
      c.Font = fonteValores;
      for (int i = 0; i < contagem_; ++i) {
        const int valor = valores_[static_cast<std::size_t>(i)];
        const int esquerda = static_cast<int>(std::lround(x(i))),
                  direita = static_cast<int>(std::lround(x(i + 1)));
        const int topo = h - AlturaValor(valor, area);
        const int piso =
            gemeo && i < contagemBase_ ? h - AlturaValor(base_[static_cast<std::size_t>(i)], area) : h - 3;
        const int p = Profundidade3D;
        c.Pen = TPen{color_, 1, psSolid, pmCopy};
        c.Brush = TBrush{color_, bsSolid};
        c.Rectangle(esquerda, topo, direita, piso);
        c.Brush.Color = c.Pen.Color = Brightness(color_, -60);
        c.Polygon({{direita, topo}, {direita + p, topo - p}, {direita + p, piso - p}, {direita, piso}});
        c.Brush.Color = c.Pen.Color = Brightness(color_, 60);
        c.Polygon({{esquerda, topo}, {esquerda + p, topo - p}, {direita + p, topo - p}, {direita, topo}});
        if (comValores) {
          const int mostrado =
              gemeo && i < contagemBase_ ? std::abs(valor - base_[static_cast<std::size_t>(i)]) : valor;
          const QString texto = IntToStr(mostrado);
          c.Brush = TBrush{backGroundColor_, bsSolid};
          c.TextOut((esquerda + direita + p) / 2 - c.TextWidth(texto) / 2, topo - p - c.TextHeight(texto),
                    texto);
        }
      }
      break;
    }
    case tsFilled: {
      c.Pen = TPen{color_, 1, psSolid, pmCopy};
      c.Brush = TBrush{color_, bsSolid};
      for (int i = 0; i + 1 < contagem_; ++i) {
        const int x1 = static_cast<int>(std::lround(x(i) + d / 2)),
                  x2 = static_cast<int>(std::lround(x(i) + d / 2 + d));
        c.Polygon({{x1, h - 3},
                   {x1, h - AlturaValor(valores_[static_cast<std::size_t>(i)], h - 6)},
                   {x2, h - AlturaValor(valores_[static_cast<std::size_t>(i + 1)], h - 6)},
                   {x2, h - 3}});
      }
      break;
    }
  }
}
