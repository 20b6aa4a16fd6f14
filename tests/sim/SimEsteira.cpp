#include "SimEsteira.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <stdexcept>

SimEsteira::SimEsteira() {
  mestre_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (mestre_ < 0 || grantpt(mestre_) != 0 || unlockpt(mestre_) != 0)
    throw std::runtime_error("pseudo-terminal unavailable");
  dispositivo_ = QString::fromLocal8Bit(ptsname(mestre_));
  // The simulator keeps the slave open so the line never hangs up while the driver
  // closes and reopens its port, and makes it raw so nothing is echoed.
  escravo_ = ::open(ptsname(mestre_), O_RDWR | O_NOCTTY);
  termios modo{};
  tcgetattr(escravo_, &modo);
  cfmakeraw(&modo);
  tcsetattr(escravo_, TCSANOW, &modo);
}

SimEsteira::~SimEsteira() {
  Para();
  if (mestre_ >= 0) ::close(mestre_);
  if (escravo_ >= 0) ::close(escravo_);
}

void SimEsteira::Inicia() {
  leitor_ = std::thread([this] { Laco(); });
}

void SimEsteira::Para() {
  parar_ = true;
  if (leitor_.joinable()) leitor_.join();
}

void SimEsteira::LigaPorta(int numero) const {
  const QString pasta = QString::fromLocal8Bit(qgetenv("VORAN_PORTAS"));
  QDir().mkpath(pasta);
  const QString link = pasta + QString("/COM%1").arg(numero);
  QFile::remove(link);
  QFile::link(dispositivo_, link);
}

void SimEsteira::Desconecta() {
  Para();
  std::lock_guard trava(mutex_);
  ::close(mestre_);
  ::close(escravo_);
  mestre_ = -1;
  escravo_ = -1;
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
  if (mestre_ >= 0 && !mudo_ && !bytes.isEmpty()) (void)!::write(mestre_, bytes.constData(), bytes.size());
}

void SimEsteira::AjustaCorreia(float velocidade, float inclinacao) {
  if (velocidade == velocidade_ && inclinacao == inclinacao_) return;
  velocidade_ = velocidade;
  inclinacao_ = inclinacao;
  historico_.push_back({velocidade, inclinacao});
}

void SimEsteira::Laco() {
  char buffer[256];
  while (!parar_) {
    pollfd espera{mestre_, POLLIN, 0};
    if (::poll(&espera, 1, 20) <= 0 || !(espera.revents & POLLIN)) continue;
    const ssize_t lidos = ::read(mestre_, buffer, sizeof buffer);
    if (lidos <= 0) continue;
    if (silencioso_) continue;
    std::lock_guard trava(mutex_);
    recebidos_.append(buffer, lidos);
    for (ssize_t i = 0; i < lidos; ++i) Recebe(static_cast<std::uint8_t>(buffer[i]));
  }
}
