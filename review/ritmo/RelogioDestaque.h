#pragma once

#include <QString>

// Clock values a rhythm strip carries (those at the end of the strip).
struct RelogioFaixa {
  int Minutos = 0, Segundos = 0, SegundosTotal = 0, Fase = 0;
};

// Time at the end of the highlighted section, from its first strip F and last
// strip L: L's clock counted back to the highlight's end, or, when the phase
// clock restarted inside L's strip, F's clock counted on from F's end.
struct TempoDestaque {
  bool DoPrimeiro = false;  // F's phase (and F's stage, speed and grade)
  int Fase = 0, Minutos = 0, Segundos = 0, SegundosTotal = 0;

  // "mm:ss", each with a leading zero below 10.
  QString Texto() const;
};

// inicioNoRegistro and tamanhoDestaque are L's; s samples per strip, r per second.
TempoDestaque CalculaTempoDestaque(const RelogioFaixa& f, const RelogioFaixa& l, int inicioNoRegistro,
                                   int tamanhoDestaque, int s, int r);

// Phase name followed by a blank, by phase code.
QString NomeFaseRitmo(int fase);
