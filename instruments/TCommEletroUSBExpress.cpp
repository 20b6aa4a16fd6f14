#include "TCommEletroUSBExpress.h"

#include <chrono>
#include <thread>

#include "CSetupDIMgr.h"
#include "UsbXpress.h"

namespace {
void Espera(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

QString Texto(unsigned indice, unsigned opcao) {
  char buffer[SI_MAX_DEVICE_STRLEN] = {};
  return SI_GetProductString(indice, buffer, opcao) == SI_SUCCESS ? QString::fromLatin1(buffer) : QString();
}
}  // namespace

TCommEletroUSBExpress::TCommEletroUSBExpress(ReinicioUSB reinicio) : reinicio_(std::move(reinicio)) {}

TCommEletroUSBExpress::~TCommEletroUSBExpress() { Fecha(); }

bool TCommEletroUSBExpress::ReinicioPorSysfs(const QString& vendedor, const QString& produto) {
  CSetupDIMgr gerente("USB", true);
  return gerente.LocalizaDispositivo(vendedor, produto) && gerente.ReiniciaDispositivo();
}

int TCommEletroUSBExpress::ConfiguraLinha() {
  if (SI_SetFlowControl(handle_, 0, 0, 1, 0, 0, false) != SI_SUCCESS) return 3;
  Espera(50);
  if (SI_SetFlowControl(handle_, 0, 0, 0, 0, 0, false) != SI_SUCCESS) return 3;
  if (SI_SetBaudRate(handle_, 230400) != SI_SUCCESS) return 3;
  if (SI_SetLineControl(handle_, 0x0800) != SI_SUCCESS) return 3;
  Espera(50);
  return 0;
}

int TCommEletroUSBExpress::Abre() {
  handle_ = -1;
  SI_SetTimeouts(50, 1000);
  unsigned n = 0;
  if (SI_GetNumDevices(&n) != SI_SUCCESS) return 2;
  for (unsigned i = 0; i < n; ++i) {
    if (Texto(i, SI_RETURN_VID) != Vendedor || Texto(i, SI_RETURN_PID) != Produto) continue;
    serie_ = Texto(i, SI_RETURN_SERIAL_NUMBER);
    SI_HANDLE h = -1;
    if (SI_Open(i, &h) != SI_SUCCESS) continue;
    handle_ = h;
    return ConfiguraLinha();
  }
  return 2;
}

void TCommEletroUSBExpress::Fecha() {
  if (handle_ < 0) return;
  SI_FlushBuffers(handle_, 1, 1);
  SI_Close(handle_);
  handle_ = -1;
}

int TCommEletroUSBExpress::Descarrega(bool transmissao, bool recepcao) {
  return SI_FlushBuffers(handle_, transmissao ? 1 : 0, recepcao ? 1 : 0);
}

int TCommEletroUSBExpress::Le(void* buffer, unsigned n, unsigned& lidos) {
  const SI_STATUS s = SI_Read(handle_, buffer, n, &lidos);
  return s == SI_READ_TIMED_OUT ? 0 : s;
}

int TCommEletroUSBExpress::Escreve(const void* buffer, unsigned n, unsigned& escritos) {
  return SI_Write(handle_, buffer, n, &escritos);
}

int TCommEletroUSBExpress::EscreveByte(std::uint8_t byte) {
  unsigned escritos = 0;
  return SI_Write(handle_, &byte, 1, &escritos);
}

int TCommEletroUSBExpress::BytesDisponiveis(unsigned& n, unsigned& status) {
  n = 0;
  return SI_CheckRXQueue(handle_, &n, &status);
}

int TCommEletroUSBExpress::Reconecta() {
  const bool pulso = SI_SetFlowControl(handle_, 0, 0, 1, 0, 0, false) == SI_SUCCESS &&
                     (Espera(20), SI_SetFlowControl(handle_, 0, 0, 0, 0, 0, false) == SI_SUCCESS);
  if (pulso) {
    Espera(200);
    return 0;
  }
  Fecha();
  if (Abre() == 0) return 0;
  Fecha();
  if (!reinicio_ || !reinicio_(Vendedor, Produto)) return 2;
  return Abre() == 0 ? 0 : 2;
}
