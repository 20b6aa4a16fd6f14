#pragma once

#include <functional>

#include "TCommEletro.h"

// USBXpress link of the first USB module (vendor "3f2a", product "0004", 230400 baud).
class TCommEletroUSBExpress : public TCommEletro {
 public:
  // Restarts the USB device of the given ids; true when it was restarted.
  using ReinicioUSB = std::function<bool(const QString& vendedor, const QString& produto)>;

  explicit TCommEletroUSBExpress(ReinicioUSB reinicio = ReinicioPorSysfs);
  ~TCommEletroUSBExpress() override;

  int Abre() override;
  void Fecha() override;
  int Descarrega(bool transmissao, bool recepcao) override;
  int Purga() override { return 0; }
  int Le(void* buffer, unsigned n, unsigned& lidos) override;
  int Escreve(const void* buffer, unsigned n, unsigned& escritos) override;
  int EscreveByte(std::uint8_t byte) override;
  int Reconecta() override;
  int BytesDisponiveis(unsigned& n, unsigned& status) override;

  static bool ReinicioPorSysfs(const QString& vendedor, const QString& produto);

  static constexpr const char* Vendedor = "3f2a";
  static constexpr const char* Produto = "0004";

 private:
  int ConfiguraLinha();

  ReinicioUSB reinicio_;
};
