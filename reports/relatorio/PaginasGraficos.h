#pragma once

#include <QByteArray>
#include <QLabel>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "dvlGraph.h"

class TBloco;
class TGrafico;
class TRotuloBloco;
class TpFrmRelatorio;

// One row of REGISTROSPRESSAO as the graphs read it.
struct TPontoPressao {
  double SegundosTotal = 0;
  int PAS = 0, PAD = 0, DP = 0, Fase = 0;  // DP 0: not measured (NULL)
};

// What the exercise-test graphs read of the exam.
struct TDadosGraficosExame {
  QByteArray AmostrasFC;  // 32-bit integers, bpm, a point every 15 s; 0: not measured
  QByteArray AmostrasST;  // 32-bit floats, mV, in step with the heart rate; NaN: not measured
  std::vector<TPontoPressao> Pressao;
  // ERGOMETRIAS.FCMAXPREV, MVV, CV, CI: a reference not given (empty, or -1) has no line and no key.
  double FCMaxPrev = 0, MVV = 0, CV = 0, CI = 0;
  // The current exam's values from the data module.
  static TDadosGraficosExame DoExame();
};

// Scale per division of the double-product and heart-rate axes: at least 1.
int EscalaDaFaixa(int menor, int maior);
// X scale per division for n trend points (12 divisions of 0.25 min points).
int EscalaXDosPontos(int n);

// The graph pages of the report: the exercise-test graphs, the metabolic graphs
// copied from the console's plot objects and the central metabolic graph, drawn by
// off-screen graph controls into frames of the report blocks. A graph whose drawing
// fails is kept in GraficosFalhos for the print driver to report at the job's end.
class TPaginasGraficos {
 public:
  explicit TPaginasGraficos(TpFrmRelatorio& relatorio);
  ~TPaginasGraficos();

  std::unique_ptr<TdvlGraph> pSLGgraphFC, pSLGgraphPA, pSLGgraphST, pSLGgraphDP;
  std::unique_ptr<TdvlGraph> pSLGgraphMetabolico, pGraficoMetabolicoGrande;
  // The console's 16 plot objects (0..14 metabolic, 15 central); none = not printed.
  std::array<TGrafico*, 16> GraficosConsole{};
  bool MarcadoresNosGraficos = true;
  // Poll of the print driver with a percentage; true = cancelled.
  std::function<bool(int)> Poll;
  QStringList GraficosFalhos;

  // Each returns false when cancelled.
  bool ImprimeGraficos(const TDadosGraficosExame& dados);
  bool ImprimeGraficosMetabolicos(const TDadosGraficosExame& dados);
  bool ImprimeGraficoMetabolicoGrande(const TDadosGraficosExame& dados);

  void CopiaGrafico(TGrafico& origem, TGrafico& destino, TRotuloBloco* rotuloX,
                    const std::vector<TRotuloBloco*>& rotulosY, const std::vector<TRotuloBloco*>& rotulosY2);
  void AtualizaLegendas(TGrafico& grafico, TRotuloBloco* rotuloX, const std::vector<TRotuloBloco*>& rotulosY,
                        const std::vector<TRotuloBloco*>& rotulosY2);
  void DesenhaGraficoNaPagina(TGrafico& grafico, int left, int top, int right, int bottom);

 private:
  bool Consulta(int percentual) { return Poll && Poll(percentual); }
  // Draws a graph control into an inch rectangle of the current surface.
  void ImprimeControle(TdvlGraph& grafico, float left, float top, float width, float height);
  bool PaginaMetabolica(const TDadosGraficosExame& dados, TBloco* bloco, int primeiro, int ultimo, int pollBloco,
                        int pollBase);
  TRotuloBloco* Rotulo(TBloco* bloco, const QString& nome) const;

  TpFrmRelatorio& rel_;
  std::vector<std::unique_ptr<QLabel>> legendas_;  // series colours of the copied graphs
};
