#pragma once

#include <QtGlobal>
#include <functional>

// The pace of a progress bar a person reads: a step is shown when IntervaloMs have passed since the
// last one shown, and a section's start (0) or end (100) always, unless the bar shows it already.
class TCadenciaProgresso {
 public:
  static constexpr qint64 IntervaloMs = 100;
  // Milliseconds of a monotonic clock; tests set their own.
  std::function<qint64()> Relogio;

  TCadenciaProgresso();
  // Whether the step is shown now; a step shown is remembered.
  bool Vez(int porcento);

 private:
  int mostrado_ = -1;
  qint64 quando_ = 0;
};
