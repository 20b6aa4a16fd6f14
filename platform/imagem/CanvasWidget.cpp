/*
 * Holds an image of the widget's size and a canvas that paints on it, so that a paint event is
 * only a copy. A new size or the switch to transparency replaces both and marks the image stale;
 * the next paint event then renders before it copies.
 */
#include "CanvasWidget.h"

#include <QPaintEvent>
#include <QPainter>

TCanvasWidget::TCanvasWidget(QWidget* pai) : QWidget(pai) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  AjustaImagem();
}

TCanvasWidget::~TCanvasWidget() = default;

void TCanvasWidget::AjustaImagem() {
  const QSize tamanho = size().expandedTo(QSize(1, 1));
  if (canvas_ && imagem_.size() == tamanho) return;
  TCanvas* antigo = canvas_.get();
  imagem_ = QImage(tamanho, transparente_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (transparente_)
    imagem_.fill(Qt::transparent);
  else
    imagem_.fill(palette().color(QPalette::Window));
  // The old canvas lives until its pen, brush and font are carried over; clip, pen position and
  // text alignment start afresh.
  auto novo = std::make_unique<TCanvas>(&imagem_);
  if (antigo) {
    novo->Pen = antigo->Pen;
    novo->Brush = antigo->Brush;
    novo->Font = antigo->Font;
  }
  novo->OnDesenho = [this] { update(); };
  canvas_ = std::move(novo);
  desatualizada_ = true;
}

void TCanvasWidget::UsaFundoTransparente() {
  transparente_ = true;
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without a canvas AjustaImagem cannot return early at an unchanged size, so the image is remade
  // with alpha.
  canvas_.reset();
  AjustaImagem();
}

void TCanvasWidget::RenderizaAgora() {
  Prepara();
  // Sized after Prepara, which may have resized the widget.
  AjustaImagem();
  if (transparente_) imagem_.fill(Qt::transparent);
  Renderiza(*canvas_);
  desatualizada_ = false;
}

void TCanvasWidget::Repinta() {
  RenderizaAgora();
  update();
}

void TCanvasWidget::Renderiza(TCanvas& canvas) {
  canvas.Brush.Color = DeQColor(palette().color(QPalette::Window));
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(QRect(QPoint(0, 0), canvas.Size()));
}

void TCanvasWidget::paintEvent(QPaintEvent* evento) {
  if (desatualizada_) RenderizaAgora();
  QPainter p(this);
  p.drawImage(evento->rect(), imagem_, evento->rect());
}

void TCanvasWidget::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  AjustaImagem();
}
