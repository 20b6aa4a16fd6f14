// The console's ECG display under load: 13 live traces at 50 mm/s on a shown 1920-pixel panel, fed
// at 600 samples/s by the simulated module's acquisition thread through its display ring, drained by
// a ~60 Hz GUI timer; on the same thread the panel repaints what each step marked, 14 averaged beats
// are redrawn 4 times a second (event 253) and three trend graphs take a segment every 15 s and a
// 120-point redraw on each rescale.
// Reports the worst display step (one drain and draw), its 99th percentile and mean, the worst and
// mean repaint of the panel (headless: into its backing store, not a screen), and the display rows
// the module produced that were not drawn yet (most at any step, and at the end).
// Goal: 0 not drawn, worst step < 2 ms, read on the median of the five runs: on a shared virtual
// machine a bare busy loop now and then loses 3 to 9 ms to the host without any context switch,
// and a run's worst step takes such a loss whole when it falls inside one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "SimModuloUSB.h"
#include "TCanalECG.h"
#include "TCanalPanel.h"
#include "TEletroUSB.h"
#include "TMediasEletro.h"
#include "TPanel.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "dvlGraph.h"

namespace {
constexpr float TelaECGPxPorCm = 37.8f;
constexpr int TelaECGDuracaoMs = 30000;
// Trend time runs 15 s per segment; the run is sped up so rescales happen within it.
constexpr int TelaECGSegmentoMs = 500;
constexpr int TelaECGPontosRedesenho = 120;
constexpr double TelaECGMetaPassoMs = 2.0;

// The traces' panel, timing each repaint (paint and flush of what the steps marked).
class TelaECGPainelMedido : public TPanel {
 public:
  double PiorPinturaMs = 0;
  double SomaPinturasMs = 0;
  long long Pinturas = 0;

