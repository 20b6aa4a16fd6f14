// Lateness of the periodic timer while another thread keeps a core busy.
// VORAN_BENCH_SEGUNDOS sets the measured time (default 60 s).
#include "DvlTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

struct Medicao {
  int periodoMs;
  Relogio::time_point inicio;
  std::vector<Relogio::time_point> chamadas;
  std::atomic<std::size_t> n{0};
};

int Segundos() {
  const char* texto = std::getenv("VORAN_BENCH_SEGUNDOS");
  const int s = texto ? std::atoi(texto) : 60;
  return s > 0 ? s : 60;
}

// Lateness of each call against its deadline on the period grid, in microseconds.
std::vector<double> Atrasos(const Medicao& m) {
  std::vector<double> atrasos;
  const auto periodo = std::chrono::milliseconds(m.periodoMs);
  for (std::size_t i = 0; i < m.n; ++i) {
    const auto decorrido = m.chamadas[i] - m.inicio;
    const auto prazo = m.inicio + (decorrido / periodo) * periodo;
    atrasos.push_back(std::chrono::duration<double, std::micro>(m.chamadas[i] - prazo).count());
  }
  std::sort(atrasos.begin(), atrasos.end());
  return atrasos;
}

double Percentil(const std::vector<double>& ordenados, double p) {
  if (ordenados.empty()) return 0;
  const auto i = std::size_t(p * double(ordenados.size() - 1) + 0.5);
  return ordenados[std::min(i, ordenados.size() - 1)];
}

void BM_AtrasoDvlTimer(benchmark::State& state) {
  const int segundos = Segundos();
  for (auto _ : state) {
    std::atomic<bool> parar{false};
    std::thread ocupado([&] {
      volatile std::uint64_t x = 0;
      while (!parar.load(std::memory_order_relaxed)) x = x + 1;
    });
    Medicao rapido{165, {}, {}, {}};
    Medicao lento{1000, {}, {}, {}};
    std::vector<std::unique_ptr<TDvlTimer>> timers;
    for (Medicao* m : {&rapido, &lento}) {
      m->chamadas.resize(std::size_t(segundos) * 1000 / std::size_t(m->periodoMs) + 2);
      timers.push_back(std::make_unique<TDvlTimer>(nullptr, m->periodoMs, [m](TDvlTimer*) {
        const auto agora = Relogio::now();
        const std::size_t i = m->n.load(std::memory_order_relaxed);
        if (i < m->chamadas.size()) {
          m->chamadas[i] = agora;
          m->n.store(i + 1, std::memory_order_release);
        }
      }));
      m->inicio = Relogio::now();
      timers.back()->AjustarFbHabilitado(true);
    }
    std::this_thread::sleep_for(std::chrono::seconds(segundos) + std::chrono::milliseconds(50));
    timers.clear();
    parar = true;
    ocupado.join();

    for (auto [m, nome] : {std::pair{&rapido, "165ms"}, std::pair{&lento, "1s"}}) {
      const auto atrasos = Atrasos(*m);
      const double p99 = Percentil(atrasos, 0.99);
      state.counters[std::string("mediana_us_") + nome] = Percentil(atrasos, 0.5);
      state.counters[std::string("p99_us_") + nome] = p99;
      state.counters[std::string("p99_sobre_meta_") + nome] = p99 / 2000.0;
      state.counters[std::string("chamadas_") + nome] = double(atrasos.size());
    }
  }
}

BENCHMARK(BM_AtrasoDvlTimer)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
