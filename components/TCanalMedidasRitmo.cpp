#include "TCanalMedidasRitmo.h"

TCanalMedidasRitmo::TCanalMedidasRitmo(TPaintBox* caixa, const std::int16_t* amostras, int total,
                                       TPanel* painel, const TAreaTracado& area, int linhaDeBase,
                                       const TEscalasTracado& escalas)
    : TCanalRitmo(painel, area, linhaDeBase, escalas), TCanalMedidas(caixa, amostras, total, escalas) {}
