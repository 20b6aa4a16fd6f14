#pragma once

#include <QLabel>

#include "Types.h"

// A coloured panel or shape: its fill colour and the colour of its caption.
// A click asks the owner to choose a colour (Clicked).
class TAmostraCor : public QLabel {
  Q_OBJECT
 public:
  explicit TAmostraCor(const QString& texto = {}, QWidget* owner = nullptr);
  TColor Cor() const { return cor_; }
  TColor CorFonte() const { return corFonte_; }
  void DefineCor(TColor cor);
  void DefineCorFonte(TColor cor);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* evento) override;

 private:
  void Pinta();
  TColor cor_ = clWhite, corFonte_ = clBlack;
};
