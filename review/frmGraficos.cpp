/*
 * Plots the heart rate, ST, pressure and double product trends of one exam. The constructor only
 * builds four empty graphs; MontaGraficos then reads the two sample series and the pressure
 * entries, fits the axes, refreshes the graphs and draws the data piece by piece, so the axes are
 * settled before any segment is placed. The x axis is in minutes for both the sample series and
 * the pressure entries, though they are timed differently.
 */
#include "frmGraficos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "EscalasGraficos.h"
#include "dvlGraph.h"
#include "frmDialogoConfigGerais.h"

namespace {

TdvlGraph* CriaGraficoResultado(int largura, bool st) {
  auto* g = new TdvlGraph;
  g->LimpaTitulos();
  g->setFixedSize(largura, 262);
  g->SetPlotBackGroundColor(clNavy);
  g->SetMajorGridColor(clSilver);
  g->SetMinorGridColor(clGray);
  g->SetMinorGridDivisions(5);
  g->SetPenWidth(2);
  g->SetPrinterPenWidth(1);
  g->XAxis()->SetDivisionWidth(100);
  g->XAxis()->SetNumberOfDecimals(0);
  g->YAxis()->SetDivisionWidth(st ? 54 : 72);
  g->YAxis()->SetNumberOfDecimals(st ? 2 : 0);
  // With 4 divisions the ST axis runs from -0.5 to 0.5 mV, or from -5 to 5 mm, under the origins
  // and scales set in MontaGraficos.
  if (st) g->YAxis()->SetNumberOfDivisions(4);
  return g;
}

struct LinhaPressaoGrafico {
  int fase, segundos, pas, pad;
  float dp;  // NaN: not measured
};

}  // namespace

TpFrmGraficos::TpFrmGraficos(TpDataModuleTolvex& dm) : QDialog(nullptr), dm_(dm) {
  setObjectName("pFrmGraficos");
  setWindowTitle("Gráficos");
  setFixedSize(809, 665);
  pSLGgraphST = CriaGraficoResultado(368, true);
  pSLGgraphFC = CriaGraficoResultado(352, false);
  pSLGgraphPA = CriaGraficoResultado(352, false);
  pSLGgraphDP = CriaGraficoResultado(380, false);
  auto* raiz = new QVBoxLayout(this);
  auto* grade = new QGridLayout;
  grade->addWidget(pSLGgraphST, 0, 0);
  grade->addWidget(pSLGgraphFC, 0, 1);
  grade->addWidget(pSLGgraphPA, 1, 0);
  grade->addWidget(pSLGgraphDP, 1, 1);
  raiz->addLayout(grade);
  pBotaoOK = new QPushButton("&OK");
  auto* fundo = new QHBoxLayout;
  fundo->addStretch();
  fundo->addWidget(pBotaoOK);
  raiz->addLayout(fundo);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
  CentraNaJanelaPrincipal(this);
}

