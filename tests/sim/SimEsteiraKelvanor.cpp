#include "SimEsteiraKelvanor.h"

#include <chrono>
#include <thread>

SimEsteiraKelvanor::SimEsteiraKelvanor(int modelo) : modelo_(modelo) { Inicia(); }

SimEsteiraKelvanor::~SimEsteiraKelvanor() { Para(); }

void SimEsteiraKelvanor::Recusa(bool recusa) {
  std::lock_guard trava(mutex_);
  recusa_ = recusa;
}

void SimEsteiraKelvanor::ReservatorioBaixo(bool baixo) {
  std::lock_guard trava(mutex_);
  reservatorioBaixo_ = baixo;
}

void SimEsteiraKelvanor::Horas(int horas) {
  std::lock_guard trava(mutex_);
  horas_ = horas;
}

void SimEsteiraKelvanor::RespostaEmPartes(bool partes) {
  std::lock_guard trava(mutex_);
  partes_ = partes;
}

int SimEsteiraKelvanor::Contagem(char letra) const {
  std::lock_guard trava(mutex_);
  return contagem_[letra & 0x7F];
}

void SimEsteiraKelvanor::Recebe(std::uint8_t byte) {
  if (quadro_.isEmpty() && byte != 0x02) return;
  quadro_.append(static_cast<char>(byte));
  const int tamanho = modelo_ == 9 ? 4 : 3;
  if (quadro_.size() < tamanho) return;
  const char letra = quadro_[1];
  const int valor = modelo_ == 9
                        ? (static_cast<std::uint8_t>(quadro_[2]) << 8) | static_cast<std::uint8_t>(quadro_[3])
                        : static_cast<std::uint8_t>(quadro_[2]);
  quadro_.clear();
  ++contagem_[letra & 0x7F];
  if (!recusa_) Executa(letra, valor);
  const char status = recusa_ ? char(0x15) : (letra == 'T' && reservatorioBaixo_ ? char(0x10) : char(0));
  if (modelo_ != 9) {
    Responde(QByteArray(1, recusa_ ? char(0x15) : char(0x06)));
    return;
  }
  QByteArray resposta;
  resposta.append(letra);
  resposta.append(char(0x06));
  resposta.append(status);
  const int metade = letra == 'T' ? horas_ / 2 : 0;
  resposta.append(static_cast<char>((metade >> 8) & 0xFF));
  resposta.append(static_cast<char>(metade & 0xFF));
  if (!partes_) {
    Responde(resposta);
    return;
  }
  Responde(resposta.left(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Responde(resposta.mid(2));
}

void SimEsteiraKelvanor::Executa(char letra, int valor) {
  if (letra == 'T') {
    AjustaCorreia(0, 0);
    return;
  }
  if (modelo_ == 9) {
    if (letra == 'Q') AjustaVelocidade(valor / 10.0f);
    if (letra == 'R') AjustaInclinacao(valor / 10.0f);
    return;
  }
  if (letra == 'Q') AjustaVelocidade(valor == 0 ? 0.0f : 1.5f + (valor - 1) / 10.0f);
  if (letra == 'R') {
    float grau = static_cast<float>(valor);
    if (valor >= 26 && valor <= 50) grau = valor - 26 + 0.5f;
    if (valor == 51) grau = 25.5f;
    if (valor == 52) grau = 26.0f;
    AjustaInclinacao(grau);
  }
}
