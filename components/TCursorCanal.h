#pragma once

#include "Types.h"

class TCanal;
class TCanvasWidget;

// Crosshair cursor of a trace, drawn in exclusive-or on its host control, reporting the
// sample index and amplitude under it.
class TCursorCanal {
 public:
  TCursorCanal() = default;
  ~TCursorCanal();
  TCursorCanal(const TCursorCanal&) = delete;
  TCursorCanal& operator=(const TCursorCanal&) = delete;

  TCanal* Canal = nullptr;
  TCanvasWidget* Hospedeiro = nullptr;  // the control whose canvas it is drawn on
  int PixelX = 0, PixelY = 0;
  int IndiceAmostra = 0;
  int ValorAmostra = 0;
  TColor Cor = clWhite;
  int Tamanho = 20;
  bool SegueTracado = false;

  void Mostra();
  void Esconde();
  void LigaCirculo();
  void DesligaCirculo();
  void PosicionaPorPixel(int x, int y);
  void PosicionaPorAmostra(int indice, int valor);
  bool Mostrado() const { return mostrado_; }
  bool Circulo() const { return circulo_; }

 private:
  friend class TCanal;
  void DesenhaCruz();
  bool mostrado_ = false;
  bool circulo_ = false;
};
