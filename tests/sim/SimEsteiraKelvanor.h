#pragma once

#include "SimEsteira.h"

// Kelvanor treadmills. Model 7: STX, 'T'/'R'/'Q' and one code byte, answered with
// one status byte. Model 9 (Kelvanor 300): STX, letter and a big-endian value in
// tenths, answered with five bytes: letter, 0x06, status, and for 'T' the hours of
// use divided by 2; status bit 0x10 tells a low silicone reservoir.
class SimEsteiraKelvanor : public SimEsteira {
 public:
  explicit SimEsteiraKelvanor(int modelo);
  ~SimEsteiraKelvanor() override;

  void Recusa(bool recusa);            // answer with status 0x15
  void ReservatorioBaixo(bool baixo);  // status bit 0x10 in the 'T' answer
  void Horas(int horas);               // hours of use reported by 'T'
  void RespostaEmPartes(bool partes);  // answers go out in chunks of 2 and 3 bytes
  int Contagem(char letra) const;      // frames received with this letter
  int Paradas() const { return Contagem('T'); }

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  void Executa(char letra, int valor);

  int modelo_;
  QByteArray quadro_;
  bool recusa_ = false;
  bool reservatorioBaixo_ = false;
  int horas_ = 0;
  bool partes_ = false;
  int contagem_[128] = {};
};
