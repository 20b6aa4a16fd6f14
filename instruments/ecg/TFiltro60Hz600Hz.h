/*
 * Reuses TapsT60 at ten samples per period, with a 250-sample delay.
 */
#pragma once

#include "TFiltro.h"
#include "TapsFiltroRede.h"

class TFiltro60Hz600Hz : public TFiltroPente {
 public:
  TFiltro60Hz600Hz() : TFiltroPente(250, 10, 0, TapsT60) {}
};
