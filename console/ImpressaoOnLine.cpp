/*
 * Tells, as each record completes, which section to print now, from state kept between calls until
 * Limpa.
 */
#include "ImpressaoOnLine.h"

SecaoOnLine TImpressaoOnLine::RegistroConcluido(bool umaDerivacao, bool longo) {
  if (umaDerivacao) {
    if (++ContadorUmaDerivacao < 5) return SecaoOnLine::Nenhuma;
    ContadorUmaDerivacao = 0;
    return SecaoOnLine::LoteUmaDerivacao;
  }
  // Tested before longo, so a waiting short record also pairs with a long one.
  if (RegistroCurtoPendente) {
    RegistroCurtoPendente = false;
    return SecaoOnLine::Par;
  }
  if (longo) return SecaoOnLine::Atual;
  RegistroCurtoPendente = true;
  return SecaoOnLine::Nenhuma;
}

void TImpressaoOnLine::Limpa() {
  RegistroCurtoPendente = false;
  ContadorUmaDerivacao = 0;
}
