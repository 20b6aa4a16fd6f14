/*
 * Turns the end-of-strip clocks into the time at the end of a highlight, and formats times and
 * phase names for display.
 */
#include "RelogioDestaque.h"

#include <algorithm>

TempoDestaque CalculaTempoDestaque(const RelogioFaixa& f, const RelogioFaixa& l, int inicioNoRegistro,
                                   int tamanhoDestaque, int s, int r) {
  r = std::max(1, r);
  TempoDestaque t;
  // Whole seconds from the highlight's end to the strip's end: with s 4400, r 600 and a highlight
  // of 2000 samples from 0, x is 4, so 1:02 becomes 0:58.
  const int x = (s - tamanhoDestaque - inicioNoRegistro) / r;
  if (l.Minutos * 60 + l.Segundos - x >= 0) {
    t.Fase = l.Fase;
    t.SegundosTotal = l.SegundosTotal - x;
    t.Segundos = l.Segundos - x;
    t.Minutos = l.Minutos;
    if (t.Segundos < 0) {
      t.Segundos += 60;
      t.Minutos -= 1;
    }
  } else {
    // L's clock would go below zero, so the phase began after the highlight's end. Those 2000
    // samples add 3 seconds to F's clock: 2:57 becomes 3:00.
    const int y = (inicioNoRegistro + tamanhoDestaque) / r;
    t.DoPrimeiro = true;
    t.Fase = f.Fase;
    t.SegundosTotal = f.SegundosTotal + y;
    t.Segundos = f.Segundos + y;
    t.Minutos = f.Minutos;
    if (t.Segundos > 59) {
      t.Segundos -= 60;
      t.Minutos += 1;
    }
  }
  return t;
}

QString TempoDestaque::Texto() const {
  auto dois = [](int v) { return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v); };
  return dois(Minutos) + ":" + dois(Segundos);
}

QString NomeFaseRitmo(int fase) {
  switch (fase) {
    case 5: return QStringLiteral("Repouso ");
    case 10: return QStringLiteral("Pré-Esforço ");
    case 20: return QStringLiteral("Treino ");
    case 40: return QStringLiteral("Recuperação ");
    default: return QStringLiteral("Esforço ");
  }
}
