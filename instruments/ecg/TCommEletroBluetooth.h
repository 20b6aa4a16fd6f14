#pragma once

#include "TCommEletro.h"

// Serial link of the Bluetooth module (a paired RFCOMM device reached as a port
// "COMn" of the port table): raw 460800 8N1, DTR and RTS on, opened exclusively.
class TCommEletroBluetooth : public TCommEletro {
 public:
  // nome: "\\.\COM12", "COM12" or a device path.
  explicit TCommEletroBluetooth(QString nome);
  ~TCommEletroBluetooth() override;

  int Abre() override;
  void Fecha() override;
  int Descarrega(bool transmissao, bool recepcao) override;
  int Purga() override;
  // What waits, or up to 300 ms for a first byte.
  int Le(void* buffer, unsigned n, unsigned& lidos) override;
  int Escreve(const void* buffer, unsigned n, unsigned& escritos) override;
  int EscreveByte(std::uint8_t byte) override;
  int Reconecta() override { return 0; }
  int BytesDisponiveis(unsigned& n, unsigned& status) override;

  // Device of a port name: "\\.\COMn" and "COMn" through the port table, anything else as it is.
  static QString Dispositivo(const QString& nome);

  static constexpr int PrazoMs = 300;

 private:
  QString nome_;
};
