// Long text pasted with Ctrl+V into a number entry: how long the event loop stands still while the
// paste is judged, measured by the gaps of a 1-ms timer, for an entry without a limit of its own (the
// anamnesis' MVV) and one limited to 5 characters (the row editor's VO2). The goal: 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "TEntradaNumerica.h"

namespace {

// The longest gap between the timer's ticks (ms) from the paste posted until it was handled.
double ParadaDaColagem(QLineEdit& edit) {
  QElapsedTimer relogio;
  qint64 ultimo = 0, maior = 0;
  QTimer tique;
  tique.setInterval(1);
  QObject::connect(&tique, &QTimer::timeout, [&] {
    const qint64 agora = relogio.nsecsElapsed();
    maior = std::max(maior, agora - ultimo);
    ultimo = agora;
  });
  QEventLoop laco;
  bool tratada = false;
  // Queued after the paste: it runs once the paste was handled, then a tick more ends the loop.
  QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16"));
  QTimer::singleShot(0, &laco, [&] { tratada = true; });
  QObject::connect(&tique, &QTimer::timeout, &laco, [&] {
    if (tratada) laco.quit();
  });
  relogio.start();
  tique.start();
  laco.exec();
  maior = std::max(maior, relogio.nsecsElapsed() - ultimo);
  return static_cast<double>(maior) / 1e6;
}

void BM_ColagemLonga(benchmark::State& state) {
  const int limite = static_cast<int>(state.range(0));
  const auto tamanho = static_cast<qsizetype>(state.range(1));
  QLineEdit edit;
  if (limite > 0) edit.setMaxLength(limite);
  new TEntradaNumerica(&edit);
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  QGuiApplication::clipboard()->setText(QString(tamanho, '1'));
  double pior = 0;
  for (auto _ : state) {
    edit.clear();
    const double parada = ParadaDaColagem(edit);
    pior = std::max(pior, parada);
    state.SetIterationTime(parada / 1e3);
  }
  state.counters["pior_ms"] = pior;
  state.counters["texto"] = static_cast<double>(edit.text().size());
}

}  // namespace

// {limit (0: none), characters pasted}
BENCHMARK(BM_ColagemLonga)
    ->ArgNames({"limite", "colado"})
    ->Args({0, 8000})
    ->Args({0, 20000})
    ->Args({5, 20000})
    ->Args({5, 1 << 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
