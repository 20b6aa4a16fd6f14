#pragma once

#include <QImage>
#include <vector>

#include "TPanel.h"

// A black panel of the given size, rendered once.
inline void PreparaPainel(TPanel& p, int largura, int altura, TColor cor = clBlack) {
  p.Color = cor;
  p.resize(largura, altura);
  p.Repinta();
}

inline TColor CorEm(const TPanel& p, int x, int y) { return DeQColor(QColor(p.Imagem().pixel(x, y))); }

// Columns of a row (or rows of a column) whose pixel has the colour.
inline std::vector<int> ColunasCom(const TPanel& p, int y, TColor cor) {
  std::vector<int> r;
  for (int x = 0; x < p.Imagem().width(); ++x)
    if (CorEm(p, x, y) == cor) r.push_back(x);
  return r;
}
inline std::vector<int> LinhasCom(const TPanel& p, int x, TColor cor) {
  std::vector<int> r;
  for (int y = 0; y < p.Imagem().height(); ++y)
    if (CorEm(p, x, y) == cor) r.push_back(y);
  return r;
}
inline int PixelsCom(const TPanel& p, TColor cor) {
  int n = 0;
  for (int y = 0; y < p.Imagem().height(); ++y)
    for (int x = 0; x < p.Imagem().width(); ++x) n += CorEm(p, x, y) == cor;
  return n;
}
