#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A rhythm strip the user stores from the rhythm review window, written as a
// new REGISTROSRITMO row of the current exam. GUI thread only.
class TRegistrosRitmo {
 public:
  // AMOSTRA holds the strip samples of the sampling rate now in use.
  TRegistrosRitmo();

  int32_t FC = 0;
  int32_t CANALRITMO = 0;
  int32_t SENSIBILIDADE = 0;
  int32_t MINUTOS = 0;
  int32_t SEGUNDOS = 0;
  int32_t FASE = 0;
  QString NOTA;
  uint8_t FILTRO60HZ = 0;
  uint8_t FILTROMUSCULAR = 0;
  std::vector<int16_t> AMOSTRA;

  // Appends and posts the row (pending until the exam is saved), numbered after
  // the highest strip number of the exam. A note is cut to 60 characters, here
  // too. A database failure is logged.
  void Grava();
};
