#pragma once

#include <QList>

// Proportional layout of the console's two screens (integer pixels).

// nearest(x): the truncation of x + 0.5.
int Proximo(double x);

struct GeometriaMetabolica {
  int AlturaGraficos = 0;        // pPanelGraficosMetabolicos
  int LarguraBaseEsquerda = 0;   // pPanelBaseGraficosEsquerda
  int AlturaFaixas = 0;          // strips, their button panels and the single averaged beat
  int DivisaoYPequenos = 0, DivisaoXPequenos = 0;
};
GeometriaMetabolica CalculaGeometriaMetabolica(int alturaNotebook, int larguraGraficos, int alturaECGGraficos,
                                               int alturaBaseEsquerda, int larguraBaseEsquerda);

// Division width with which a graph of that many divisions and that fixed margin fits the room
// (2 pixels at least).
int DivisaoQueCabe(int espaco, int margem, int divisoes);

// Width of each of the three strips of the metabolic screen.
int LarguraFaixa(int larguraECGGraficos, int esquerdaPrimeiroBotao, int larguraBotoes);

struct GeometriaMonitor {
  int LarguraEsquerdo = 0, LarguraDireito = 0;  // limb and precordial trace panels
  int AlturaRitmo = 0;                          // pPanelInferiorRitmo (and pPanelMediaCM5 with 12/13 leads)
  int AlturaSobreDI = 0;                        // spacer above the first lead button
  int AlturaLinha = 0;                          // each lead button panel
  QList<int> LinhasDeBase;                      // traces of the left column (and of the right with 12/13)
};
// alturaCanais: height of pPanelEsquerdoCanais after the rhythm strip took its share.
GeometriaMonitor CalculaGeometriaMonitor(int derivacoes, int larguraFrame, int alturaFrame,
                                         int larguraBotoesCentrais, int alturaCanais, int alturaBotao);

// Side panel page after a layout change (-1: hidden panel stays hidden).
// Pages: 0 trends, 1 averages, 2 measures, 3 three-lead averages.
int PaginaLateralAposLayout(int derivacoes, int paginaAtual, bool visivel);
// Target page of a side view: trends 0, averages 3 with 3 leads else 1, measures 2.
int PaginaDaVista(int vista, int derivacoes);
// Rhythm and heart-rate channel set by a layout switch.
int CanalRitmoDoLayout(int derivacoes);
