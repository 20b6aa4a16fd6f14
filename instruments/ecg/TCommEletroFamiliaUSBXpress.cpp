#include "TCommEletroFamiliaUSBXpress.h"

#include "CSetupDIMgr.h"
#include "UsbXpress.h"

namespace {
QString TextoDispositivoUSBXpress(unsigned indice, unsigned opcao) {
  char buffer[SI_MAX_DEVICE_STRLEN] = {};
  return SI_GetProductString(indice, buffer, opcao) == SI_SUCCESS ? QString::fromLatin1(buffer) : QString();
}
}  // namespace

TCommEletroFamiliaUSBXpress::TCommEletroFamiliaUSBXpress(const char* produto, ReinicioUSB reinicio,
                                                         int prazoLeitura)
    : produto_(produto), reinicio_(std::move(reinicio)), prazoLeitura_(prazoLeitura) {}

bool TCommEletroFamiliaUSBXpress::ReinicioPorSysfs(const QString& vendedor, const QString& produto) {
  CSetupDIMgr gerente("USB", true);
  return gerente.LocalizaDispositivo(vendedor, produto) && gerente.ReiniciaDispositivo();
}

int TCommEletroFamiliaUSBXpress::Abre() {
  handle_ = -1;
  unsigned n = 0;
  if (const SI_STATUS s = SI_GetNumDevices(&n); s != SI_SUCCESS) return FalhaAbertura(s);
  for (unsigned i = 0; i < n; ++i) {
    if (TextoDispositivoUSBXpress(i, SI_RETURN_VID) != Vendedor ||
        TextoDispositivoUSBXpress(i, SI_RETURN_PID) != produto_)
      continue;
    serie_ = TextoDispositivoUSBXpress(i, SI_RETURN_SERIAL_NUMBER);
    SI_HANDLE h = -1;
    if (SI_Open(i, &h) != SI_SUCCESS) continue;
    handle_ = h;
    if (ConfiguraAposAbrir()) return 0;
    FechaHandle();
  }
  return FalhaAbertura(0);
}

void TCommEletroFamiliaUSBXpress::FechaHandle() {
  if (handle_ < 0) return;
  SI_Close(handle_);
  handle_ = -1;
}

void TCommEletroFamiliaUSBXpress::Fecha() {
  if (handle_ >= 0 && DescarregaAoFechar()) SI_FlushBuffers(handle_, 1, 1);
  FechaHandle();
}

int TCommEletroFamiliaUSBXpress::Descarrega(bool transmissao, bool recepcao) {
  return SI_FlushBuffers(handle_, transmissao ? 1 : 0, recepcao ? 1 : 0);
}

int TCommEletroFamiliaUSBXpress::Le(void* buffer, unsigned n, unsigned& lidos) {
  return LeComPrazo(buffer, n, lidos, prazoLeitura_);
}

int TCommEletroFamiliaUSBXpress::LeComPrazo(void* buffer, unsigned n, unsigned& lidos, int prazoMs) {
  const SI_STATUS s = SI_Read(handle_, buffer, n, &lidos, prazoMs);
  return s == SI_READ_TIMED_OUT ? 0 : s;
}

int TCommEletroFamiliaUSBXpress::Escreve(const void* buffer, unsigned n, unsigned& escritos) {
  return SI_Write(handle_, buffer, n, &escritos);
}

int TCommEletroFamiliaUSBXpress::EscreveByte(std::uint8_t byte) {
  unsigned escritos = 0;
  return SI_Write(handle_, &byte, 1, &escritos);
}

int TCommEletroFamiliaUSBXpress::BytesDisponiveis(unsigned& n, unsigned& status) {
  n = 0;
  return SI_CheckRXQueue(handle_, &n, &status);
}

int TCommEletroFamiliaUSBXpress::Reconecta() {
  if (PulsoReconexao()) return 0;
  Fecha();
  if (Abre() == 0) return 0;
  Fecha();
  if (!reinicio_ || !reinicio_(Vendedor, produto_)) return 2;
  return Abre() == 0 ? 0 : 2;
}
