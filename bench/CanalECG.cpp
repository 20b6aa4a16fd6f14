// Thirteen live ECG leads at 50 mm/s on a 1920-pixel panel: cost of one display step
// (one row drained from the display ring and drawn by every lead) and of a repaint.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "SpscRing.h"
#include "TCanalECG.h"
#include "TPanel.h"

namespace {

using Linha = std::array<std::int32_t, 13>;
constexpr float PxPorCm = 37.8f;
// 50 mm/s: 189 columns a second; 60 simulated seconds.
constexpr int PassosPorSegundo = static_cast<int>(50 * PxPorCm / 10);
constexpr int Passos = 60 * PassosPorSegundo;

struct Monitor {
  TPanel painel;
  std::vector<std::unique_ptr<TCanalECG>> tracados;
  std::vector<Linha> sinal;
  SpscRing<Linha, 1024> anel;

  Monitor() {
    painel.Color = clBlack;
    painel.resize(1920, 1040);
    painel.Repinta();
    const TEscalasTracado escalas{600, PxPorCm, 200 / PxPorCm, 2047};
    for (int i = 0; i < 13; ++i) {
      tracados.push_back(std::make_unique<TCanalECG>(QString::number(i), i, &painel, 1040 * (2 * i + 1) / 26,
                                                     clLime, escalas));
      tracados.back()->LigaBarraApagadora(20);
    }
    sinal.resize(PassosPorSegundo);
    for (int n = 0; n < PassosPorSegundo; ++n)
      for (int i = 0; i < 13; ++i)
        sinal[n][i] =
            static_cast<std::int32_t>(60 * std::sin(n * 0.2) + (n % 160 == 80 ? 200 * (i + 1) / 4 : 0));
  }

  // One display tick's worth of rows through the ring.
  void Passo(int n) {
    anel.Push(sinal[static_cast<std::size_t>(n % PassosPorSegundo)]);
    Linha l;
    while (anel.Pop(l))
      for (auto& t : tracados) t->AdicionaAmostra(l.data());
  }
};

void BM_SessentaSegundos(benchmark::State& state) {
  Monitor m;
  for (auto _ : state) {
    for (int n = 0; n < Passos; ++n) m.Passo(n);
    QCoreApplication::processEvents();
  }
  // Seconds per display step of all 13 leads (printed with an SI prefix: "u" = microseconds).
  state.counters["s_por_passo"] =
      benchmark::Counter(Passos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SessentaSegundos)->Unit(benchmark::kMillisecond);

void BM_PassoDeExibicao(benchmark::State& state) {
  Monitor m;
  int n = 0;
  for (auto _ : state) m.Passo(n++);
}
BENCHMARK(BM_PassoDeExibicao)->Unit(benchmark::kMicrosecond);

void BM_Repinta(benchmark::State& state) {
  Monitor m;
  for (int n = 0; n < Passos; ++n) m.Passo(n);
  for (auto _ : state)
    for (auto& t : m.tracados) t->Repinta();
}
BENCHMARK(BM_Repinta)->Unit(benchmark::kMicrosecond);

}  // namespace