void TpFrmGraficos::MontaGraficos() {
  const QByteArray serieFC = dm_.pTableErgometrias.FieldByName("AMOSTRASFC").AsBytes();
  const QByteArray serieST = dm_.pTableErgometrias.FieldByName("AMOSTRASST").AsBytes();
  TdvlGraph* graficos[4] = {pSLGgraphST, pSLGgraphFC, pSLGgraphPA, pSLGgraphDP};

  const int escalaX = EscalaXGraficos(static_cast<int>(serieFC.size()));
  // The loop sets the four x axes together, so the scale of ST stands for them all.
  if (escalaX != pSLGgraphST->XAxis()->ScalePerDivision())
    for (TdvlGraph* g : graficos) g->XAxis()->SetScalePerDivision(escalaX);

  // The pressure entries in the dataset's order, read on a cursor of their own.
  std::vector<LinhaPressaoGrafico> pressoes;
  if (dm_.pTableRegistrosPressao.Active()) {
    // A cloned cursor has its own position, so the loop leaves the table's current row where it
    // is.
    TClientDataSet cursor;
    cursor.CloneCursor(dm_.pTableRegistrosPressao);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
      pressoes.push_back({cursor.FieldByName("FASE").AsInteger(), cursor.FieldByName("SEGUNDOSTOTAL").AsInteger(),
                          cursor.FieldByName("PAS").AsInteger(), cursor.FieldByName("PAD").AsInteger(),
                          ValorMedido(cursor.FieldByName("DP").AsInteger())});
  }
  std::vector<int> fases;
  for (const auto& p : pressoes) fases.push_back(p.fase);
  // A negative index means there is nothing to plot, and both the DP axis and the pressure drawing
  // are skipped.
  const int inicio = LinhaInicialPressao(fases);
  // The axes span the values measured only.
  const auto ajustaEixo = [](TdvlGraph* g, const std::vector<float>& valores) {
    if (const std::optional<FaixaMedida> faixa = FaixaDosMedidos(valores)) {
      const EixoYGrafico eixo = EixoYDaFaixa(faixa->maior, faixa->menor);
      g->YAxis()->SetOriginValue(eixo.origem);
      g->YAxis()->SetScalePerDivision(eixo.escala);
    }
  };
  if (inicio >= 0) {
    std::vector<float> dps;
    for (size_t i = inicio; i < pressoes.size(); ++i) dps.push_back(pressoes[i].dp);
    ajustaEixo(pSLGgraphDP, dps);
  }

  std::vector<PontoTendencia> pontos = PontosTendencia(serieFC, serieST);
  std::vector<float> fcs;
  for (const auto& p : pontos) fcs.push_back(p.fc);
  ajustaEixo(pSLGgraphFC, fcs);

  // Pressure uses fixed limits, unlike FC and DP, whose axes follow the values.
  pSLGgraphPA->YAxis()->SetNumberOfDivisions(EixoPressao::divisoes);
  pSLGgraphPA->YAxis()->SetOriginValue(EixoPressao::origem);
  pSLGgraphPA->YAxis()->SetScalePerDivision(EixoPressao::escala);

  const bool mm = pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->UnidadeAmplitude == 1;
  pSLGgraphST->YAxis()->SetScalePerDivision(mm ? 2.5 : 0.25);
  pSLGgraphST->YAxis()->SetOriginValue(mm ? -5 : -0.5);
  pSLGgraphST->YAxis()->SetNumberOfDecimals(mm ? 1 : 2);
  pSLGgraphST->SetTitle(mm ? "STY (mm)" : "STY (mV)");
  pSLGgraphDP->SetTitle("DP (bpm mmHg)");
  pSLGgraphPA->SetTitle("PAS/PAD (mmHg)");
  pSLGgraphFC->SetTitle("FC (bpm)");
  for (TdvlGraph* g : graficos) g->Refresh();
  pSLGgraphFC->SetPlotColor(clYellow);
  pSLGgraphST->SetPlotColor(clRed);

  if (!pontos.empty()) {
    float xAnterior = 0;
    // The first sample is its own predecessor, so the stretch from 0 to the first x is flat.
    float fcAnterior = pontos.front().fc;
    // One mV counts as 10 mm, so 0.12 mV is drawn at 1.2 on the mm axis.
    float stAnterior = pontos.front().st * (mm ? 10.0f : 1.0f);
    for (size_t k = 1; k <= pontos.size(); ++k) {
      // Samples are a quarter of a minute apart: the fourth lands on x = 1, where a pressure entry
      // at 60 seconds also falls.
      const float x = static_cast<float>(k) / 4.0f;
      const float fc = pontos[k - 1].fc;
      const float st = pontos[k - 1].st * (mm ? 10.0f : 1.0f);
      pSLGgraphFC->SegmentoMedido(xAnterior, fcAnterior, x, fc);
      pSLGgraphST->SegmentoMedido(xAnterior, stAnterior, x, st);
      xAnterior = x;
      fcAnterior = fc;
      stAnterior = st;
    }
  }

  if (inicio >= 0) {
    pSLGgraphPA->SetPlotColor(clAqua);
    pSLGgraphDP->SetPlotColor(clFuchsia);
    // The first entry starts from itself, so its DP segment has no length; later ones join
    // consecutive entries.
    float xAnterior = static_cast<float>(pressoes[inicio].segundos) / 60.0f;
    float dpAnterior = pressoes[inicio].dp;
    for (size_t i = inicio; i < pressoes.size(); ++i) {
      const float x = static_cast<float>(pressoes[i].segundos) / 60.0f;
      // pas and pad become measured values only here, while dp was converted when the row was
      // read.
      pSLGgraphPA->BarraMedida(x, ValorMedido(pressoes[i].pas), ValorMedido(pressoes[i].pad));
      pSLGgraphDP->SegmentoMedido(xAnterior, dpAnterior, x, pressoes[i].dp);
      xAnterior = x;
      dpAnterior = pressoes[i].dp;
    }
  }
}
