#pragma once

// The simulated treadmill of each protocol family and the percentile of the treadmill benchmarks.
#include <algorithm>
#include <vector>

#include "SimEsteiraModelo.h"

inline double Percentil(std::vector<double> valores, double p) {
  std::sort(valores.begin(), valores.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(valores.size() - 1) + 0.5);
  return valores[std::min(i, valores.size() - 1)];
}
