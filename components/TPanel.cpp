#include "TPanel.h"

TPanel::TPanel(QWidget* pai) : TCanvasWidget(pai) {}

int TPanel::LarguraMoldura() const {
  return BorderWidth + BevelWidth * ((BevelInner != bvNone ? 1 : 0) + (BevelOuter != bvNone ? 1 : 0));
}

void TPanel::Renderiza(TCanvas& canvas) {
  canvas.Brush.Color = Color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(QRect(QPoint(0, 0), canvas.Size()));
  if (OnPaint) OnPaint(this);
}
