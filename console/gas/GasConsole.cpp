/*
 * Hands the newest gas result across threads through a single slot, where a newer result replaces
 * one not yet taken.
 */
#include "GasConsole.h"

#include <QElapsedTimer>

#include "TMetaSoft.h"
#include "TMetalyzerII.h"

// Defined here because the unique_ptr members need the complete driver types.
TGasConsole::TGasConsole() = default;
TGasConsole::~TGasConsole() = default;

void TGasConsole::GuardaResultado(const ResultadoGas& r, long long instanteMs) {
  std::lock_guard trava(mutex_);
  pendente_ = r;
  instantePendente_ = instanteMs;
  temPendente_ = true;
}

bool TGasConsole::PegaResultado(ResultadoGas& r, long long& instanteMs) {
  std::lock_guard trava(mutex_);
  if (!temPendente_) return false;
  temPendente_ = false;
  r = pendente_;
  instanteMs = instantePendente_;
  return true;
}

long long InstanteGasMs() {
  // Started by the first call, so instants count from there.
  static const QElapsedTimer relogio = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return relogio.elapsed();
}
