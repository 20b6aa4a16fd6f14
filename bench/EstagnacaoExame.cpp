// The GUI thread during an exam: phase 30 with 13 live traces fed at 600 samples/s
// by the simulated module, the treadmill simulator driven and rhythm strips written.
// An event-loop probe (a 5 ms timer) measures the longest gap between its firings.
// Goal: no stall over 50 ms. Runs on the shared headless entry's fresh folders and 1024x768 screen.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "EntradaVoran.h"
#include "ExameConsoleBench.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TRitmo.h"

namespace {
constexpr double MetaEstagnacaoMs = 50;
constexpr int DuracaoExameMs = 20000;

void BM_EstagnacaoDuranteExame(benchmark::State& state) {
  for (auto _ : state) {
    PreparaExameConsole();
    SimEsteiraKT esteira(3);
    esteira.LigaPorta(3);
    SimModuloUSB modulo;
    double maiorMs = 0;
    int strips = 0;
    // The console's minimum width before the exam, in rest and in exercise: a screen narrower than
    // that makes Qt resize the window and lay it out again.
    int larguraOcioso = 0, larguraRepouso = 0, larguraEsforco = 0;
    const auto larguraMinima = [](TpJanelaMonitorECG& janela) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      return janela.minimumSizeHint().width();
    };
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      ProtocoloLongoAtivo(janela);
      larguraOcioso = larguraMinima(janela);
      janela.Acao("pMenuItemNovo")->trigger();
      larguraRepouso = larguraMinima(janela);
      janela.findChild<QPushButton*>("pBotaoFase")->click();
      janela.findChild<QPushButton*>("pBotaoIniciaParaCrono")->click();
      larguraEsforco = larguraMinima(janela);
      QElapsedTimer relogio, total;
      QTimer sonda;
      sonda.setInterval(5);
      QObject::connect(&sonda, &QTimer::timeout, [&] {
        maiorMs = std::max(maiorMs, relogio.nsecsElapsed() / 1e6);
        relogio.restart();
      });
      QEventLoop laco;
      QTimer::singleShot(DuracaoExameMs, &laco, &QEventLoop::quit);
      relogio.start();
      total.start();
      sonda.start();
      laco.exec();
      sonda.stop();
      strips = pRitmoOnLine ? pRitmoOnLine->NumeroRegistros : 0;
      janela.close();
    };
    EntradaVoran(opcoes);
    FimExameConsole();
    state.SetIterationTime(maiorMs / 1000.0);
    state.counters["maior_estagnacao_ms"] = maiorMs;
    state.counters["estagnacao/meta"] = maiorMs / MetaEstagnacaoMs;
    state.counters["faixas_ritmo"] = strips;
    state.counters["largura_minima_ocioso_px"] = larguraOcioso;
    state.counters["largura_minima_repouso_px"] = larguraRepouso;
    state.counters["largura_minima_esforco_px"] = larguraEsforco;
    state.counters["largura_tela_px"] = QGuiApplication::primaryScreen()->size().width();
  }
}
BENCHMARK(BM_EstagnacaoDuranteExame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
