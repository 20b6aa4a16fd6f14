#pragma once

#include <QPoint>

#include "TCanal.h"

// A trace bound to one panel, with two short vertical ticks that mark two sample
// positions on it.
class TCanalPanel : public TCanal {
 public:
  TCanalPanel(TPanel* painel, const TAreaTracado& area, int linhaDeBase, const TEscalasTracado& escalas = {});

  void AlocaPontos() override;
  void Desenha(const std::int16_t* amostras, int total, bool alinhadaEsquerda, bool destaque,
               int inicioDestaque, int tamanhoDestaque, bool apagaAntes);
  void Redesenha(bool destaque, int inicioDestaque, int tamanhoDestaque);
  void Apaga();
  void Reexibe();
  // Positions in samples of the block drawn last; either <= 0 changes nothing.
  void MarcaIntervalo(int a, int b);

  TPanel* Painel() const { return painel_; }
  // Moves the beat to another panel (layouts move beats between panels).
  void AlteraPainel(TPanel* painel) { painel_ = painel; }
  bool MarcasLigadas() const { return marcasLigadas_; }
  QPoint Marca1() const { return marca1_; }
  QPoint Marca2() const { return marca2_; }
  TColor CorMarcas() const { return corMarcas_; }

 private:
  void DesenhaMarcas(TColor cor);

  TPanel* painel_;
  bool marcasLigadas_ = false;
  QPoint marca1_{-1, 0};
  QPoint marca2_{-1, 0};
  TColor corMarcas_ = clWhite;
};
