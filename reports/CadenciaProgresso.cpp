/*
 * Throttles a progress bar: the first step shows at once, later ones after 100 ms, while 0 or 100
 * skips the wait unless it was the step last shown.
 */
#include "CadenciaProgresso.h"

#include <chrono>

TCadenciaProgresso::TCadenciaProgresso()
    : Relogio([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {}

bool TCadenciaProgresso::Vez(int porcento) {
  const qint64 agora = Relogio();
  const bool limite = (porcento == 0 || porcento == 100) && porcento != mostrado_;
  if (!limite && mostrado_ >= 0 && agora - quando_ < IntervaloMs) return false;
  mostrado_ = porcento;
  quando_ = agora;
  return true;
}
