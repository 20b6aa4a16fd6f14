#pragma once

#include <functional>

#include "TCommEletro.h"

// USBXpress links of the acquisition modules (vendor "3f2a"): finding, opening,
// reading and writing are shared; each module's link sets its line up after
// opening and pulses it on a reconnect in its own way.
class TCommEletroFamiliaUSBXpress : public TCommEletro {
 public:
  // Restarts the USB device of the given ids; true when it was restarted.
  using ReinicioUSB = std::function<bool(const QString& vendedor, const QString& produto)>;

  int Abre() override;
  void Fecha() override;
  int Descarrega(bool transmissao, bool recepcao) override;
  int Purga() override { return 0; }
  int Le(void* buffer, unsigned n, unsigned& lidos) override;
  int LeComPrazo(void* buffer, unsigned n, unsigned& lidos, int prazoMs) override;
  int Escreve(const void* buffer, unsigned n, unsigned& escritos) override;
  int EscreveByte(std::uint8_t byte) override;
  // The module's pulse; when the link is gone: reopen, then restart the device and reopen.
  int Reconecta() override;
  int BytesDisponiveis(unsigned& n, unsigned& status) override;

  static bool ReinicioPorSysfs(const QString& vendedor, const QString& produto);

  static constexpr const char* Vendedor = "3f2a";

 protected:
  // prazoLeitura: how long a plain read waits for its first byte.
  TCommEletroFamiliaUSBXpress(const char* produto, ReinicioUSB reinicio, int prazoLeitura);
  // Closes the handle (derived destructors call it: Fecha is virtual).
  void FechaHandle();
  // Line set-up of a device just opened; false gives the device up and the search goes on.
  virtual bool ConfiguraAposAbrir() = 0;
  // The reconnect pulse; false when a call on the link failed.
  virtual bool PulsoReconexao() = 0;
  // Result of Abre when counting failed (status) or no device matched (status 0).
  virtual int FalhaAbertura(int /*status*/) const { return 2; }
  virtual bool DescarregaAoFechar() const { return true; }

 private:
  const char* produto_;
  ReinicioUSB reinicio_;
  int prazoLeitura_;
};
