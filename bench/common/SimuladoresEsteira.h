#pragma once

// The simulated treadmill of each protocol family and the percentile of the treadmill benchmarks.
#include <algorithm>
#include <memory>
#include <vector>

#include "SimEsteiraEG700X.h"
#include "SimEsteiraKR320.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "SimEsteiraRT300.h"
#include "SimEsteiraTrackmaster.h"
#include "TEsteira.h"

inline std::unique_ptr<SimEsteira> CriaSimulador(int modelo) {
  switch (modelo) {
    case ESTEIRA_EG700X:
      return std::make_unique<SimEsteiraEG700X>();
    case ESTEIRA_TRACKMASTER:
      return std::make_unique<SimEsteiraTrackmaster>();
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      return std::make_unique<SimEsteiraKelvanor>(modelo);
    case ESTEIRA_RT300:
      return std::make_unique<SimEsteiraRT300>();
    case ESTEIRA_KR320:
      return std::make_unique<SimEsteiraKR320>();
    default:
      return std::make_unique<SimEsteiraKT>(modelo);
  }
}

inline double Percentil(std::vector<double> valores, double p) {
  std::sort(valores.begin(), valores.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(valores.size() - 1) + 0.5);
  return valores[std::min(i, valores.size() - 1)];
}
