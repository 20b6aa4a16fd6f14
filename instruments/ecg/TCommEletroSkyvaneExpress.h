#pragma once

#include "TCommEletroFamiliaUSBXpress.h"

// USBXpress link of the wireless module's USB radio receiver (product "0008",
// 460800 baud); the receiver is powered through its latch.
class TCommEletroSkyvaneExpress : public TCommEletroFamiliaUSBXpress {
 public:
  explicit TCommEletroSkyvaneExpress(ReinicioUSB reinicio = ReinicioPorSysfs);
  ~TCommEletroSkyvaneExpress() override;

  static constexpr const char* Produto = "0008";
  static constexpr std::uint8_t LatchLigado = 0x08;  // receiver power
  static constexpr std::uint8_t LatchPronto = 0x04;  // receiver ready

  int EscreveLatch(std::uint8_t mascara, std::uint8_t valor);
  int LeLatch(std::uint8_t& latch);

 protected:
  bool ConfiguraAposAbrir() override;
  bool PulsoReconexao() override;
};
