#pragma once

#include <QString>

struct TMedidaST;

// Caption of a MedidaEmTela code (0 "AmpR", 1 "STY", 2 "STJ", 3 "IncST"); empty outside 0..3.
QString LegendaMedidaTela(int codigo);
// The value a label shows: amplitudes times the unit factor (10 for mm), the slope unscaled.
float ValorMedidaTela(int codigo, const TMedidaST& m, bool milimetros);
// Two significant digits, two decimals, the locale's separator.
QString FormataMedidaTela(float valor);

// Row of a six-beat column under the mouse: a click on a row boundary takes the upper row.
int LinhaDaColunaMedias(int y, int alturaCaixa);
// Lead a paint-bucket click colours in a live-trace box (tag 0 left, 1 right) of height h.
int CanalDoBalde(int y, int altura, int tag, bool tresDerivacoes);

// Whether the rhythm strip takes this display row. At 50 mm/s it keeps 25 mm/s:
// the toggle flips on every row and the strip takes the row when it comes back
// clear, so the first row after a cleared toggle is skipped.
bool RitmoRecebeLinha(bool velocidade50, bool& alterna);
