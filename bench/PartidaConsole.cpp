// Cold start of the console: each run spawns this program afresh (no devices, every
// box answered at once) and measures from the spawn to the main window's first paint
// and to idle mode, on empty folders (database created) and on folders of an earlier
// run (database kept). Goal: under 1.5 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Dialogs.h"
#include "EntradaVoran.h"
#include "main.h"

namespace {
constexpr double MetaPartidaS = 1.5;

// The monotonic clock is common to all processes of the machine and ignores changes of the wall
// time, so the child can subtract a stamp taken by its parent.
long long AgoraNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Notes the first paint of the main window.
class ObservaPintura : public QObject {
 public:
  explicit ObservaPintura(long long inicio) : inicio_(inicio) {}
  // Stays at -1 until a main window paints, which also marks that the first paint is still
  // awaited.
  double PrimeiraMs = -1;

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override {
    // Installed on the application, the filter sees events of other widgets too, so the cast picks
    // out main windows. It runs before the window handles the event, so the time is that of the
    // paint's start.
    if (PrimeiraMs < 0 && e->type() == QEvent::Paint && qobject_cast<QMainWindow*>(alvo))
      PrimeiraMs = (AgoraNs() - inicio_) / 1e6;
    // Returning false lets the event go on to its target.
    return false;
  }

 private:
  long long inicio_;
};

int Filho(int argc, char** argv) {
  // The variable must be set; PartidaConsoleRoda stamps it just before each spawn.
  const long long inicio = std::atoll(std::getenv("VORAN_BENCH_INICIO"));
  QApplication app(argc, argv);
  InstalaRespondedor([](const PerguntaDialogo& p) {
    RespostaTeste r;
    // Yes where the box offers it, otherwise OK, so no box waits for a user.
    r.botao = p.botoes == MB_YESNO || p.botoes == MB_YESNOCANCEL ? IDYES : IDOK;
    return r;
  });
  ObservaPintura pintura(inicio);
  app.installEventFilter(&pintura);
  double modoOcioso = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // The time is read first, so the events handled next are not counted in it. Those events give
    // a pending first paint the chance to be noted before the window closes.
    modoOcioso = (AgoraNs() - inicio) / 1e6;
    QCoreApplication::processEvents();
    janela.close();
  };
  const int codigo = EntradaVoran(opcoes);
  // The parent expects exactly two numbers separated by one space on standard output; any further
  // text there makes it reject the run.
  std::printf("%.3f %.3f\n", pintura.PrimeiraMs, modoOcioso);
  return codigo;
}

// Folders of one run, handed to the console through its environment.
struct PartidaConsolePastas {
  // The folder is deleted with this object, so it must outlive the child that uses it.
  QTemporaryDir pasta;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  PartidaConsolePastas() {
    for (const char* nome : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
      const QString sub = pasta.filePath(QString(nome).toLower());
      QDir().mkpath(sub);
      ambiente.insert(nome, sub);
    }
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
  }
};

// Spawns the console once; false when it gave no times.
bool PartidaConsoleRoda(QProcessEnvironment ambiente, double& pintura, double& ocioso) {
  // The environment is a copy, so the stamp does not reach the caller's folders. Taking it before
  // the process starts makes creation and loading of the program count.
  ambiente.insert("VORAN_BENCH_INICIO", QString::number(AgoraNs()));
  QProcess filho;
  filho.setProcessEnvironment(ambiente);
  filho.start(QCoreApplication::applicationFilePath(), {"--filho"});
  // A child that has not finished after 60 s counts as a failed run.
  if (!filho.waitForFinished(60000)) return false;
  const QList<QByteArray> tempos = filho.readAllStandardOutput().trimmed().split(' ');
  if (tempos.size() != 2) return false;
  pintura = tempos[0].toDouble();
  ocioso = tempos[1].toDouble();
  return true;
}

void PartidaConsoleMede(benchmark::State& state, bool baseExistente) {
  double somaPintura = 0, somaOcioso = 0;
  std::unique_ptr<PartidaConsolePastas> comum;
  if (baseExistente) {
    comum = std::make_unique<PartidaConsolePastas>();
    double pintura = 0, ocioso = 0;
    // This untimed run leaves a database behind for the measured ones; its times are dropped.
    if (!PartidaConsoleRoda(comum->ambiente, pintura, ocioso)) {
      state.SkipWithError("the console did not create its database");
      return;
    }
  }
  for (auto _ : state) {
    std::unique_ptr<PartidaConsolePastas> nova;
    // New folders for each pass, removed at its end, so no pass finds the database of another.
    if (!baseExistente) nova = std::make_unique<PartidaConsolePastas>();
    double pintura = 0, ocioso = 0;
    if (!PartidaConsoleRoda((baseExistente ? comum : nova)->ambiente, pintura, ocioso)) {
      state.SkipWithError("no times from the console");
      return;
    }
    somaPintura += pintura;
    somaOcioso += ocioso;
    // The time to idle mode is the benchmark's own time, in seconds: 1200 ms is reported as 1.2 s,
    // and ocioso/meta would be 0.8.
    state.SetIterationTime(ocioso / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pintura_ms"] = somaPintura / n;
  state.counters["ocioso_ms"] = somaOcioso / n;
  state.counters["ocioso/meta"] = somaOcioso / n / 1000.0 / MetaPartidaS;
}

void BM_PartidaAFrio(benchmark::State& state) { PartidaConsoleMede(state, false); }
BENCHMARK(BM_PartidaAFrio)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PartidaComBase(benchmark::State& state) { PartidaConsoleMede(state, true); }
BENCHMARK(BM_PartidaComBase)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // The child branches off before any application object exists, because Filho creates its own
  // QApplication and a process may hold only one.
  if (argc > 1 && QByteArray(argv[1]) == "--filho") return Filho(argc, argv);
  // Needed for applicationFilePath, which finds the program to spawn.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
