#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "PseudoTerminal.h"

// Base of the simulated serial instruments (gas analyzers, oximeters): the master side of
// a pseudo-terminal linked as COMn, read on the simulator's own thread.
class SimDispositivoSerial {
 public:
  SimDispositivoSerial();
  virtual ~SimDispositivoSerial();
  SimDispositivoSerial(const SimDispositivoSerial&) = delete;
  SimDispositivoSerial& operator=(const SimDispositivoSerial&) = delete;

  bool LigaPorta(int numero) { return terminal_.LigaComoPorta(numero); }
  termios Termios() const { return terminal_.TermiosEscravo(); }
  // Deaf and mute: input dropped, nothing answered.
  void Silencia(bool silencioso) { silencioso_ = silencioso; }
  // Bytes sent unasked.
  void Envia(const QByteArray& bytes);
  QByteArray Recebidos() const;  // every byte heard
  void Limpa();

 protected:
  // On the simulator's thread, lock held, for each byte heard.
  virtual void Recebe(std::uint8_t byte) = 0;
  void Inicia();  // derived constructors call it last
  void Para();    // derived destructors call it first
  void Responde(const QByteArray& bytes);

  mutable std::mutex mutex_;

 private:
  void Laco();

  PseudoTerminal terminal_;
  std::atomic<bool> silencioso_{false};
  std::atomic<bool> parar_{false};
  std::thread leitor_;
  QByteArray recebidos_;
};
