/*
 * Reuses TapsT50 at twelve samples per period, with a 300-sample delay.
 */
#pragma once

#include "TFiltro.h"
#include "TapsFiltroRede.h"

class TFiltro50Hz600Hz : public TFiltroPente {
 public:
  TFiltro50Hz600Hz() : TFiltroPente(300, 12, 1, TapsT50) {}
};
