#include "TCanalRitmo.h"

TCanalRitmo::TCanalRitmo(TPanel* painel, const TAreaTracado& area, int linhaDeBase,
                         const TEscalasTracado& escalas)
    : TCanalPanel(painel, area, linhaDeBase, escalas) {
  Sensibilidades.fill(10);
}
