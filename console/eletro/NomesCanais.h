#pragma once

#include <QString>
#include <array>

// The channel names of the exam on screen, by lead layout, without widgets.

// Names as stored (exam row or settings): the 13-lead, the 3-lead and the one-lead names.
struct TNomesCanaisGuardados {
  std::array<QString, 13> Treze;
  std::array<QString, 3> Tres;
  QString Uma;
};

// Entry c is channel c's name; entry 12 is the rhythm strip's, that of the channel it shows
// (with 3 leads channel 6 sits in entry 2).
std::array<QString, 13> NomesCanaisDoLayout(int derivacoes, const TNomesCanaisGuardados& nomes, int canalRitmo);
