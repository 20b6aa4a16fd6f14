#pragma once

// The simulated treadmill that speaks a model's protocol.
#include <memory>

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
