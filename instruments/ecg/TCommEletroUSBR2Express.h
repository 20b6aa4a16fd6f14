#pragma once

#include "TCommEletroFamiliaUSBXpress.h"

// USBXpress link of the second USB module (product "0006", 460800 baud): the
// module restarts on a pulse of latch bit 0.
class TCommEletroUSBR2Express : public TCommEletroFamiliaUSBXpress {
 public:
  // assentamentoMs: the wait after the latch pulse while the module starts.
  explicit TCommEletroUSBR2Express(ReinicioUSB reinicio = ReinicioPorSysfs, int assentamentoMs = 3000);
  ~TCommEletroUSBR2Express() override;

  static constexpr const char* Produto = "0006";

 protected:
  bool ConfiguraAposAbrir() override;
  bool PulsoReconexao() override { return PulsoLatch(); }
  int FalhaAbertura(int status) const override { return status != 0 ? status : 255; }
  bool DescarregaAoFechar() const override { return false; }

 private:
  bool PulsoLatch();

  int assentamentoMs_;
};
