#pragma once

#include <QWidget>
#include <functional>

#include "Types.h"

// A marker swatch of the legend: a rectangle filled with the brush and framed by the pen.
class TQuadroMarcador : public QWidget {
 public:
  explicit TQuadroMarcador(QWidget* pai = nullptr);
  TColor Brush = clWhite;
  TColor Pen = clBtnFace;
  int Tag = 0;
  std::function<void(Qt::MouseButton)> OnMouseDown;
  void Altera(TColor brush, TColor pen);

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
};
