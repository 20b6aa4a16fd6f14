#pragma once

#include "SimEsteira.h"

// Trackmaster (model 6): 0xC0 asks the state ('1' ready, '3' running), 0xA1 starts
// the belt (0xB1), 0xA2 stops it (0xB2), 0xA3/0xA4 '0' and three digits set speed
// in km/h and grade in %, 0xAA resets. The driver echoes every answer, so the
// simulator sees its own answers come back and ignores them.
class SimEsteiraTrackmaster : public SimEsteira {
 public:
  SimEsteiraTrackmaster();
  ~SimEsteiraTrackmaster() override;

  void IgnoraPartida(bool ignora);  // 0xA1 neither starts the belt nor is answered
  bool Correndo() const;
  int Partidas() const;
  int Paradas() const;

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  QByteArray quadro_;
  bool correndo_ = false;
  bool ignoraPartida_ = false;
  float velocidadeAjustada_ = 0;
  int partidas_ = 0;
  int paradas_ = 0;
};
