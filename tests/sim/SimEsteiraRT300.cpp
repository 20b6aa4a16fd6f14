#include "SimEsteiraRT300.h"

#include <chrono>
#include <thread>

namespace {
char Xor(const QByteArray& bytes) {
  char x = 0;
  for (char c : bytes) x = static_cast<char>(x ^ c);
  return x;
}
}  // namespace

SimEsteiraRT300::SimEsteiraRT300() { Inicia(); }

SimEsteiraRT300::~SimEsteiraRT300() { Para(); }

void SimEsteiraRT300::Recusa(bool recusa) {
  std::lock_guard trava(mutex_);
  recusa_ = recusa;
}

void SimEsteiraRT300::AtrasoResposta(int ms) {
  std::lock_guard trava(mutex_);
  atraso_ = ms;
}

int SimEsteiraRT300::Quadros(std::uint8_t comando) const {
  std::lock_guard trava(mutex_);
  return contagem_[comando];
}

void SimEsteiraRT300::Recebe(std::uint8_t byte) {
  if (quadro_.isEmpty() && byte != '3') return;
  quadro_.append(static_cast<char>(byte));
  if (quadro_.size() < 4) return;
  const int total = static_cast<std::uint8_t>(quadro_[3]) + 5;
  if (quadro_.size() < total) return;
  const QByteArray quadro = quadro_;
  quadro_.clear();
  if (Xor(quadro.left(total - 1)) != quadro[total - 1]) return;
  const auto comando = static_cast<std::uint8_t>(quadro[2]);
  ++contagem_[comando];
  QByteArray resposta("3\x01", 2);
  if (recusa_) {
    resposta.append(char(0x15));
    resposta.append(char(1));
    resposta.append(char(0));
  } else {
    if (comando == 0x70 && total == 7) {
      const int codigo = static_cast<std::uint8_t>(quadro[4]);
      AjustaCorreia(codigo == 0 ? 0.0f : 1.5f + (codigo - 1) / 10.0f, static_cast<std::uint8_t>(quadro[5]));
    } else if (comando == 0x80 || comando == 0x10) {
      AjustaCorreia(0, 0);
    }
    resposta.append(char(0x06));
    resposta.append(char(2));
    resposta.append(char(0));
    resposta.append(char(0));
  }
  resposta.append(Xor(resposta));
  if (atraso_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso_));
  Responde(resposta);
}
