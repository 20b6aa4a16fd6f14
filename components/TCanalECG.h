#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>

#include "TEscalasTracado.h"
#include "Types.h"

class TPanel;

// One live ECG lead swept across a panel like a bedside monitor: each display sample adds
// one column, the sweep wraps at the right edge and an erase bar ahead of it clears the
// old sweep column by column.
class TCanalECG {
 public:
  static constexpr int Rodando = 10;
  static constexpr int Parado = 0;

  TCanalECG(const QString& nome, int canal, TPanel* painel, int linhaDeBase, TColor cor,
            const TEscalasTracado& escalas = {});
  TCanalECG(const TCanalECG&) = delete;
  TCanalECG& operator=(const TCanalECG&) = delete;

  // Plots linha[canal]; 1 when this sample completed a sweep, else 0.
  int AdicionaAmostra(const std::int32_t* linha);
  void ZeraPontos();
  void AlteraLinhaDeBase(int y);
  int PegaLinhaDeBase() const { return linhaDeBase_; }
  void AlteraCanal(int indice) { canal_ = indice; }
  // Moves the trace to another panel (layouts move traces between panels).
  void AlteraPainel(TPanel* painel);
  TPanel* Painel() const { return painel_; }
  int PegaCanal() const { return canal_; }
  void AlteraNome(const QString& nome) { nome_ = nome; }
  QString PegaNome() const { return nome_; }
  void AlteraCor(TColor cor);
  TColor PegaCor() const { return cor_; }
  void AlteraEscalas(const TEscalasTracado& escalas) { escalas_ = escalas; }
  void LigaBarraApagadora(int distancia);
  void DesligaBarraApagadora() { barraLigada_ = false; }
  void Inicia() { estado_ = Rodando; }
  void Para() { estado_ = Parado; }
  void Repinta();
  void UsaCorDeFundo();
  void RestauraCaneta();
  void ApagaBarra();

  int PosicaoEscrita() const { return posicao_; }
  int PosicaoBarra() const { return posicaoBarra_; }
  int LarguraConteudo() const { return larguraConteudo_; }
  int AlturaConteudo() const { return alturaConteudo_; }
  int Moldura() const { return moldura_; }
  bool Completou() const { return completou_; }
  const QPoint& Ponto(int i) const { return pontos_[i]; }

 private:
  void MedePainel();
  void Segmento(class TCanvas& c, int de, int ate) const;

  int canal_;
  int linhaDeBase_;
  int moldura_ = 0;
  int larguraConteudo_ = 0;
  int alturaConteudo_ = 0;
  int posicao_ = 0;
  int posicaoBarra_ = 0;
  int ultimoY_;
  int estado_ = Rodando;
  bool barraLigada_ = false;
  int distanciaBarra_ = 0;
  bool completou_ = false;
  QString nome_;
  TColor cor_;
  TColor corCaneta_;
  QVector<QPoint> pontos_;
  QVector<QPoint> corrida_;
  TPanel* painel_;
  TEscalasTracado escalas_;
};
