// Thin lines on a 300-dpi page (2480 x 3508): ten ECG-like strips of 8 s at 500 samples/s (steep
// QRS segments), a walk of short segments, and lines to far points. Reports ns per pixel stepped,
// ns per far segment, and a checksum of the page, equal between builds that draw the same pixels.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Canvas.h"

namespace {

constexpr int Largura = 2480, Altura = 3508;

QImage Pagina() {
  QImage img(Largura, Altura, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// Pixels a polyline steps: its segments' longer sides.
double PixelsDe(const QVector<QPoint>& pontos) {
  double total = 0;
  for (int i = 1; i < pontos.size(); ++i)
    total +=
        std::max(std::abs(pontos[i].x() - pontos[i - 1].x()), std::abs(pontos[i].y() - pontos[i - 1].y()));
  return total;
}

double Soma(const QImage& img) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < img.height(); ++y) {
    const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) h = (h ^ linha[x]) * 1099511628211ull;
  }
  return static_cast<double>(h % 99991);  // short enough to read whole in the table
}

// One beat at 72 per minute, in mV: P, QRS and T as Gaussian waves.
double Batimento(double t) {
  const auto onda = [t](double centro, double largura, double altura) {
    return altura * std::exp(-0.5 * std::pow((t - centro) / largura, 2));
  };
  return onda(0.20, 0.025, 0.15) + onda(0.34, 0.008, -0.15) + onda(0.36, 0.010, 1.6) +
         onda(0.38, 0.008, -0.3) + onda(0.60, 0.040, 0.35);
}

// 25 mm/s and 10 mm/mV at 300 dpi across the page's width.
QVector<QPoint> TracadoECG(int linhaBase) {
  constexpr double PixelsPorMm = 300 / 25.4;
  QVector<QPoint> pontos;
  for (int i = 0; i < 4000; ++i) {
    const double t = i / 500.0;
    const double mv = Batimento(std::fmod(t, 60.0 / 72));
    pontos.append(QPoint(40 + static_cast<int>(std::lround(t * 25 * PixelsPorMm)),
                         linhaBase - static_cast<int>(std::lround(mv * 10 * PixelsPorMm))));
  }
  return pontos;
}

void BM_TracadoECG(benchmark::State& state) {
  QImage img = Pagina();
  TCanvas c(&img);
  c.Pen.Style = state.range(0) != 0 ? psDot : psSolid;
  c.Brush.Style = bsClear;
  QVector<QVector<QPoint>> tracados;
  double pixels = 0;
  for (int k = 0; k < 10; ++k) {
    tracados.append(TracadoECG(300 + k * 320));
    pixels += PixelsDe(tracados.back());
  }
  for (auto _ : state)
    for (const auto& tracado : tracados) c.Polyline(tracado);
  state.counters["ns_por_pixel"] = benchmark::Counter(
      pixels / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  QImage uma = Pagina();
  TCanvas(&uma).Polyline(tracados.front());
  state.counters["soma"] = Soma(uma);
}
BENCHMARK(BM_TracadoECG)->Arg(0)->Arg(1)->ArgNames({"pontilhado"})->Unit(benchmark::kMicrosecond);

// A trend graph's trace: a random walk of steps of one to four pixels.
void BM_SegmentosCurtos(benchmark::State& state) {
  QImage img = Pagina();
  TCanvas c(&img);
  QVector<QPoint> pontos;
  QRandomGenerator gerador(7);
  QPoint p(Largura / 2, Altura / 2);
  for (int i = 0; i < 100000; ++i) {
    p += QPoint(gerador.bounded(-4, 5), gerador.bounded(-4, 5));
    p = QPoint(std::clamp(p.x(), 0, Largura - 1), std::clamp(p.y(), 0, Altura - 1));
    pontos.append(p);
  }
  const double pixels = PixelsDe(pontos);
  for (auto _ : state) c.Polyline(pontos);
  state.counters["ns_por_pixel"] = benchmark::Counter(
      pixels / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  QImage uma = Pagina();
  TCanvas(&uma).Polyline(pontos);
  state.counters["soma"] = Soma(uma);
}
BENCHMARK(BM_SegmentosCurtos)->Unit(benchmark::kMicrosecond);

// Lines from the page's middle to points 10^k pixels away in 24 directions, and to the ends of the
// int range (k = 0): the time per line stays bounded however far the end.
void BM_PontasLonge(benchmark::State& state) {
  constexpr int Minimo = std::numeric_limits<int>::min(), Maximo = std::numeric_limits<int>::max();
  QImage img = Pagina();
  TCanvas c(&img);
  const QPoint meio(Largura / 2, Altura / 2);
  QVector<QLine> linhas;
  if (state.range(0) == 0) {
    for (int x : {Minimo, 0, Maximo})
      for (int y : {Minimo, 0, Maximo})
        if (x != 0 || y != 0) linhas.append(QLine(meio, QPoint(x, y)));
  } else {
    const auto distancia = static_cast<std::int64_t>(std::pow(10, state.range(0)));
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (dx != 0 || dy != 0)
          linhas.append(
              QLine(meio, meio + QPoint(static_cast<int>(dx * distancia), static_cast<int>(dy * distancia))));
  }
  for (auto _ : state) c.Linhas(linhas);
  state.counters["ns_por_linha"] =
      benchmark::Counter(static_cast<double>(linhas.size()) / 1e9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  QImage uma = Pagina();
  TCanvas(&uma).Linhas(linhas);
  state.counters["soma"] = Soma(uma);
}
BENCHMARK(BM_PontasLonge)->Arg(3)->Arg(6)->Arg(9)->Arg(0)->ArgNames({"k"})->Unit(benchmark::kMicrosecond);

}  // namespace
