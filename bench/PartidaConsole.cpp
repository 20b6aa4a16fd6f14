// Cold start of the console: each run spawns this program afresh on empty folders
// (database created, no devices, every box answered at once) and measures from the
// spawn to the main window's first paint and to idle mode. Goal: under 1.5 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "Dialogs.h"
#include "EntradaVoran.h"
#include "main.h"

namespace {
constexpr double MetaPartidaS = 1.5;

long long AgoraNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Notes the first paint of the main window.
class ObservaPintura : public QObject {
 public:
  explicit ObservaPintura(long long inicio) : inicio_(inicio) {}
  double PrimeiraMs = -1;

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (PrimeiraMs < 0 && e->type() == QEvent::Paint && qobject_cast<QMainWindow*>(alvo))
      PrimeiraMs = (AgoraNs() - inicio_) / 1e6;
    return false;
  }

 private:
  long long inicio_;
};

int Filho(int argc, char** argv) {
  const long long inicio = std::atoll(std::getenv("VORAN_BENCH_INICIO"));
  QApplication app(argc, argv);
  InstalaRespondedor([](const PerguntaDialogo& p) {
    RespostaTeste r;
    r.botao = p.botoes == MB_YESNO || p.botoes == MB_YESNOCANCEL ? IDYES : IDOK;
    return r;
  });
  ObservaPintura pintura(inicio);
  app.installEventFilter(&pintura);
  double modoOcioso = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    modoOcioso = (AgoraNs() - inicio) / 1e6;
    QCoreApplication::processEvents();
    janela.close();
  };
  const int codigo = EntradaVoran(opcoes);
  std::printf("%.3f %.3f\n", pintura.PrimeiraMs, modoOcioso);
  return codigo;
}

void BM_PartidaAFrio(benchmark::State& state) {
  double somaPintura = 0, somaOcioso = 0;
  for (auto _ : state) {
    QTemporaryDir pasta;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* nome : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
      const QString sub = pasta.filePath(QString(nome).toLower());
      QDir().mkpath(sub);
      ambiente.insert(nome, sub);
    }
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("VORAN_BENCH_INICIO", QString::number(AgoraNs()));
    QProcess filho;
    filho.setProcessEnvironment(ambiente);
    filho.start(QCoreApplication::applicationFilePath(), {"--filho"});
    if (!filho.waitForFinished(60000)) {
      state.SkipWithError("the console did not end");
      return;
    }
    const QList<QByteArray> tempos = filho.readAllStandardOutput().trimmed().split(' ');
    if (tempos.size() != 2) {
      state.SkipWithError("no times from the console");
      return;
    }
    const double pintura = tempos[0].toDouble(), ocioso = tempos[1].toDouble();
    somaPintura += pintura;
    somaOcioso += ocioso;
    state.SetIterationTime(ocioso / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pintura_ms"] = somaPintura / n;
  state.counters["ocioso_ms"] = somaOcioso / n;
  state.counters["ocioso/meta"] = somaOcioso / n / 1000.0 / MetaPartidaS;
}
BENCHMARK(BM_PartidaAFrio)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--filho") return Filho(argc, argv);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
