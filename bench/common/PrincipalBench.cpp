// Entry of the benchmark programs: headless Qt (or the X server given) on a 1024x768 screen (the
// smallest the console must fit, so no window is squeezed into a relayout of its own), and the data,
// settings and temporary folders in a fresh folder removed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QTemporaryDir pasta;
  const QString tela = pasta.filePath("tela.json");
  QFile arquivo(tela);
  if (!arquivo.open(QIODevice::WriteOnly) ||
      arquivo.write(R"({"screens": [{"name": "Tela1024x768", "x": 0, "y": 0, "width": 1024, "height": 768,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
    return 1;
  arquivo.close();
  // An X server given (xvfb-run with QT_QPA_PLATFORM=xcb) is kept: windows then paint as on a desktop.
  if (qgetenv("QT_QPA_PLATFORM") != "xcb")
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + tela).toUtf8());
  for (const char* variavel : {"PUBLIC", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
    qputenv(variavel, pasta.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
