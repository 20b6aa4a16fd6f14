#include "SimEsteiraTrackmaster.h"

SimEsteiraTrackmaster::SimEsteiraTrackmaster() { Inicia(); }

SimEsteiraTrackmaster::~SimEsteiraTrackmaster() { Para(); }

void SimEsteiraTrackmaster::IgnoraPartida(bool ignora) {
  std::lock_guard trava(mutex_);
  ignoraPartida_ = ignora;
}

bool SimEsteiraTrackmaster::Correndo() const {
  std::lock_guard trava(mutex_);
  return correndo_;
}

int SimEsteiraTrackmaster::Partidas() const {
  std::lock_guard trava(mutex_);
  return partidas_;
}

int SimEsteiraTrackmaster::Paradas() const {
  std::lock_guard trava(mutex_);
  return paradas_;
}

void SimEsteiraTrackmaster::Recebe(std::uint8_t byte) {
  if (quadro_.isEmpty()) {
    switch (byte) {
      case 0xC0:
        Responde(correndo_ ? "3" : "1");
        break;
      case 0xA1:
        if (ignoraPartida_) break;
        correndo_ = true;
        ++partidas_;
        AjustaVelocidade(velocidadeAjustada_);
        Responde("\xB1");
        break;
      case 0xA2:
        correndo_ = false;
        ++paradas_;
        AjustaVelocidade(0);
        Responde("\xB2");
        break;
      case 0xAA:
        correndo_ = false;
        velocidadeAjustada_ = 0;
        AjustaCorreia(0, 0);
        break;
      case 0xA3:
      case 0xA4:
        quadro_.append(static_cast<char>(byte));
        break;
      default:
        break;  // echoes of the answers
    }
    return;
  }
  quadro_.append(static_cast<char>(byte));
  if (quadro_.size() < 5) return;
  const bool velocidade = static_cast<std::uint8_t>(quadro_[0]) == 0xA3;
  const float valor = quadro_.mid(1).toInt() / 10.0f;
  quadro_.clear();
  if (velocidade) {
    velocidadeAjustada_ = valor;
    if (correndo_) AjustaVelocidade(valor);
  } else {
    AjustaInclinacao(valor);
  }
}
