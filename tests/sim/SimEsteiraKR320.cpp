#include "SimEsteiraKR320.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {
QByteArray Soma(const QByteArray& corpo) {
  int soma = 0;
  for (char c : corpo) soma += static_cast<std::uint8_t>(c);
  soma %= 256;
  return QByteArray::number(soma).rightJustified(3, '0').right(2);
}
}  // namespace

SimEsteiraKR320::SimEsteiraKR320() { Inicia(); }

SimEsteiraKR320::~SimEsteiraKR320() { Para(); }

void SimEsteiraKR320::AtrasoResposta(int ms) {
  std::lock_guard trava(mutex_);
  atraso_ = ms;
}

void SimEsteiraKR320::RuidoNaResposta(bool ruido) {
  std::lock_guard trava(mutex_);
  ruido_ = ruido;
}

bool SimEsteiraKR320::Correndo() const {
  std::lock_guard trava(mutex_);
  return correndo_;
}

int SimEsteiraKR320::Paradas() const {
  std::lock_guard trava(mutex_);
  return paradas_;
}

void SimEsteiraKR320::Recebe(std::uint8_t byte) {
  if (quadro_.isEmpty() && byte != ';') return;
  if (byte == 0x00 && quadro_.endsWith(':')) {
    const QByteArray quadro = quadro_;
    quadro_.clear();
    const QByteArray corpo = quadro.mid(1, quadro.size() - 4);
    if (quadro.size() >= 7 && corpo.startsWith('2') && quadro.mid(quadro.size() - 3, 2) == Soma(corpo))
      Executa(corpo);
    return;
  }
  quadro_.append(static_cast<char>(byte));
  if (quadro_.size() > 16) quadro_.clear();
}

void SimEsteiraKR320::Executa(const QByteArray& corpo) {
  QByteArray resposta = corpo;
  const char comando = corpo.size() > 1 ? corpo[1] : 0;
  if (corpo == "2GO") {
    correndo_ = true;
    AjustaVelocidade(velocidadeAjustada_);
  } else if (corpo == "2ST") {
    correndo_ = false;
    ++paradas_;
    AjustaVelocidade(0);
  } else if ((comando == 'V' || comando == 'E') && corpo.size() == 6) {
    const float valor = corpo.mid(2).toInt() / 10.0f;
    if (comando == 'V') {
      velocidadeAjustada_ = valor;
      if (correndo_) AjustaVelocidade(valor);
    } else {
      const float grau = std::round(valor * 2.0f) / 2.0f;
      AjustaInclinacao(grau);
      const int decimos = static_cast<int>(std::lround(grau * 10.0f));
      resposta = "2E" + QByteArray::number(decimos).rightJustified(4, '0');
    }
  } else {
    return;
  }
  resposta = ";" + resposta + Soma(resposta) + ":";
  if (atraso_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso_));
  if (ruido_) {
    ruido_ = false;
    Responde(resposta.left(4) + "#");
  }
  Responde(resposta);
}
