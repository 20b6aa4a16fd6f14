// The rhythm window over a 30- or 120-minute 13-lead exam at 600 samples/s, read from
// the temporary rhythm file and from RITMO of an embedded database, at
// 1036 x 744 offscreen: time from show to the first page drawn, each scroll
// step (median and 99th percentile) and the peak memory above the level
// before the window opened, as a ratio to the rhythm's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "DataModuleTolvex.h"
#include "ExameRitmoBench.h"
#include "PicoDeMemoria.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRitmo.h"

namespace {

double MsDesde(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde).count();
}

// Median and 99th percentile of a step's times, ms.
std::pair<double, double> Percentis(std::vector<double> t) {
  if (t.empty()) return {0, 0};
  std::sort(t.begin(), t.end());
  // The middle index leans to the upper value on even counts: two opening times give index 1, the
  // slower one. For the 99th percentile, 800 single steps give index 792 and 24 page turns give
  // index 23, the slowest.
  return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)]};
}

// Both variants first record the same strips into a temporary file. With daTabela the strips are
// then copied into RITMO and pRitmoOnLine stays null; otherwise the window finds the recording
// through that global pointer.
void MedeJanela(benchmark::State& state, bool daTabela) {
  const int s = AmostrasPorFaixaA600();
  TpDataModuleTolvex dm;
  if (!AbreExameDeRitmo(dm)) return state.SkipWithError("sem base de dados");

  TRitmoOnLine ritmo(QDir::tempPath() + "/");
  const int faixas = FaixasDosMinutos(static_cast<int>(state.range(0)));
  GravaRitmoBench(ritmo, s, faixas);
  const double tamanho = static_cast<double>(faixas) * ritmo.TamanhoRegistro();
  if (daTabela) {
    TRitmoOffLine leitor(ritmo.GetHandle(), ritmo.NumeroRegistros);
    // SalvaRitmo moves the strips from the file into pTableRitmo, and ApplyUpdates sends them to
    // the database inside one transaction. The table is closed afterwards so that each pass of the
    // loop can time its opening.
    leitor.SalvaRitmo();
    dm.pDatabaseTolvex->StartTransaction();
    dm.pTableRitmo.ApplyUpdates(0);
    dm.pDatabaseTolvex->Commit();
    dm.pTableRitmo.Close();
    pRitmoOnLine = nullptr;
  } else {
    // The global only borrows this local object, so it must be set back to null before the
    // function returns.
    pRitmoOnLine = &ritmo;
  }

  std::vector<double> abertura, desloca, proximo, paginas, paginasN, proximoN;
  double pico = 0;
  for (auto _ : state) {
    // Closing comes before the memory baseline and the clock, so the cost of loading the table
    // falls inside both measurements.
    if (daTabela) dm.pTableRitmo.Close();
    const PicoDeMemoria medida;
    auto inicio = std::chrono::steady_clock::now();
    if (daTabela) dm.pTableRitmo.Open();
    TpFrmRitmo janela;
    janela.resize(1036, 744);
    janela.show();
    // Handles the events queued by show(), so the opening time includes painting.
    QApplication::processEvents();
    abertura.push_back(MsDesde(inicio));
    const auto passo = [](QToolButton* b, std::vector<double>& tempos) {
      const auto t = std::chrono::steady_clock::now();
      // The click triggers the button's handler, and processEvents then delivers the repaint it
      // posted, so one entry covers both.
      b->click();
      QApplication::processEvents();
      tempos.push_back(MsDesde(t));
    };
    for (int k = 0; k < 400; ++k) passo(janela.pToolbarButtonDireita1D, desloca);
    for (int k = 0; k < 60; ++k) passo(janela.pToolbarButtonProximo1D, proximo);
    for (int k = 0; k < 6; ++k) passo(janela.pToolbarButtonProxPagina1D, paginas);
    // Turns in both directions share one vector, giving 12 entries per pass.
    for (int k = 0; k < 6; ++k) passo(janela.pToolbarButtonPagAnterior1D, paginas);
    // This click is not timed; the steps after it use the second set of buttons and go to the _N
    // counters.
    janela.pToolbarButton13Derivacoes->click();
    for (int k = 0; k < 60; ++k) passo(janela.pToolbarButtonProximo, proximoN);
    for (int k = 0; k < 20; ++k) passo(janela.pToolbarButtonProxPagina, paginasN);
    for (int k = 0; k < 20; ++k) passo(janela.pToolbarButtonPagAnterior, paginasN);
    // Taken while the window is still open; the largest pass is kept.
    pico = std::max(pico, medida.Bytes());
    janela.close();
  }
  pRitmoOnLine = nullptr;
  state.counters["ritmo_MB"] = tamanho / 1e6;
  state.counters["abertura_ms"] = Percentis(abertura).first;
  const std::pair<const char*, std::vector<double>*> passos[] = {
      {"desloca", &desloca}, {"proximo", &proximo}, {"paginas", &paginas}, {"proximo_N", &proximoN}, {"paginas_N", &paginasN}};
  for (const auto& [nome, tempos] : passos) {
    const auto [mediana, p99] = Percentis(*tempos);
    state.counters[std::string(nome) + "_med_ms"] = mediana;
    state.counters[std::string(nome) + "_p99_ms"] = p99;
  }
  state.counters["pico/ritmo"] = pico / tamanho;
}

void BM_JanelaRitmoArquivo(benchmark::State& state) { MedeJanela(state, false); }
void BM_JanelaRitmoTabela(benchmark::State& state) { MedeJanela(state, true); }
BENCHMARK(BM_JanelaRitmoArquivo)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(30)->Arg(120);
BENCHMARK(BM_JanelaRitmoTabela)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(30)->Arg(120);

}  // namespace
