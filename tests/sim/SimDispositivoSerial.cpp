#include "SimDispositivoSerial.h"

#include <stdexcept>

SimDispositivoSerial::SimDispositivoSerial() {
  if (!terminal_.Valido()) throw std::runtime_error("pseudo-terminal unavailable");
}

SimDispositivoSerial::~SimDispositivoSerial() { Para(); }

void SimDispositivoSerial::Inicia() {
  leitor_ = std::thread([this] { Laco(); });
}

void SimDispositivoSerial::Para() {
  parar_ = true;
  if (leitor_.joinable()) leitor_.join();
}

void SimDispositivoSerial::Desconecta() {
  Para();
  terminal_.Desliga();
}

void SimDispositivoSerial::Responde(const QByteArray& bytes) {
  if (!mudo_) terminal_.Escreve(bytes);
}

QByteArray SimDispositivoSerial::Recebidos() const {
  std::lock_guard trava(mutex_);
  return recebidos_;
}

void SimDispositivoSerial::Limpa() {
  std::lock_guard trava(mutex_);
  recebidos_.clear();
}

void SimDispositivoSerial::Laco() {
  while (!parar_) {
    const QByteArray dados = terminal_.Le(256, 20);
    if (dados.isEmpty() || silencioso_) continue;
    std::lock_guard trava(mutex_);
    recebidos_.append(dados);
    for (char c : dados) Recebe(static_cast<std::uint8_t>(c));
  }
}
