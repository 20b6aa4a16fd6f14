#include "TCommEletroSkyvaneExpress.h"

#include <chrono>
#include <thread>

#include "UsbXpress.h"

// Plain reads wait as long as the serial link of the same module does.
TCommEletroSkyvaneExpress::TCommEletroSkyvaneExpress(ReinicioUSB reinicio)
    : TCommEletroFamiliaUSBXpress(Produto, std::move(reinicio), 300) {}

TCommEletroSkyvaneExpress::~TCommEletroSkyvaneExpress() { Fecha(); }

int TCommEletroSkyvaneExpress::EscreveLatch(std::uint8_t mascara, std::uint8_t valor) {
  return SI_WriteLatch(handle_, mascara, valor);
}

int TCommEletroSkyvaneExpress::LeLatch(std::uint8_t& latch) { return SI_ReadLatch(handle_, &latch); }

// The receiver is in use even when a line call fails.
bool TCommEletroSkyvaneExpress::ConfiguraAposAbrir() {
  SI_SetFlowControl(handle_, 0, 1, 1, 0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SI_SetFlowControl(handle_, 0, 1, 0, 0, 0, false);
  SI_SetBaudRate(handle_, 460800);
  SI_SetLineControl(handle_, 0x0800);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}

bool TCommEletroSkyvaneExpress::PulsoReconexao() {
  if (SI_SetFlowControl(handle_, 0, 0, 1, 0, 0, false) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (SI_SetFlowControl(handle_, 0, 0, 0, 0, 0, false) != SI_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}
