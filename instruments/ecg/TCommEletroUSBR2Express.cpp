#include "TCommEletroUSBR2Express.h"

#include <chrono>
#include <thread>

#include "UsbXpress.h"

TCommEletroUSBR2Express::TCommEletroUSBR2Express(ReinicioUSB reinicio, int assentamentoMs)
    : TCommEletroFamiliaUSBXpress(Produto, std::move(reinicio), 100), assentamentoMs_(assentamentoMs) {}

TCommEletroUSBR2Express::~TCommEletroUSBR2Express() { FechaHandle(); }

bool TCommEletroUSBR2Express::ConfiguraAposAbrir() {
  SI_SetFlowControl(handle_, 0, 1, 1, 0, 0, false);
  SI_SetBaudRate(handle_, 460800);
  SI_SetLineControl(handle_, 0x0800);
  return PulsoLatch();
}

bool TCommEletroUSBR2Express::PulsoLatch() {
  if (SI_WriteLatch(handle_, 1, 1) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (SI_WriteLatch(handle_, 1, 0) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(assentamentoMs_));
  return true;
}
