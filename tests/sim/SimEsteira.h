#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"

// Base of the simulated treadmills: owns the master side of a pseudo-terminal whose
// slave the driver opens as its serial port, reads what the driver writes on its own
// thread and records the speed (km/h) and grade (%) the belt would run at.
class SimEsteira {
 public:
  struct Estado {
    float Velocidade;
    float Inclinacao;
  };

  SimEsteira();
  virtual ~SimEsteira();
  SimEsteira(const SimEsteira&) = delete;
  SimEsteira& operator=(const SimEsteira&) = delete;

  QString Dispositivo() const { return terminal_.CaminhoEscravo(); }
  // Links "COMn" in the port folder to this terminal.
  bool LigaPorta(int numero) { return terminal_.LigaComoPorta(numero); }

  // Deaf and mute, as with the cable out: input is dropped, nothing is answered.
  void Silencia(bool silencioso) { silencioso_ = silencioso; }
  // Hears and obeys but answers nothing.
  void Emudece(bool mudo) { mudo_ = mudo; }
  // Bytes the treadmill sends on its own, unasked.
  void Envia(const QByteArray& bytes) { terminal_.Escreve(bytes); }
  // Closes the terminal: the driver's port fails from then on.
  void Desconecta();

  float Velocidade() const;
  float Inclinacao() const;
  std::vector<Estado> Historico() const;  // every change of the belt, in order
  QByteArray Recebidos() const;           // every byte received while listening
  void Limpa();                           // forgets the bytes and the history

 protected:
  // Called on the simulator's thread, lock held, for each byte received while listening.
  virtual void Recebe(std::uint8_t byte) = 0;
  void Inicia();  // derived constructors call it last
  void Para();    // derived destructors call it first
  void Responde(const QByteArray& bytes);
  void AjustaCorreia(float velocidade, float inclinacao);
  void AjustaVelocidade(float velocidade) { AjustaCorreia(velocidade, inclinacao_); }
  void AjustaInclinacao(float inclinacao) { AjustaCorreia(velocidade_, inclinacao); }

  mutable std::mutex mutex_;

 private:
  void Laco();

  PseudoTerminal terminal_;
  std::atomic<bool> silencioso_{false};
  std::atomic<bool> mudo_{false};
  std::atomic<bool> parar_{false};
  std::thread leitor_;
  float velocidade_ = 0;
  float inclinacao_ = 0;
  std::vector<Estado> historico_;
  QByteArray recebidos_;
};
