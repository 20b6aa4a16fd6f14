/*
 * Sets the comb for six-sample mains periods; its outermost taps stay zero.
 */
#pragma once

#include "TFiltro.h"
#include "TapsFiltroRede.h"

class TFiltro50Hz : public TFiltroPente {
 public:
  TFiltro50Hz() : TFiltroPente(150, 6, 1, TapsT50) {}
};
