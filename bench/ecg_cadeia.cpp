// Bytes-to-messages throughput of the ECG chain of the first USB module: frame
// parser, filters, lead derivation, display decimation, QRS detection and
// averaging, 13 leads at 600 samples per second. Reports multiples of real time.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "TEletroUSB.h"

namespace {
// One minute of framed 75-bpm ECG, served over and over.
QByteArray MinutoDeQuadros() {
  QByteArray q;
  for (int n = 0; n < 600 * 60; ++n) {
    const double t = std::fmod(n / 600.0, 0.8) - 0.4;
    const double mv = std::exp(-0.5 * t * t / 1e-4) + 0.3 * std::exp(-0.5 * (t - 0.25) * (t - 0.25) / 1.6e-3);
    q.append("\x55\xAA", 2);
    for (int c = 0; c < 9; ++c) {
      const int palavra = (c << 12) | (2048 + static_cast<int>(mv * 200 * (0.5 + 0.1 * c)));
      q.append(static_cast<char>(palavra & 0xFF));
      q.append(static_cast<char>(palavra >> 8));
    }
  }
  return q;
}

class TransporteMemoria : public TCommEletro {
 public:
  explicit TransporteMemoria(QByteArray dados) : dados_(std::move(dados)) {}
  int Abre() override { return 0; }
  void Fecha() override {}
  int Descarrega(bool, bool) override { return 0; }
  int Purga() override { return 0; }
  int Le(void* buffer, unsigned n, unsigned& lidos) override {
    auto* p = static_cast<char*>(buffer);
    for (lidos = 0; lidos < n;) {
      const unsigned k = std::min<unsigned>(n - lidos, static_cast<unsigned>(dados_.size()) - pos_);
      std::memcpy(p + lidos, dados_.constData() + pos_, k);
      lidos += k;
      pos_ = (pos_ + k) % static_cast<unsigned>(dados_.size());
    }
    return 0;
  }
  int Escreve(const void*, unsigned n, unsigned& escritos) override {
    escritos = n;
    return 0;
  }
  int EscreveByte(std::uint8_t) override { return 0; }
  int Reconecta() override { return 0; }
  int BytesDisponiveis(unsigned& n, unsigned& status) override {
    n = 32768;
    status = 0;
    return 0;
  }

 private:
  QByteArray dados_;
  unsigned pos_ = 0;
};
}  // namespace

static void BM_CadeiaEcgUSB(benchmark::State& state) {
  TConfiguracaoEletro cfg;
  cfg.IntervaloLeitura = 0;
  TEletroUSB eletro(cfg, std::make_unique<TransporteMemoria>(MinutoDeQuadros()));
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
    for (int c : {0, 1, 6, 7, 8, 9, 10, 11, 12}) sinal.ArmazenaCanal(c, v);
    sinal.ProcessaAmostra();
  }
  state.counters["xTempoReal"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 600.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessaAmostra);

BENCHMARK_MAIN();
