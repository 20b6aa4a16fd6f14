#include "TCursorCanal.h"

#include <algorithm>

#include "CanvasWidget.h"
#include "TCanal.h"

TCursorCanal::~TCursorCanal() { Esconde(); }

void TCursorCanal::DesenhaCruz() {
  if (!Hospedeiro) return;
  TCanvas* c = Hospedeiro->Canvas();
  const TPen antes = c->Pen;
  const TBrush pincel = c->Brush;
  c->Pen.Color = Cor;
  c->Pen.Mode = pmXor;
  const int h = Tamanho / 2;
  c->MoveTo(PixelX, PixelY - h);
  c->LineTo(PixelX, PixelY + h);
  c->MoveTo(PixelX - h, PixelY);
  c->LineTo(PixelX + h, PixelY);
  if (circulo_) {
    c->Brush.Style = bsClear;
    c->Ellipse(PixelX - h, PixelY - h, PixelX + h, PixelY + h);
  }
  c->Pen = antes;
  c->Brush = pincel;
}

void TCursorCanal::Mostra() {
  if (mostrado_) return;
  DesenhaCruz();
  mostrado_ = true;
}

void TCursorCanal::Esconde() {
  if (!mostrado_) return;
  DesenhaCruz();
  mostrado_ = false;
}

void TCursorCanal::LigaCirculo() {
  const bool estava = mostrado_;
  Esconde();
  circulo_ = true;
  if (estava) Mostra();
}

void TCursorCanal::DesligaCirculo() {
  const bool estava = mostrado_;
  Esconde();
  circulo_ = false;
  if (estava) Mostra();
}

void TCursorCanal::PosicionaPorPixel(int x, int y) {
  if (!Canal) return;
  Esconde();
  const int primeira = Canal->PrimeiraColuna();
  const int pontos = Canal->NumPontos();
  if (pontos > 0) x = std::clamp(x, primeira, primeira + pontos - 1);
  PixelX = x;
  PixelY = SegueTracado && pontos > 0 ? Canal->AlturaNaColuna(x) : y;
  IndiceAmostra = pontos > 0 ? static_cast<int>((x - primeira) * Canal->AmostrasPorPixel) : 0;
  ValorAmostra = static_cast<int>((Canal->PegaLinhaDeBase() - PixelY) * Canal->UnidadesPorPixel());
  Mostra();
}

void TCursorCanal::PosicionaPorAmostra(int indice, int valor) {
  if (!Canal) return;
  Esconde();
  const int pontos = Canal->NumPontos();
  indice = std::clamp(indice, 0, std::max(0, Canal->AmostrasDesenhadas - 1));
  const float spp = Canal->AmostrasPorPixel;
  int x = Canal->PrimeiraColuna() + (spp > 0 ? static_cast<int>(indice / spp) : 0);
  if (pontos > 0) x = std::min(x, Canal->PrimeiraColuna() + pontos - 1);
  PixelX = x;
  PixelY = SegueTracado && pontos > 0 ? Canal->AlturaNaColuna(x) : Canal->AlturaDe(valor);
  Mostra();
}
