#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

// A device on the simulated USBXpress bus: the data socket
// "3f2a_<product>_<serial>.sock" and its latch control channel beside it
// ("<same name>.latch": request 'R', or 'W' mask value; one byte answers).
// Used from one simulator thread.
class DispositivoUsbXpressSim {
 public:
  DispositivoUsbXpressSim(const QString& produto, const QString& serie);
  ~DispositivoUsbXpressSim();
  DispositivoUsbXpressSim(const DispositivoUsbXpressSim&) = delete;
  DispositivoUsbXpressSim& operator=(const DispositivoUsbXpressSim&) = delete;

  // Takes new connections; true when a new data connection replaced the old one.
  bool Aceita();
  bool Conectado() const { return cliente_ >= 0; }
  // What the program wrote (non-blocking; 0 when nothing); a closed connection is dropped.
  int Recebe(char* buffer, int n);
  // Writes all bytes, waiting for room; false when the connection went or parar() held.
  bool Envia(const char* dados, std::size_t n, const std::function<bool()>& parar);
  // Serves the waiting latch requests: le gives the latch byte, escreve takes mask and value.
  void AtendeLatch(const std::function<std::uint8_t()>& le,
                   const std::function<void(std::uint8_t mascara, std::uint8_t valor)>& escreve);
  QString Caminho() const { return caminho_; }

 private:
  void Fecha();

  QString caminho_;
  int servidor_ = -1, servidorLatch_ = -1, cliente_ = -1, clienteLatch_ = -1;
};
