#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "TEscalasTracado.h"
#include "Types.h"

class QObject;
class TPaintBox;
class TCanvas;

// Interactive measuring view of one channel on a paint box: a cursor of six shapes that
// follows the mouse or the arrow keys, a measuring line between two points of the trace
// with a third point a fixed number of samples after the second, and zoom levels.
class TCanalMedidas {
 public:
  static constexpr int NiveisZoom = 10;
  using Notificacao = std::function<void(QObject* sender)>;

  TCanalMedidas(TPaintBox* caixa, const std::int16_t* amostras, int total,
                const TEscalasTracado& escalas = {});
  virtual ~TCanalMedidas();
  TCanalMedidas(const TCanalMedidas&) = delete;
  TCanalMedidas& operator=(const TCanalMedidas&) = delete;

  void AlteraAmostras(const std::int16_t* amostras, int total);
  int AlteraTipoMedida(int tipo);
  int PegaTipoMedida() const { return tipo_; }
  void IniciaZoom();
  void TerminaZoom();
  void DesfazZoom();
  void AlteraEscalas(const TEscalasTracado& escalas);

  TColor CorTracado = clWhite;
  TColor CorCursor = clBlack;
  TColor CorMoldura = clWhite;
  TColor CorLinha = clBlack;
  TColor CorZoom = 0x000080;
  int Deslocamento = 0;  // samples from the second point to the third
  int PrimeiraAmostra = 0, SegundaAmostra = 0, TerceiraAmostra = 0;
  int PrimeiroValor = 0, SegundoValor = 0, TerceiroValor = 0;
  float TopoVisivel = 4000, BaseVisivel = -4000;  // amplitude range of the level
  float TempoInicial = 0, TempoFinal = 0;         // ms
  Notificacao OnZoom;
  Notificacao OnMedida;
  Notificacao OnFimMedida;

  bool TemFoco() const;
  QLineEdit* CaixaTeclas() const { return caixaTeclas_; }
  int Nivel() const { return nivel_; }
  int InicioNivel(int n) const { return inicios_[n]; }
  int FimNivel(int n) const { return fins_[n]; }
  int TopoNivel(int n) const { return topos_[n]; }
  int BaseNivel(int n) const { return bases_[n]; }
  float EscalaHorizontal() const { return amostrasPorPixel_; }
  int LarguraTotal() const { return larguraTotal_; }
  bool ModoZoom() const { return modoZoom_; }
  bool Medindo() const { return medindo_; }
  bool Armado() const { return armado_; }
  QPoint Cursor() const { return {cursorX_, cursorY_}; }
  QPoint InicioLinha() const { return {linhaX1_, linhaY1_}; }
  QPoint FimLinha() const { return {linhaX2_, linhaY2_}; }
  int NumPontos() const { return numPontos_; }
  const QPoint& Ponto(int x) const { return pontos_[x]; }

 private:
  class Filtro;
  friend class Filtro;

  void CalculaEscala();
  void Pinta();
  void Repinta();
  void MostraCursor();
  void EscondeCursor();
  void DesenhaCursor(int x, int y);
  void MostraLinha();
  void EscondeLinha();
  void DesenhaLinha();
  void MoveCursor();
  void CalculaMedida();
  void MarcaPonto();
  void Cancela();
  void AplicaZoom();
  void Moldura(bool mostra);
  void Tecla(int tecla, bool ctrl);
  void Retangulo(TCanvas& c, QPoint a, QPoint b);
  int AlturaEm(int x) const;
  int Amostra(int i) const;

  TPaintBox* caixa_;
  int total_;
  int larguraTotal_ = 0;
  int tipo_ = 0;
  QVector<QPoint> pontos_;
  int numPontos_ = 0;
  const std::int16_t* amostras_;
  TEscalasTracado escalas_;
  QPointer<QLineEdit> caixaTeclas_;
  std::unique_ptr<Filtro> filtro_;
  int cursorX_ = 100, cursorY_ = 100;
  int desenhadoX_ = 100, desenhadoY_ = 100;
  float amostrasPorPixel_ = 0;
  float fatorVertical_ = 1;
  std::array<int, NiveisZoom + 1> inicios_{}, fins_{}, topos_{}, bases_{};
  int nivel_ = 0;
  QPoint ancora_, canto_;
  QRect retanguloZoom_;
  bool primeiroMovimento_ = false;
  bool arrastoZoom_ = false;
  bool pulaLinha_ = true;
  bool linhaMostrada_ = false;
  bool cursorMostrado_ = false;
  bool modoZoom_ = false;
  bool armado_ = false;
  bool medindo_ = false;
  int movimentos_ = 0;
  int linhaX1_ = -1, linhaX2_ = -1, linhaY1_ = -1, linhaY2_ = -1;
  bool molduraMostrada_ = false;
};
