// Plot objects and the graph control's display list under the console's load.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TGrafico.h"
#include "dvlGraph.h"

namespace {

// Sixteen graphs over one gas-sample cursor, as the console keeps them.
struct Console {
  TCursorMemoria amostras{{"TEMPO", "VO2", "VCO2", "VE"}};
  std::vector<std::unique_ptr<TdvlGraph>> graficos;
  std::vector<std::unique_ptr<TGrafico>> plots;
  QLabel legenda;

  Console() {
    for (int i = 0; i < 1000; ++i) Amostra(i, 10);
    for (int g = 0; g < 16; ++g) {
      graficos.push_back(std::make_unique<TdvlGraph>());
      TdvlGraph& graph = *graficos.back();
      graph.XAxis()->SetNumberOfDivisions(6);
      graph.XAxis()->SetScalePerDivision(1000);
      graph.YAxis()->SetNumberOfDivisions(5);
      graph.YAxis()->SetScalePerDivision(1000);
      plots.push_back(std::make_unique<TGrafico>(&graph));
      TGrafico& p = *plots.back();
      p.EixoX->Add()->Campo = {&amostras, "TEMPO"};
      for (const char* campo : {"VO2", "VCO2", "VE"}) {
        TVariavel* v = p.EixoY->Add();
        v->Campo = {&amostras, campo};
        v->Legenda = &legenda;
      }
      p.PlotaTodos(false);
    }
  }
  void Amostra(double t, double valor) { amostras.AdicionaLinha({t, valor, valor * 0.9, valor * 3}); }
};

void BM_AdicionaPonto(benchmark::State& state) {
  const bool reescala = state.range(0) != 0;
  Console console;
  double t = 1000;
  for (auto _ : state) {
    console.Amostra(t, 20 + (static_cast<int>(t) % 7));
    t += 0.01;
    for (auto& p : console.plots) {
      if (reescala) p->EscalaAutomatica();
      p->AdicionaPonto(false);
    }
  }
  state.counters["por_chamada"] = benchmark::Counter(
      16.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdicionaPonto)->Arg(0)->Arg(1)->ArgNames({"reescala"})->Unit(benchmark::kMicrosecond);

void BM_ReproduzLista(benchmark::State& state) {
  TdvlGraph graph;
  graph.XAxis()->SetScalePerDivision(1000);
  graph.YAxis()->SetScalePerDivision(40);
  graph.SetPlotColor(clBlue);
  graph.MoveScaledTo(0, 0);
  for (int i = 1; i < 5000; ++i)
    graph.LineScaledTo(static_cast<float>(i) * 0.6f, static_cast<float>(i % 100));
  graph.Repinta();
  TCanvas& canvas = *graph.Canvas();
  for (auto _ : state) graph.DesenhaGrafico(canvas);
  state.counters["por_chamada"] = benchmark::Counter(
      1.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReproduzLista)->Unit(benchmark::kMicrosecond);

}  // namespace
