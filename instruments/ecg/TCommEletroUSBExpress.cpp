#include "TCommEletroUSBExpress.h"

#include <chrono>
#include <thread>

#include "UsbXpress.h"

TCommEletroUSBExpress::TCommEletroUSBExpress(ReinicioUSB reinicio)
    : TCommEletroFamiliaUSBXpress(Produto, std::move(reinicio), 50) {}

TCommEletroUSBExpress::~TCommEletroUSBExpress() { Fecha(); }

// The device is in use even when a line call fails.
bool TCommEletroUSBExpress::ConfiguraAposAbrir() {
  SI_SetFlowControl(handle_, 0, 0, 1, 0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SI_SetFlowControl(handle_, 0, 0, 0, 0, 0, false);
  SI_SetBaudRate(handle_, 230400);
  SI_SetLineControl(handle_, 0x0800);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return true;
}

bool TCommEletroUSBExpress::PulsoReconexao() {
  if (SI_SetFlowControl(handle_, 0, 0, 1, 0, 0, false) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (SI_SetFlowControl(handle_, 0, 0, 0, 0, 0, false) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}
