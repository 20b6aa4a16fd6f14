// Bytes-to-messages throughput of the ECG chain of the acquisition modules
// (the first USB module, the second one, the wireless modules): parser,
// filters, lead derivation, display decimation, QRS detection and averaging,
// 13 leads at 600 samples per second. Reports multiples of real time.
//
// Instructions per sample: BM_InstrucoesPorAmostra<Modulo> runs one fixed
// minute (36000 samples) through ProcessaMinuto, so under callgrind
//   valgrind --tool=callgrind --callgrind-out-file=/tmp/ecg.cg --toggle-collect='*ProcessaMinuto*'
//            build/bench/bench_ecg_cadeia --benchmark_filter='BM_InstrucoesPorAmostra<ModuloUSB>'
//   callgrind_annotate /tmp/ecg.cg | grep 'PROGRAM TOTALS'
// gives the instructions of that minute; divide by 36000 (ModuloUSBR2 and
// ModuloSemFio likewise). BM_ParaEDestroi times the stop command and the
// destruction of a running object (goal: 200 ms).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "SimModuloSemFio.h"
#include "SimModuloUSB.h"
#include "SimModuloUSBR2.h"
#include "TEletroBluetooth.h"
#include "TEletroUSB.h"
#include "TEletroUSBR2.h"
#include "TransporteMemoriaEletro.h"

namespace {
TParametrosEcg EcgDoMinuto(double unidades1mV) {
  TParametrosEcg p;
  p.RuidoMv = 0.02;
  p.Unidades1mV = unidades1mV;
  return p;
}

// A minute of 75-bpm ECG with noise in each module's stream: frames of the first and the second USB
// module, blocks of 25 samples of the wireless modules (from block 0x3FFC0, numbered as the module
// does, with a status report every 1200 samples).
struct ModuloUSB {
  using Eletro = TEletroUSB;
  static QByteArray Minuto() {
    SimEcgSintetico ecg(EcgDoMinuto(200));
    return SimModuloUSB::Quadros(ecg, 600 * 60);
  }
};
struct ModuloUSBR2 {
  using Eletro = TEletroUSBR2;
  static QByteArray Minuto() {
    SimEcgSintetico ecg(EcgDoMinuto(384));
    return SimModuloUSBR2::Quadros(ecg, 600 * 60);
  }
};
struct ModuloSemFio {
  using Eletro = TEletroBluetooth;
  static QByteArray Minuto() {
    SimEcgSintetico ecg(EcgDoMinuto(384));
    QByteArray q;
    int numero = TEletroBluetooth::BlocoInicial;
    for (int bloco = 0; bloco < 600 * 60 / 25; ++bloco) {
      std::vector<std::array<int, 9>> amostras(25);
      for (auto& a : amostras) a = SimModuloUSBR2::OrdemDoQuadro(ecg.Proxima());
      q += SimModuloSemFio::Bloco(numero, amostras);
      numero = (numero >= TEletroBluetooth::BlocoInicial ? 0 : numero) + 25 * 9;
      if ((bloco + 1) % 48 == 0) q += SimModuloSemFio::Relato(80, 0, 0);
    }
    return q;
  }
};
}  // namespace

template <typename Modulo>
static void BM_CadeiaEcg(benchmark::State& state) {
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 0;
  typename Modulo::Eletro eletro(cfg, std::make_unique<TransporteMemoriaEletro>(Modulo::Minuto()));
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
BENCHMARK(BM_CadeiaEcg<ModuloUSB>)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CadeiaEcg<ModuloUSBR2>)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CadeiaEcg<ModuloSemFio>)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
template <typename Eletro>
class EletroSincrono : public Eletro {
 public:
  explicit EletroSincrono(const TConfiguracaoEletro& c)
      : Eletro(c, std::make_unique<TransporteMemoriaEletro>()) {}
  void Turno(const char* dados, int n) {
    std::lock_guard<std::recursive_mutex> trava(this->turno_);
    this->fifo_.Escreve(dados, n);
    this->ProcessaPacotes();
    this->ProduzAmostrasTela();
  }
};

// Turns of 20 ms (12 samples of the module's bytes) with the display drained after each, as the GUI does.
template <typename Eletro>
[[gnu::noinline]] void ProcessaMinuto(EletroSincrono<Eletro>& eletro, const QByteArray& bytes,
                                      int bytesPorTurno) {
  TSinalEletro::AmostraTela tela;
  for (qsizetype p = 0; p < bytes.size(); p += bytesPorTurno) {
    eletro.Turno(bytes.constData() + p,
                 static_cast<int>(std::min<qsizetype>(bytesPorTurno, bytes.size() - p)));
    while (eletro.PegaAmostraTela(tela)) benchmark::DoNotOptimize(tela);
  }
}
}  // namespace

template <typename Modulo>
static void BM_InstrucoesPorAmostra(benchmark::State& state) {
  const QByteArray bytes = Modulo::Minuto();
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 1 << 30;
  EletroSincrono<typename Modulo::Eletro> eletro(cfg);
  eletro.Comando(ComandoIniciar);
  const int bytesPorTurno = static_cast<int>(bytes.size() / (600 * 60) * 12);
  for (auto _ : state) ProcessaMinuto(eletro, bytes, bytesPorTurno);
  eletro.Comando(ComandoParar);
  state.counters["amostras"] = static_cast<double>(eletro.AmostrasProcessadas());
  state.counters["xTempoReal"] = benchmark::Counter(static_cast<double>(eletro.AmostrasProcessadas()) / 600.0,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstrucoesPorAmostra<ModuloUSB>)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstrucoesPorAmostra<ModuloUSBR2>)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstrucoesPorAmostra<ModuloSemFio>)->Iterations(1)->Unit(benchmark::kMillisecond);

// The stop command and the destruction of an object that is acquiring.
template <typename Modulo>
static void BM_ParaEDestroi(benchmark::State& state) {
  const QByteArray bytes = Modulo::Minuto();
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 20;
  for (auto _ : state) {
    auto eletro =
        std::make_unique<typename Modulo::Eletro>(cfg, std::make_unique<TransporteMemoriaEletro>(bytes));
    eletro->Comando(ComandoIniciar);
    while (eletro->AmostrasProcessadas() < 600) std::this_thread::yield();
    const auto inicio = std::chrono::steady_clock::now();
    eletro->Comando(ComandoParar);
    eletro.reset();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
    state.SetIterationTime(d.count());
  }
}
BENCHMARK(BM_ParaEDestroi<ModuloUSB>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParaEDestroi<ModuloUSBR2>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParaEDestroi<ModuloSemFio>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
