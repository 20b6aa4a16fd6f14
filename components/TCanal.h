#pragma once

#include <QPoint>
#include <QVector>
#include <cstdint>
#include <span>

#include "TColecaoCursores.h"
#include "TEscalasTracado.h"
#include "Types.h"

class TPanel;

// Trace rectangle as left, top, right, bottom.
struct TAreaTracado {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TAreaTracado&) const = default;
};

// Reduces a block to at most maxColunas column values at amostrasPorPixel samples per
// column, keeping in each column the sample of largest magnitude (the earliest of equal
// magnitudes). Tail samples of a block that does not divide evenly go to the last column.
// Returns the number of columns written; 0 for an empty block or a scale <= 0.
int DizimaTracado(std::span<const std::int16_t> amostras, float amostrasPorPixel, int maxColunas,
                  std::int16_t* colunas);

// One ECG channel drawn into a rectangle of a control at a paper speed and amplitude
// scale, one point per pixel column, with a highlighted stretch and crosshair cursors.
class TCanal {
 public:
  TCanal(const TAreaTracado& area, int linhaDeBase, const TEscalasTracado& escalas = {});
  virtual ~TCanal();
  TCanal(const TCanal&) = delete;
  TCanal& operator=(const TCanal&) = delete;

  // Drawing; a null control draws nothing. Highlight start and length are in samples.
  virtual void Desenha(TPanel* controle, const std::int16_t* amostras, int total, bool alinhadaEsquerda,
                       bool destaque, int inicioDestaque, int tamanhoDestaque, bool apagaAntes);
  virtual void Redesenha(TPanel* controle, bool destaque, int inicioDestaque, int tamanhoDestaque);
  // The points of a block, as Desenha lays them, without drawing (a window that repaints
  // its whole panel next draws them once, then).
  void CalculaPontos(const std::int16_t* amostras, int total, bool alinhadaEsquerda);
  virtual void Apaga(TPanel* controle);
  virtual void Reexibe(TPanel* controle);
  virtual void AlocaPontos();

  void AlteraArea(const TAreaTracado& area);
  TAreaTracado PegaArea() const { return area_; }
  int PegaLargura() const { return largura_; }
  void AlteraCor(TColor cor);
  TColor PegaCor() const { return corTracado_; }
  TColor CorDesenho() const { return corDesenho_; }
  TColor CorDestaque() const { return corDestaque_; }
  void AlteraLinhaDeBase(int y) { linhaDeBase_ = y; }
  int PegaLinhaDeBase() const { return linhaDeBase_; }
  // 12 stands for 12.5 mm/s.
  void AlteraVelocidade(int mmPorSegundo);
  int PegaVelocidade() const { return velocidade_; }
  void AlteraSensibilidade(float fator);  // <= 0 ignored
  void AlteraGanho(int divisor);          // <= 0 ignored
  // New screen or sampling scales; speed and amplitude settings are kept.
  void AlteraEscalas(const TEscalasTracado& escalas);
  // Baseline, from the rectangle's top, that centres the block between topo and base.
  int CentralizaTracado(const std::int16_t* amostras, int total, int decimos, int topo, int base) const;

  int AdicionaCursor(TCanvasWidget* hospedeiro);
  void DestacaCursorAtual();
  void DesmarcaCursores();
  TColecaoCursores& Cursores() { return cursores_; }

  float AmostrasPorPixel = 0;
  int CursorAtual = 0;
  int AmostrasDesenhadas = 0;

  float UnidadesPorPixel() const { return unidadesPorPixel_; }
  int NumPontos() const { return numPontos_; }
  const QPoint& Ponto(int j) const { return pontos_[j]; }
  int PrimeiraColuna() const { return primeiraColuna_; }
  int Topo() const { return topo_; }
  int Base() const { return base_; }
  bool Apagado() const { return apagado_; }
  // Trace y of a value, clamped to top .. bottom.
  int AlturaDe(int valor) const;
  // Trace y at control column x; the baseline when no point lies there.
  int AlturaNaColuna(int x) const;

 protected:
  void DesenhaPontos(TPanel* controle, TColor cor, int de, int ate);
  int numPontos_ = 0;
  QVector<QPoint> pontos_;

 private:
  void AplicaArea(const TAreaTracado& area);
  void RecolocaCursores();

  int esquerda_ = 0, topo_ = 0, base_ = 0;
  int velocidade_ = 25;
  int largura_ = 1;
  TAreaTracado area_;
  TColor corDesenho_ = clWhite;
  TColor corTracado_ = clWhite;
  TColor corDestaque_ = clYellow;
  int linhaDeBase_ = 0;
  int primeiraColuna_ = 0;
  const std::int16_t* amostras_ = nullptr;
  float unidadesPorPixel_ = 0;
  float divisorVertical_ = 1;
  bool apagado_ = false;
  TEscalasTracado escalas_;
  TColecaoCursores cursores_;
  QVector<std::int16_t> colunas_;
  QVector<QPoint> corrida_;
};
