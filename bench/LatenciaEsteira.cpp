// Latency from TEsteira::SetVelocidade to the belt of a simulated treadmill taking the
// new speed, per protocol family, while the GUI thread (which receives the answers)
// is kept busy. SetVelocidade is called from another thread, as the ramp timers do.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "SimuladoresEsteira.h"

namespace {

using Relogio = std::chrono::steady_clock;

// Runs f on the GUI thread and waits for it.
template <class F>
void NaGui(F f) {
  QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

bool EsperaVelocidade(const SimEsteira& sim, float v, int ms) {
  const auto fim = Relogio::now() + std::chrono::milliseconds(ms);
  while (std::abs(sim.Velocidade() - v) > 0.06f) {
    if (Relogio::now() > fim) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void BM_LatenciaVelocidade(benchmark::State& state) {
  const int modelo = static_cast<int>(state.range(0));
  std::unique_ptr<SimEsteira> sim = CriaSimulador(modelo);
  std::unique_ptr<TEsteira> esteira;
  sim->LigaPorta(1);
  NaGui([&] {
    esteira = std::make_unique<TEsteira>();
    esteira->SetPorta(1);
    esteira->SetModelo(modelo);
    esteira->Abre();
    esteira->Habilita(true);
  });
  // Started at a first speed, so only the change of speed is measured.
  esteira->SetVelocidade(5.0f);
  if (!EsperaVelocidade(*sim, 5.0f, 30000)) state.SkipWithError("the belt never started");
  std::vector<double> latencias;
  float alvo = 5.0f;
  for (auto _ : state) {
    alvo = alvo == 5.0f ? 5.1f : 5.0f;
    const auto inicio = Relogio::now();
    esteira->SetVelocidade(alvo);
    if (!EsperaVelocidade(*sim, alvo, 10000)) {
      state.SkipWithError("the belt did not follow");
      break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    latencias.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  if (!latencias.empty()) {
    state.counters["mediana_ms"] = Percentil(latencias, 0.5);
    state.counters["p99_ms"] = Percentil(latencias, 0.99);
  }
  NaGui([&] { esteira.reset(); });
}

// Ticked families answer within one tick, so they run fewer iterations.
BENCHMARK(BM_LatenciaVelocidade)->ArgName("modelo")->Arg(ESTEIRA_KT_ATL)->Iterations(40)->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)->ArgName("modelo")->Arg(ESTEIRA_EG700X)->Iterations(20)->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)
    ->ArgName("modelo")
    ->Arg(ESTEIRA_TRACKMASTER)
    ->Iterations(200)
    ->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)->ArgName("modelo")->Arg(ESTEIRA_KELVANOR)->Iterations(10)->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)
    ->ArgName("modelo")
    ->Arg(ESTEIRA_KELVANOR_300)
    ->Iterations(10)
    ->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)->ArgName("modelo")->Arg(ESTEIRA_RT300)->Iterations(200)->UseManualTime();
BENCHMARK(BM_LatenciaVelocidade)->ArgName("modelo")->Arg(ESTEIRA_KR320)->Iterations(200)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir portas;
  qputenv("VORAN_PORTAS", portas.path().toLocal8Bit());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The GUI thread is busy 15 ms out of every 20 ms.
  QTimer ocupado;
  QObject::connect(&ocupado, &QTimer::timeout, [] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15) {
    }
  });
  ocupado.start(20);
  std::thread medidor([&] {
    benchmark::RunSpecifiedBenchmarks();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  medidor.join();
  benchmark::Shutdown();
  return 0;
}
