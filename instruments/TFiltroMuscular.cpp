#include "TFiltroMuscular.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int L300[4] = {4, 4, 3, 1};
constexpr std::int64_t C300[10] = {5947,    -46004, 140685, 350301, -713074,
                                   -713074, 350301, 140685, -46004, 5947};
constexpr int L600[4] = {8, 7, 6, 5};
constexpr std::int64_t C600[10] = {0, 524288, -262144, 0, -524288, -524288, 0, -262144, 524288, 0};
}  // namespace

TFiltroMuscular::TFiltroMuscular() { Inicia300(); }

void TFiltroMuscular::Inicia300() {
  std::copy(std::begin(L300), std::end(L300), comprimentos_);
  std::copy(std::begin(C300), std::end(C300), coeficientes_);
}

void TFiltroMuscular::Inicia600() {
  std::copy(std::begin(L600), std::end(L600), comprimentos_);
  std::copy(std::begin(C600), std::end(C600), coeficientes_);
}

void TFiltroMuscular::Filtra(std::int16_t entrada, std::int16_t& saida) {
  const int i = indice_;
  std::int64_t v = entrada;
  aneis_[0][i] = entrada;
  for (int s = 0; s < 4; ++s) {
    const int l = comprimentos_[s];
    acumuladores_[s] += (v - aneis_[s][(i - l) & 15]) * 65536 / l;
    v = acumuladores_[s] / 65536;
    aneis_[s + 1][i] = static_cast<std::int16_t>(v);
  }
  std::int64_t acc = v * coeficientes_[0];
  for (int j = 1; j < 10; ++j) acc += aneis_[4][(i - j) & 15] * coeficientes_[j];
  saida = static_cast<std::int16_t>((-acc) / 524288);
  indice_ = (i + 1) & 15;
}
