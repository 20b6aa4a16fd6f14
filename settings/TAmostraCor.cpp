#include "TAmostraCor.h"

#include <QMouseEvent>

#include "Canvas.h"

TAmostraCor::TAmostraCor(const QString& texto, QWidget* owner) : QLabel(texto, owner) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::Box);
  setMinimumSize(40, 20);
  Pinta();
}

void TAmostraCor::DefineCor(TColor cor) {
  cor_ = cor;
  Pinta();
}

void TAmostraCor::DefineCorFonte(TColor cor) {
  corFonte_ = cor;
  Pinta();
}

void TAmostraCor::mouseReleaseEvent(QMouseEvent* evento) {
  if (evento->button() == Qt::LeftButton) emit Clicked();
  QLabel::mouseReleaseEvent(evento);
}

void TAmostraCor::Pinta() {
  setStyleSheet(QString("background-color: %1; color: %2;")
                    .arg(ParaQColor(cor_).name(), ParaQColor(corFonte_).name()));
}
