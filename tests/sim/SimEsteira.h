#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "SimDispositivoSerial.h"

// Base of the simulated treadmills: records the speed (km/h) and grade (%) the belt would
// run at.
class SimEsteira : public SimDispositivoSerial {
 public:
  struct Estado {
    float Velocidade;
    float Inclinacao;
  };

  float Velocidade() const;
  float Inclinacao() const;
  std::vector<Estado> Historico() const;  // every change of the belt, in order
  void Limpa() override;                  // forgets the bytes and the history

 protected:
  void AjustaCorreia(float velocidade, float inclinacao);
  void AjustaVelocidade(float velocidade) { AjustaCorreia(velocidade, inclinacao_); }
  void AjustaInclinacao(float inclinacao) { AjustaCorreia(velocidade_, inclinacao); }

 private:
  float velocidade_ = 0;
  float inclinacao_ = 0;
  std::vector<Estado> historico_;
};
