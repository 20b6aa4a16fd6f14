#pragma once

#include "TCommEletroFamiliaUSBXpress.h"

// USBXpress link of the first USB module (product "0004", 230400 baud).
class TCommEletroUSBExpress : public TCommEletroFamiliaUSBXpress {
 public:
  explicit TCommEletroUSBExpress(ReinicioUSB reinicio = ReinicioPorSysfs);
  ~TCommEletroUSBExpress() override;

  static constexpr const char* Produto = "0004";

 protected:
  bool ConfiguraAposAbrir() override;
  bool PulsoReconexao() override;
};
