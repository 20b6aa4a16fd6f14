#pragma once

#include "TCortex.h"

enum class TIntervaloMLZII { _10seg, _20seg, _30seg, _40seg, _50seg, _60seg };

// The MetaLyzer II: data frames become breath values at BTPS and STPD, reported one by
// one (_10seg) or as the mean of every n + 1 frames; ambient fractions go to
// OnCalDataReady during the ambient-air check.
class TMetalyzerII : public TCortex {
 public:
  TMetalyzerII();

  TIntervaloMLZII Intervalo = TIntervaloMLZII::_20seg;
  float Temperatura() const { return temperatura_; }
  float PressaoBarometrica() const { return pressao_; }

 protected:
  void TrataPacote(const std::uint8_t* quadro, int comprimento, std::uint16_t checksum) override;

 private:
  void Acumula(float valores[7]);

  float temperatura_ = 0;
  float pressao_ = 0;
  float somas_[7] = {};
  int contagemSomas_ = 0;
  bool pula_ = true;
};
