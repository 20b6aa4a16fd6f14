#pragma once

#include "SimEsteira.h"

// Kip KR320 (model 10): ASCII frames ';' '2' command C1 C2 ':' 0x00 with a decimal
// checksum (sum of the bytes from '2' on, mod 256, tens and units). 'V' and 'E' carry
// four digits of the speed (km/h) or grade (%) in tenths; "GO" starts and "ST" stops
// the belt. Each valid frame is answered in the same form; the grade answer gives the
// grade the belt takes, in 0.5 % steps.
class SimEsteiraKR320 : public SimEsteira {
 public:
  SimEsteiraKR320();
  ~SimEsteiraKR320() override;

  void AtrasoResposta(int ms);
  void RuidoNaResposta(bool ruido);  // a stray byte in the middle of the next answer
  bool Correndo() const;
  int Paradas() const;

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  void Executa(const QByteArray& corpo);

  QByteArray quadro_;
  bool correndo_ = false;
  float velocidadeAjustada_ = 0;
  int atraso_ = 0;
  bool ruido_ = false;
  int paradas_ = 0;
};
