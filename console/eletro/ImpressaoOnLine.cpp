/*
 * Decides, as records complete, whether on-line printing has enough to print and which section
 * that is. RegistroConcluido advances the waiting state; Pendente only reads it, so leftovers stay
 * until Limpa or NovoExame.
 */
#include "ImpressaoOnLine.h"

SecaoOnLine TImpressaoOnLine::RegistroConcluido(bool umaDerivacao, bool longo) {
  if (umaDerivacao) {
    if (++ContadorUmaDerivacao < RegistrosPorLote) return SecaoOnLine::Nenhuma;
    ContadorUmaDerivacao = 0;
    return SecaoOnLine::LoteUmaDerivacao;
  }
  // Tested before longo, so a long record that follows a waiting short one also prints as a pair.
  if (RegistroCurtoPendente) {
    RegistroCurtoPendente = false;
    return SecaoOnLine::Par;
  }
  if (longo) return SecaoOnLine::Atual;
  RegistroCurtoPendente = true;
  return SecaoOnLine::Nenhuma;
}

SecaoOnLine TImpressaoOnLine::Pendente(bool umaDerivacao) const {
  if (umaDerivacao) return ContadorUmaDerivacao > 0 ? SecaoOnLine::LoteUmaDerivacao : SecaoOnLine::Nenhuma;
  return RegistroCurtoPendente ? SecaoOnLine::Atual : SecaoOnLine::Nenhuma;
}

void TImpressaoOnLine::Limpa() {
  RegistroCurtoPendente = false;
  ContadorUmaDerivacao = 0;
}

void TImpressaoOnLine::NovoExame() {
  Limpa();
  falhaAvisada_ = false;
  impressoraAvisada_.clear();
}

bool TImpressaoOnLine::AvisaFalha(const QString& impressora) {
  // Only the last printer is remembered: failures on A, B and A again are said three times.
  if (falhaAvisada_ && impressora == impressoraAvisada_) return false;
  falhaAvisada_ = true;
  impressoraAvisada_ = impressora;
  return true;
}
