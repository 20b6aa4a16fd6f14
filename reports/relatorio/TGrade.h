#pragma once

#include <QImage>
#include <QPoint>
#include <vector>

#include "Canvas.h"

// The printed ECG paper: the black dots of a stamp picture repeated as tiles.
class TGrade {
 public:
  explicit TGrade(const QImage& carimbo);
  void AlteraEspessura(int espessura) { Espessura = espessura; }
  void Desenha(int left, int top, int right, int bottom, TCanvas& canvas) const;
  void Redimensiona(int largura, int altura);
  int PegaAltura() const { return AlturaTile; }
  int PegaLargura() const { return LarguraTile; }

  QImage ImagemTile;
  TColor CorPontos = clBlack;
  int NumeroPontos = 0;
  int LarguraTile = 0, AlturaTile = 0;
  std::vector<QPoint> Pontos;
  int Espessura = 1;
};