 protected:
  bool event(QEvent* evento) override {
    if (evento->type() != QEvent::UpdateRequest) return TPanel::event(evento);
    QElapsedTimer t;
    t.start();
    const bool tratado = TPanel::event(evento);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    PiorPinturaMs = std::max(PiorPinturaMs, ms);
    SomaPinturasMs += ms;
    ++Pinturas;
    return tratado;
  }
};

void BM_TelaECGConsole(benchmark::State& state) {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(600);
  for (auto _ : state) {
    SimModuloUSB modulo;
    TParametrosEcg ecg;
    ecg.Bpm = 75;
    modulo.TocaEcg(ecg);
    TConfiguracaoEletro cfg;
    cfg.Taxa = 600;
    TEletroUSB eletro(cfg);
    eletro.Sincroniza();
    eletro.Comando(ComandoAposSincronia);
    eletro.LeInformacoes();
    eletro.Calibra();
    if (eletro.CodigoErro() != ErroEletroOk) {
      state.SkipWithError("módulo simulado não respondeu");
      return;
    }
    // 50 mm/s on a 37.8 px/cm screen: 189 columns a second.
    const float escala = 600.0f / (5.0f * TelaECGPxPorCm);
    eletro.SetVelocidadeEscala(50, escala);

    TelaECGPainelMedido painel;
    TPanel medias;
    painel.Color = medias.Color = clBlack;
    painel.resize(1920, 1040);
    medias.resize(400, 1040);
    painel.Repinta();
    medias.Repinta();
    painel.show();
    medias.show();
    const TEscalasTracado escalas{600, TelaECGPxPorCm, 200 / TelaECGPxPorCm, 2047};
    std::vector<std::unique_ptr<TCanalECG>> tracados;
    for (int i = 0; i < 13; ++i) {
      tracados.push_back(std::make_unique<TCanalECG>(QString::number(i), i, &painel, 1040 * (2 * i + 1) / 26,
                                                     clLime, escalas));
      tracados.back()->LigaBarraApagadora(20);
    }
    std::vector<std::unique_ptr<TCanalPanel>> batimentos;
    for (int i = 0; i < 14; ++i)
      batimentos.push_back(std::make_unique<TCanalPanel>(
          &medias, TAreaTracado{4 + 200 * (i / 7), 4 + 148 * (i % 7), 196 + 200 * (i / 7), 148 * (i % 7 + 1)},
          74 + 148 * (i % 7), escalas));
    TdvlGraph tendencias[3];
    for (TdvlGraph& g : tendencias) {
      g.resize(400, 200);
      g.XAxis()->SetNumberOfDivisions(6);
      g.XAxis()->SetScalePerDivision(1);
      g.YAxis()->SetNumberOfDivisions(5);
      g.YAxis()->SetScalePerDivision(40);
      g.show();
    }

    double piorPassoMs = 0;
    std::vector<double> passosMs;
    passosMs.reserve(4096);
    long long desenhadas = 0, maiorAtraso = 0, passos = 0;
    long long atrasoInicial = -1;  // the module's warm-up, never meant for the screen
    TSinalEletro::AmostraTela linha;
    const auto atraso = [&] {
      return static_cast<long long>(std::floor(static_cast<double>(eletro.AmostrasProcessadas()) / escala)) -
             desenhadas - std::max(0LL, atrasoInicial);
    };
    QTimer tela, medio, tendencia;
    tela.setInterval(16);
    QObject::connect(&tela, &QTimer::timeout, [&] {
      QElapsedTimer passo;
      passo.start();
      while (eletro.PegaAmostraTela(linha)) {
        for (auto& t : tracados) t->AdicionaAmostra(linha.data());
        ++desenhadas;
      }
      const double ms = passo.nsecsElapsed() / 1e6;
      piorPassoMs = std::max(piorPassoMs, ms);
      passosMs.push_back(ms);
      if (atrasoInicial < 0 && desenhadas > 0) atrasoInicial = atraso();
      if (atrasoInicial >= 0) maiorAtraso = std::max(maiorAtraso, atraso());
      ++passos;
    });
    medio.setInterval(250);
    QObject::connect(&medio, &QTimer::timeout, [&] {
      TMediasEletro m;
      if (!eletro.PegaMedias(m) || m.Medias.empty()) return;
      const std::size_t n = m.Medias.size() / 13;
      for (int i = 0; i < 14; ++i)
        batimentos[static_cast<std::size_t>(i)]->Desenha(m.Medias.data() + n * static_cast<std::size_t>(i % 13),
                                                         m.ComprimentoMedias, false, false, 0, 0, true);
    });
    tendencia.setInterval(TelaECGSegmentoMs);
    int segmento = 0;
    QObject::connect(&tendencia, &QTimer::timeout, [&] {
      ++segmento;
      const float x = segmento * 0.25f;
      if (segmento % 24 == 0) {
        for (TdvlGraph& g : tendencias) {
          g.XAxis()->SetScalePerDivision(g.XAxis()->ScalePerDivision() * 2);
          g.Clear();
          for (int p = 0; p < TelaECGPontosRedesenho; ++p) {
            g.MoveScaledTo(p * 0.25f, 80 + p % 20);
            g.LineScaledTo((p + 1) * 0.25f, 80 + (p + 1) % 20);
          }
        }
      }
      for (TdvlGraph& g : tendencias) {
        g.MoveScaledTo(x - 0.25f, 80);
        g.LineScaledTo(x, 82);
      }
    });

    QCoreApplication::processEvents();  // the first full paint of the shown windows is not a step's
    painel.PiorPinturaMs = painel.SomaPinturasMs = 0;
    painel.Pinturas = 0;
    eletro.Comando(ComandoIniciar);
    QEventLoop laco;
    QTimer::singleShot(TelaECGDuracaoMs, &laco, &QEventLoop::quit);
    tela.start();
    medio.start();
    tendencia.start();
    laco.exec();
    tela.stop();
    medio.stop();
    tendencia.stop();
    eletro.Comando(ComandoParar);
    state.SetIterationTime(piorPassoMs / 1000.0);
    state.counters["pior_passo_ms"] = piorPassoMs;
    state.counters["passo/meta"] = piorPassoMs / TelaECGMetaPassoMs;
    std::sort(passosMs.begin(), passosMs.end());
    double soma = 0;
    for (double ms : passosMs) soma += ms;
    state.counters["p99_passo_ms"] = passosMs.empty() ? 0 : passosMs[passosMs.size() * 99 / 100];
    state.counters["media_passo_ms"] = passosMs.empty() ? 0 : soma / static_cast<double>(passosMs.size());
    state.counters["pior_pintura_ms"] = painel.PiorPinturaMs;
    state.counters["media_pintura_ms"] =
        painel.Pinturas > 0 ? painel.SomaPinturasMs / static_cast<double>(painel.Pinturas) : 0;
    state.counters["linhas_desenhadas"] = static_cast<double>(desenhadas);
    state.counters["nao_desenhadas_max"] = static_cast<double>(maiorAtraso);
    state.counters["nao_desenhadas_fim"] = static_cast<double>(atraso());
    state.counters["passos"] = static_cast<double>(passos);
  }
}
BENCHMARK(BM_TelaECGConsole)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
}  // namespace
