#include "TCanalPanel.h"

#include <algorithm>

#include "TPanel.h"

TCanalPanel::TCanalPanel(TPanel* painel, const TAreaTracado& area, int linhaDeBase,
                         const TEscalasTracado& escalas)
    : TCanal(area, linhaDeBase, escalas), painel_(painel) {}

void TCanalPanel::AlocaPontos() {
  TCanal::AlocaPontos();
  marca1_.setX(-1);
  marca2_.setX(-1);
  marcasLigadas_ = false;
}

void TCanalPanel::Desenha(const std::int16_t* amostras, int total, bool alinhadaEsquerda, bool destaque,
                          int inicioDestaque, int tamanhoDestaque, bool apagaAntes) {
  TCanal::Desenha(painel_, amostras, total, alinhadaEsquerda, destaque, inicioDestaque, tamanhoDestaque,
                  apagaAntes);
}

void TCanalPanel::Redesenha(bool destaque, int inicioDestaque, int tamanhoDestaque) {
  TCanal::Redesenha(painel_, destaque, inicioDestaque, tamanhoDestaque);
  if (marcasLigadas_) DesenhaMarcas(corMarcas_);
}

void TCanalPanel::Apaga() {
  if (!painel_) return;
  TCanal::Apaga(painel_);
  corMarcas_ = painel_->Color;
  if (marcasLigadas_) DesenhaMarcas(corMarcas_);
}

void TCanalPanel::Reexibe() {
  if (!painel_) return;
  TCanal::Reexibe(painel_);
  corMarcas_ = painel_->Color == clWhite ? clBlack : clWhite;
  if (marcasLigadas_) DesenhaMarcas(corMarcas_);
}

void TCanalPanel::DesenhaMarcas(TColor cor) {
  if (!painel_) return;
  TCanvas* c = painel_->Canvas();
  const TPen antes = c->Pen;
  c->Pen = TPen{cor, 1, psSolid, pmCopy};
  for (const QPoint& m : {marca1_, marca2_}) {
    if (m.x() <= 0) continue;
    c->MoveTo(m.x(), std::clamp(m.y() - 8, Topo(), std::max(Topo(), Base())));
    c->LineTo(m.x(), std::clamp(m.y() + 8, Topo(), std::max(Topo(), Base())));
  }
  c->Pen = antes;
}

void TCanalPanel::MarcaIntervalo(int a, int b) {
  if (a <= 0 || b <= 0 || !(AmostrasPorPixel > 0)) return;
  if (painel_) DesenhaMarcas(painel_->Color);
  const auto coloca = [this](QPoint& marca, int coluna) {
    if (coluna > 0 && coluna < NumPontos()) {
      marca = Ponto(coluna);
      marcasLigadas_ = true;
    } else {
      marca.setX(-1);
    }
  };
  coloca(marca1_, static_cast<int>(a / AmostrasPorPixel));
  coloca(marca2_, static_cast<int>(b / AmostrasPorPixel));
  if (marcasLigadas_) DesenhaMarcas(corMarcas_);
}
