#include "TPaintBox.h"

#include <QMouseEvent>

TPaintBox::TPaintBox(QWidget* pai) : TCanvasWidget(pai) {
  setMouseTracking(true);
  UsaFundoTransparente();
}

void TPaintBox::SetCursor(int cursor) {
  cursor_ = cursor;
  setCursor(cursor == -1 ? Qt::BlankCursor : Qt::ArrowCursor);
}

void TPaintBox::Renderiza(TCanvas& canvas) {
  canvas.Brush = TBrush{Color, bsSolid};
  if (OnPaint) OnPaint();
}

void TPaintBox::mousePressEvent(QMouseEvent* evento) {
  const QPoint p = evento->position().toPoint();
  if (evento->button() == Qt::LeftButton) {
    arrastando_ = true;
    if (OnStartDrag) OnStartDrag(p.x(), p.y());
  } else if (OnMouseDown) {
    OnMouseDown(evento->button(), p.x(), p.y());
  }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* evento) {
  const QPoint p = evento->position().toPoint();
  if (arrastando_) {
    if (OnDragOver) OnDragOver(p.x(), p.y());
  } else if (OnMouseMove) {
    OnMouseMove(p.x(), p.y());
  }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* evento) {
  if (evento->button() != Qt::LeftButton || !arrastando_) return;
  arrastando_ = false;
  const QPoint p = evento->position().toPoint();
  if (OnEndDrag) OnEndDrag(p.x(), p.y());
}
