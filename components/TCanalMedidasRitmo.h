#pragma once

#include "TCanalMedidas.h"
#include "TCanalRitmo.h"

// A rhythm-strip trace on a panel and a measuring view of the same block on a paint box.
class TCanalMedidasRitmo : public TCanalRitmo, public TCanalMedidas {
 public:
  TCanalMedidasRitmo(TPaintBox* caixa, const std::int16_t* amostras, int total, TPanel* painel,
                     const TAreaTracado& area, int linhaDeBase, const TEscalasTracado& escalas = {});
};
