/*
 * Turns the black pixels of a stamp picture into a list of dot offsets, then repeats that list as
 * a tile over a rectangle. The constructor collects the offsets at stamp size, Redimensiona
 * rescales them in place to device pixels, and Desenha only reads them, so resizing has to come
 * before drawing.
 */
#include "TGrade.h"

TGrade::TGrade(const QImage& carimbo) : LarguraTile(carimbo.width()), AlturaTile(carimbo.height()) {
  Pontos.reserve(static_cast<std::size_t>(LarguraTile) * static_cast<std::size_t>(AlturaTile));
  for (int y = 0; y < AlturaTile; ++y)
    for (int x = 0; x < LarguraTile; ++x)
      if ((carimbo.pixel(x, y) & 0xFFFFFF) == 0) Pontos.emplace_back(x, y);
  NumeroPontos = static_cast<int>(Pontos.size());
}

void TGrade::Redimensiona(int largura, int altura) {
  if (largura == LarguraTile && altura == AlturaTile) return;
  if (largura <= 0 || altura <= 0) return;
  ImagemTile = QImage(largura, altura, QImage::Format_RGB32);
  ImagemTile.fill(Qt::white);
  const float rx = static_cast<float>(largura) / static_cast<float>(LarguraTile);
  const float ry = static_cast<float>(altura) / static_cast<float>(AlturaTile);
  for (QPoint& p : Pontos) {
    // Truncation keeps a dot inside its tile: going from 80 to 236 pixels, x = 79 becomes 233.
    p = QPoint(static_cast<int>(static_cast<float>(p.x()) * rx), static_cast<int>(static_cast<float>(p.y()) * ry));
    ImagemTile.setPixel(p, ParaQColor(CorPontos).rgb());
  }
  LarguraTile = largura;
  AlturaTile = altura;
}

void TGrade::Desenha(int left, int top, int right, int bottom, TCanvas& canvas) const {
  if (LarguraTile <= 0 || AlturaTile <= 0) return;
  const TPen antiga = canvas.Pen;
  canvas.Pen.Color = CorPontos;
  canvas.Pen.Width = Espessura;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  QVector<QLine> tracos;
  // A dot is a line one pixel long, thickened by the pen.
  for (const QPoint& p : Pontos)
    for (int r = top + p.y(); r < bottom; r += AlturaTile)
      for (int c = left + p.x(); c <= right; c += LarguraTile) tracos.append(QLine(c, r, c + 1, r));
  canvas.Linhas(tracos);
  canvas.Pen = antiga;
}
