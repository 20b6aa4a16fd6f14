// Entry of the benchmark programs: headless Qt, and the data, settings and
// temporary folders in a fresh folder removed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir pasta;
  for (const char* variavel : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
    qputenv(variavel, pasta.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
