#pragma once

#include <QString>
#include <QVector>

// Rules of the console's trend and metabolic graphs that need no widget.

// Exercise power: treadmill from speed (km/h), grade (%) and weight (kg); cycle ergometer
// from its load (W).
struct PotenciaExercicio {
  float Potencia = 0;
  float PotenciaRelativa = 0;
};
PotenciaExercicio CalculaPotenciaExercicio(bool bicicleta, float velocidadeOuCarga, float inclinacao, float peso);
// Text of the power panel: relative with 2 decimals when the setting is 1, else absolute with 1.
QString TextoPotencia(const PotenciaExercicio& p, int ajustePotencia);

// A unit-dependent Y axis: caption, bound field, scale per division, decimals, origin.
struct EixoDeUnidade {
  QString Legenda;
  QString Campo;
  float Escala = 0;
  int Decimais = 0;
  float Origem = 0;
  bool MudaOrigem = false;
  QString Grupo;  // caption of the value group box ("" when none)
};
EixoDeUnidade EixoST(bool milimetros);
EixoDeUnidade EixoPotencia(int ajustePotencia);
// VO2 and VCO2 axes: captions, fields and group boxes of the relative or absolute unit.
struct EixoVO2 {
  QString Legendas[2];
  QString Campos[2];
  float Escala = 0;
  int Decimais = 0;
  QString Grupos[2];
};
EixoVO2 EixoDoVO2(bool relativo);

// Trend graphs: X scale (minutes per division) from the point count and from the trend
// seconds counter.
int EscalaTendenciaPorPontos(int pontos);
int EscalaTendenciaPorContador(int segundos);
// The ST trend's axis for the amplitude unit.
struct EixoTendenciaST {
  float Escala;
  float Origem;
  int Decimais;
  QString Titulo;
  float Fator;  // drawing factor of the stored mV values
};
EixoTendenciaST EixoTendenciaDoST(bool milimetros);
// First pressure row (0-based) that the full redraw draws, from the rows' phases.
int PrimeiraBarraPressao(const QVector<int>& fases);
// Trend time (s) of a pressure row: 0 before exercise, the clock in exercise, the exercise
// length plus the clock in recovery.
int TempoTendenciaPressao(int fase, int segundosTotal, int tempoFimEsforco);
// X (minutes) of a pressure bar at a trend time.
float XBarraPressao(int segundosTendencia);

// Caption placement of a graph: lefts of the X caption, of the Y captions (left to right)
// and of the second-Y captions (right to left), from the control's left and width, its plot
// area's left and right and the captions' widths. The Y captions start at the plot's left and
// the second-Y ones end at its right while both rows fit over the plot; else they start at the
// control's left and end at its right.
struct PosicoesRotulos {
  int X = 0;
  QVector<int> Y, Y2;
};
PosicoesRotulos CalculaPosicoesRotulos(int esquerdaControle, int larguraControle, int esquerdaArea, int direitaArea,
                                       bool largo, int larguraX, const QVector<int>& largurasY,
                                       const QVector<int>& largurasY2);

// Gas panels' texts: fixed-point, precision 5, or empty for a negative (absent) value.
QString TextoGas(float valor, int decimais, bool vazioSeNegativo = false);
// "nn:ss" of a time of day given in days (TDateTime fraction).
QString TextoTempoAmostra(double dias);
