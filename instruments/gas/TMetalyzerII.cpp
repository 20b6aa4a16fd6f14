/*
 * Checks the checksum of an incoming frame, then lets its first byte choose the handling: breath
 * frames are decoded and averaged, ambient frames supply fractions, temperature and pressure, and
 * the rest update status flags. Measurements are used only while the matching state bit is set. A
 * 0x80 frame restarts the averaging by zeroing the count and having the next breath frame dropped.
 */
#include "TMetalyzerII.h"

#include "ProtocoloCortex.h"

TMetalyzerII::TMetalyzerII() { codigoEsperado_ = 10; }

void TMetalyzerII::TrataPacote(const std::uint8_t* q, int comprimento, std::uint16_t checksum) {
  using namespace ProtocoloCortex;
  if (ChecksumW14(q, static_cast<std::size_t>(comprimento)) != checksum) return;
  switch (q[0]) {
    case 0x97:
      if (TemBit(BitArAmbiente) && OnCalDataReady) {
        // The raw value counts hundredths of a percent: 2093 becomes 20.93 %.
        float fo2 = static_cast<float>(S14(q[6], q[7]) * 0.01);
        float fco2 = static_cast<float>(S14(q[8], q[9]) * 0.01);
        OnCalDataReady(this, fo2, fco2);
      }
      break;
    case 0x94:
      if (TemBit(BitMedindo) && OnDataReady) {
        if (pula_) {
          pula_ = false;
          break;
        }
        const ValoresRespiracao v = DecodificaQuadroDados(q);
        temperatura_ = v.Temperatura;
        pressao_ = v.PressaoBarometrica;
        float valores[7] = {v.VEBTPS, v.VESTPD, v.VO2STPD, v.VCO2STPD, v.FeO2, v.FeCO2, v.FreqResp};
        Acumula(valores);
      }
      break;
    case 0x9A:
      if (TemBit(BitArAmbiente)) {
        temperatura_ = static_cast<float>(S14(q[16], q[17]) * 0.1);
        // Converts hPa to mmHg: 1013 becomes about 759.8.
        pressao_ = static_cast<float>(W14(q[18], q[19]) * 0.7500617);
      }
      break;
    case 0x80:
      contagemSomas_ = 0;
      pula_ = true;
      visto80_ = true;
      break;
    case 0x8B:
      vistoAck_ = true;
      break;
    case 0x81:
      vistoIdentificacao_ = true;
      codigoDispositivo_ = q[4];
      if (codigoDispositivo_ == codigoEsperado_)
        estado_ |= BitIdentificado;
      else
        estado_ &= ~BitIdentificado;
      break;
    case 0x9B:
      vistoStatus_ = true;
      palavraEstado_ = W14(q[4], q[5]);
      palavraFalha_ = W14(q[6], q[7]);
      if (palavraEstado_ == 7)
        estado_ |= BitAutoTeste;
      else
        estado_ &= ~BitAutoTeste;
      if (palavraFalha_ & 0x2000)
        estado_ |= BitFalhaFluxo;
      else
        estado_ &= ~BitFalhaFluxo;
      break;
    default:
      break;
  }
}

void TMetalyzerII::Acumula(float valores[7]) {
  // The enum's position is the frame count less one: _20seg is 1, so two frames make a mean.
  const int n = static_cast<int>(Intervalo);
  if (n == 0) {
    OnDataReady(this, valores[0], valores[1], valores[2], valores[3], valores[4], valores[5], valores[6]);
    return;
  }
  // The sums are cleared at the first frame of a mean, so zeroing the count is enough to discard a
  // partial one.
  if (contagemSomas_ == 0)
    for (float& soma : somas_) soma = 0;
  ++contagemSomas_;
  for (int i = 0; i < 7; ++i) somas_[i] += valores[i];
  if (contagemSomas_ < n + 1) return;
  float medias[7];
  for (int i = 0; i < 7; ++i) medias[i] = somas_[i] / static_cast<float>(contagemSomas_);
  contagemSomas_ = 0;
  OnDataReady(this, medias[0], medias[1], medias[2], medias[3], medias[4], medias[5], medias[6]);
}
