/*
 * Paints a small fixed-size swatch from two stored colours and passes mouse presses to an optional
 * callback; changing the colours schedules the repaint that shows them.
 */
#include "QuadroMarcador.h"

#include <QMouseEvent>
#include <QPainter>

#include "Canvas.h"

TQuadroMarcador::TQuadroMarcador(QWidget* pai) : QWidget(pai) { setFixedSize(16, 12); }

void TQuadroMarcador::Altera(TColor brush, TColor pen) {
  Brush = brush;
  Pen = pen;
  update();
}

void TQuadroMarcador::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(ParaQColor(Pen), 2));
  p.setBrush(ParaQColor(Brush));
  p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TQuadroMarcador::mousePressEvent(QMouseEvent* evento) {
  if (OnMouseDown) OnMouseDown(evento->button());
}
