/*
 * Sets the comb for five-sample periods with all 25 tap pairs.
 */
#pragma once

#include "TFiltro.h"
#include "TapsFiltroRede.h"

class TFiltro60Hz : public TFiltroPente {
 public:
  TFiltro60Hz() : TFiltroPente(125, 5, 0, TapsT60) {}
};
