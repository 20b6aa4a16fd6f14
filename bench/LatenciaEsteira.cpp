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

#include "SimEsteiraEG700X.h"
#include "SimEsteiraKR320.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "SimEsteiraRT300.h"
#include "SimEsteiraTrackmaster.h"
#include "TEsteira.h"

namespace {

using Relogio = std::chrono::steady_clock;

std::unique_ptr<SimEsteira> CriaSimulador(int modelo) {
  switch (modelo) {
    case ESTEIRA_EG700X:
      return std::make_unique<SimEsteiraEG700X>();
    case ESTEIRA_TRACKMASTER:
      return std::make_unique<SimEsteiraTrackmaster>();
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      return std::make_unique<SimEsteiraKelvanor>(modelo);
    case ESTEIRA_RT300:
      return std::make_unique<SimEsteiraRT300>();
    case ESTEIRA_KR320:
      return std::make_unique<SimEsteiraKR320>();
    default:
      return std::make_unique<SimEsteiraKT>(modelo);
  }
}

// Runs f on the GUI thread and waits for it.
template <class F>
void NaGui(F f) {
  QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

double Percentil(std::vector<double> valores, double p) {
  std::sort(valores.begin(), valores.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(valores.size() - 1) + 0.5);
  return valores[std::min(i, valores.size() - 1)];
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
