/*
 * Slides a ten-place window over the O2 and CO2 fractions and judges the newest six by mean and
 * spread. The tenth to the fifteenth pair can each pass the run; if the fifteenth does not, the
 * run fails. After a verdict, pairs are still stored but give no other until Reinicia.
 */
#include "VerificacaoArAmbiente.h"

#include <cmath>

void VerificacaoArAmbiente::Reinicia() {
  o2_.fill(0);
  co2_.fill(0);
  contagem_ = 0;
  decidido_ = false;
}

namespace {
// Truncates after rounding to 4 decimals, so that the fractions' float noise does not put a
// nominal value on the neighbouring point.
int PontoTrendArAmbiente(double valor) { return static_cast<int>(std::trunc(std::round(valor * 1e4) / 1e4)); }
}  // namespace

int VerificacaoArAmbiente::PontoO2(float fo2) {
  // The point is not clamped: 20.98 % gives 75, and 20.73 % gives -50.
  return PontoTrendArAmbiente((fo2 - 20.93) * 50.0 / 0.1 + 50.0);
}

int VerificacaoArAmbiente::PontoCO2(float fco2) {
  return PontoTrendArAmbiente((fco2 - 0.03) * 50.0 / 0.05 + 50.0);
}

void VerificacaoArAmbiente::MediaDesvio(const std::array<float, 10>& h, int guardados, double& media,
                                        double& desvio) {
  double soma = 0, quadrados = 0;
  // Needs at least 6 stored values; with 10 it reads indexes 4 to 9.
  for (int i = guardados - 6; i < guardados; ++i) {
    const double x = h[static_cast<std::size_t>(i)];
    soma += x;
    quadrados += x * x;
  }
  media = soma / 6.0;
  // The factor 0.2 is 1 / (6 - 1). With equal values rounding can leave a tiny negative
  // difference, which fabs keeps out of the square root.
  desvio = std::sqrt(std::fabs(quadrados - 6.0 * media * media) * 0.2);
}

VerificacaoArAmbiente::Veredito VerificacaoArAmbiente::Adiciona(float fo2, float fco2) {
  if (contagem_ < 10) {
    o2_[static_cast<std::size_t>(contagem_)] = fo2;
    co2_[static_cast<std::size_t>(contagem_)] = fco2;
  } else {
    for (std::size_t i = 0; i + 1 < o2_.size(); ++i) {
      o2_[i] = o2_[i + 1];
      co2_[i] = co2_[i + 1];
    }
    o2_[9] = fo2;
    co2_[9] = fco2;
  }
  ++contagem_;
  ultimoO2_ = fo2;
  ultimoCO2_ = fco2;
  if (contagem_ < 10 || decidido_) return Nenhum;
  double mO2, sO2, mCO2, sCO2;
  MediaDesvio(o2_, 10, mO2, sO2);
  MediaDesvio(co2_, 10, mCO2, sCO2);
  const bool passou =
      std::fabs(mO2 - 20.93) < 0.5 && std::fabs(mCO2 - 0.03) < 0.05 && sO2 < 0.01 && sCO2 < 0.005;
  if (passou) {
    decidido_ = true;
    return Aprovado;
  }
  if (contagem_ == 15) {
    decidido_ = true;
    return Reprovado;
  }
  return Nenhum;
}
