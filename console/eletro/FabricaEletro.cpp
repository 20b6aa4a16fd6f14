/*
 * Chooses the concrete TEletro class for a module kind and hands its ownership to the caller.
 */
#include "FabricaEletro.h"

#include "TEletroBluetooth.h"
#include "TEletroSkyvane.h"
#include "TEletroUSB.h"
#include "TEletroUSBR2.h"

std::unique_ptr<TEletro> CriaEletroDoTipo(int tipo, const QString& porta, const TConfiguracaoEletro& config) {
  switch (tipo) {
    case 1:
      return std::make_unique<TEletroUSB>(config);
    case 3:
      // The part before the colon is kept, so "COM12:" opens \\.\COM12, the form Windows needs
      // above COM9.
      return std::make_unique<TEletroBluetooth>(config, "\\\\.\\" + porta.section(':', 0, 0));
    case 4:
      return std::make_unique<TEletroSkyvane>(config);
    default:
      return std::make_unique<TEletroUSBR2>(config);
  }
}
