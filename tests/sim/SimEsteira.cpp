#include "SimEsteira.h"

float SimEsteira::Velocidade() const {
  std::lock_guard trava(mutex_);
  return velocidade_;
}

float SimEsteira::Inclinacao() const {
  std::lock_guard trava(mutex_);
  return inclinacao_;
}

std::vector<SimEsteira::Estado> SimEsteira::Historico() const {
  std::lock_guard trava(mutex_);
  return historico_;
}

void SimEsteira::Limpa() {
  SimDispositivoSerial::Limpa();
  std::lock_guard trava(mutex_);
  historico_.clear();
}

void SimEsteira::AjustaCorreia(float velocidade, float inclinacao) {
  if (velocidade == velocidade_ && inclinacao == inclinacao_) return;
  velocidade_ = velocidade;
  inclinacao_ = inclinacao;
  historico_.push_back({velocidade, inclinacao});
}
