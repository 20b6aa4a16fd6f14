#include "SimEsteira.h"

#include <stdexcept>

SimEsteira::SimEsteira() {
  if (!terminal_.Valido()) throw std::runtime_error("pseudo-terminal unavailable");
}

SimEsteira::~SimEsteira() { Para(); }

void SimEsteira::Inicia() {
  leitor_ = std::thread([this] { Laco(); });
}

void SimEsteira::Para() {
  parar_ = true;
  if (leitor_.joinable()) leitor_.join();
}

void SimEsteira::Desconecta() {
  Para();
  terminal_.Desliga();
}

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

QByteArray SimEsteira::Recebidos() const {
  std::lock_guard trava(mutex_);
  return recebidos_;
}

void SimEsteira::Limpa() {
  std::lock_guard trava(mutex_);
  recebidos_.clear();
  historico_.clear();
}

void SimEsteira::Responde(const QByteArray& bytes) {
  if (!mudo_) terminal_.Escreve(bytes);
}

void SimEsteira::AjustaCorreia(float velocidade, float inclinacao) {
  if (velocidade == velocidade_ && inclinacao == inclinacao_) return;
  velocidade_ = velocidade;
  inclinacao_ = inclinacao;
  historico_.push_back({velocidade, inclinacao});
}

void SimEsteira::Laco() {
  while (!parar_) {
    const QByteArray dados = terminal_.Le(256, 20);
    if (dados.isEmpty() || silencioso_) continue;
    std::lock_guard trava(mutex_);
    recebidos_.append(dados);
    for (char c : dados) Recebe(static_cast<std::uint8_t>(c));
  }
}
