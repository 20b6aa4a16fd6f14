#include "SimEsteiraEG700X.h"

SimEsteiraEG700X::SimEsteiraEG700X() { Inicia(); }

SimEsteiraEG700X::~SimEsteiraEG700X() { Para(); }

int SimEsteiraEG700X::Comandos() const {
  std::lock_guard trava(mutex_);
  return comandos_;
}

void SimEsteiraEG700X::Recebe(std::uint8_t byte) {
  if (texto_.isEmpty()) {
    if (byte == 0xA3 || byte == 0xA4) {
      texto_.append(static_cast<char>(byte));
    } else if (byte == 0xA1) {
      AjustaCorreia(0, 0);
    }
    return;
  }
  if (byte < '0' || byte > '9') {
    texto_.clear();
    return;
  }
  texto_.append(static_cast<char>(byte));
  if (texto_.size() < 5) return;
  const auto comando = static_cast<std::uint8_t>(texto_[0]);
  const int valor = texto_.mid(1).toInt();
  texto_.clear();
  ++comandos_;
  if (comando == 0xA3)
    AjustaVelocidade(valor / 10.0f * 1.609344f);
  else
    AjustaInclinacao(valor / 10.0f);
  Responde(QByteArray(1, static_cast<char>(comando + 0x10)));
}
