// Bytes-to-messages throughput of the ECG chain of the first USB module: frame
// parser, filters, lead derivation, display decimation, QRS detection and
// averaging, 13 leads at 600 samples per second. Reports multiples of real time.
//
// Instructions per sample: BM_InstrucoesPorAmostra runs one fixed minute of
// frames (36000 samples) through ProcessaMinuto, so under callgrind
//   valgrind --tool=callgrind --callgrind-out-file=/tmp/ecg.cg --toggle-collect='*ProcessaMinuto*'
//            build/bench/bench_ecg_cadeia --benchmark_filter=BM_InstrucoesPorAmostra
//   callgrind_annotate /tmp/ecg.cg | grep 'PROGRAM TOTALS'
// gives the instructions of that minute; divide by 36000.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "SimModuloUSB.h"
#include "TEletroUSB.h"
#include "TransporteMemoriaEletro.h"

namespace {
// A minute of 75-bpm ECG with noise, in frames of the first USB module.
QByteArray MinutoDeEcg() {
  TParametrosEcg p;
  p.RuidoMv = 0.02;
  SimEcgSintetico ecg(p);
  return SimModuloUSB::Quadros(ecg, 600 * 60);
}
}  // namespace

static void BM_CadeiaEcgUSB(benchmark::State& state) {
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 0;
  TEletroUSB eletro(cfg, std::make_unique<TransporteMemoriaEletro>(MinutoDeEcg()));
  eletro.Comando(ComandoIniciar);
  TSinalEletro::AmostraTela tela;
  long long amostras = 0;
  double segundos = 0;
  for (auto _ : state) {
    const long long alvo = eletro.AmostrasProcessadas() + 600 * 60;
    const auto inicio = std::chrono::steady_clock::now();
    while (eletro.AmostrasProcessadas() < alvo) {
      while (eletro.PegaAmostraTela(tela)) benchmark::DoNotOptimize(tela);
      std::this_thread::yield();
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
    state.SetIterationTime(d.count());
    segundos += d.count();
    amostras += 600 * 60;
  }
  eletro.Comando(ComandoParar);
  state.counters["xTempoReal"] = amostras / 600.0 / segundos;
  state.counters["amostras"] = static_cast<double>(amostras);
}
BENCHMARK(BM_CadeiaEcgUSB)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Per-sample processing alone on the calling thread (filters, derivation, QRS, averaging).
static void BM_ProcessaAmostra(benchmark::State& state) {
  TConfiguracaoEletro cfg;
  TSinalEletro sinal(cfg, 200);
  long long n = 0;
  for (auto _ : state) {
    const double t = std::fmod(n++ / 600.0, 0.8) - 0.4;
    const auto v = static_cast<std::int16_t>(200 * std::exp(-0.5 * t * t / 1e-4));
    alignas(32) std::int16_t quadro[TFiltro::Pistas];
    std::fill_n(quadro, TFiltro::Pistas, v);
    sinal.ArmazenaQuadro(quadro, 0x1FC3);
    sinal.ProcessaAmostra();
  }
  state.counters["xTempoReal"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 600.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessaAmostra);

namespace {
// One thread turn at a time on the calling thread: the acquisition thread
// itself sleeps after its first empty turn.
class EletroSincrono : public TEletroUSB {
 public:
  explicit EletroSincrono(const TConfiguracaoEletro& c)
      : TEletroUSB(c, std::make_unique<TransporteMemoriaEletro>()) {}
  void Turno(const char* dados, int n) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    fifo_.Escreve(dados, n);
    ProcessaPacotes();
    ProduzAmostrasTela();
  }
};

// Turns of 20 ms (12 samples) with the display drained after each, as the GUI does.
[[gnu::noinline]] void ProcessaMinuto(EletroSincrono& eletro, const QByteArray& quadros) {
  constexpr int BytesPorTurno = 12 * 20;
  TSinalEletro::AmostraTela tela;
  for (qsizetype p = 0; p < quadros.size(); p += BytesPorTurno) {
    eletro.Turno(quadros.constData() + p,
                 static_cast<int>(std::min<qsizetype>(BytesPorTurno, quadros.size() - p)));
    while (eletro.PegaAmostraTela(tela)) benchmark::DoNotOptimize(tela);
  }
}
}  // namespace

static void BM_InstrucoesPorAmostra(benchmark::State& state) {
  const QByteArray quadros = MinutoDeEcg();
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 1 << 30;
  EletroSincrono eletro(cfg);
  eletro.Comando(ComandoIniciar);
  for (auto _ : state) ProcessaMinuto(eletro, quadros);
  eletro.Comando(ComandoParar);
  state.counters["amostras"] = static_cast<double>(eletro.AmostrasProcessadas());
  state.counters["xTempoReal"] = benchmark::Counter(static_cast<double>(eletro.AmostrasProcessadas()) / 600.0,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstrucoesPorAmostra)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
