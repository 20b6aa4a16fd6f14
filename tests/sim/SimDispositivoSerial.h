#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "PseudoTerminal.h"

// Base of the simulated serial devices (treadmills, gas analyzers, oximeters): owns the
// master side of a pseudo-terminal whose slave the driver opens as its serial port, and
// reads what the driver writes on its own thread.
class SimDispositivoSerial {
 public:
  SimDispositivoSerial();
  virtual ~SimDispositivoSerial();
  SimDispositivoSerial(const SimDispositivoSerial&) = delete;
  SimDispositivoSerial& operator=(const SimDispositivoSerial&) = delete;

  QString Dispositivo() const { return terminal_.CaminhoEscravo(); }
  // Links "COMn" in the port folder to this terminal.
  bool LigaPorta(int numero) { return terminal_.LigaComoPorta(numero); }
  // The driver's line settings as the terminal holds them.
  termios Termios() const { return terminal_.TermiosEscravo(); }
  // Deaf and mute, as with the cable out: input is dropped, nothing is answered.
  void Silencia(bool silencioso) { silencioso_ = silencioso; }
  // Hears and obeys but answers nothing.
  void Emudece(bool mudo) { mudo_ = mudo; }
  // Bytes the device sends on its own, unasked.
  void Envia(const QByteArray& bytes) { terminal_.Escreve(bytes); }
  // Closes the terminal: the driver's port fails from then on.
  void Desconecta();
  QByteArray Recebidos() const;  // every byte received while listening
  virtual void Limpa();          // forgets the bytes received

 protected:
  // Called on the simulator's thread, lock held, for each byte received while listening.
  virtual void Recebe(std::uint8_t byte) = 0;
  void Inicia();  // derived constructors call it last
  void Para();    // derived destructors call it first
  void Responde(const QByteArray& bytes);

  mutable std::mutex mutex_;

 private:
  void Laco();

  PseudoTerminal terminal_;
  std::atomic<bool> silencioso_{false};
  std::atomic<bool> mudo_{false};
  std::atomic<bool> parar_{false};
  std::thread leitor_;
  QByteArray recebidos_;
};
