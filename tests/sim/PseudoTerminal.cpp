#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>

#include "VaComm.h"

namespace {
using Relogio = std::chrono::steady_clock;

int Restante(Relogio::time_point limite) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}
}  // namespace

PseudoTerminal::PseudoTerminal(int porta) {
  const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (mestre < 0) return;
  char nome[128];
  if (::grantpt(mestre) != 0 || ::unlockpt(mestre) != 0 || ::ptsname_r(mestre, nome, sizeof nome) != 0) {
    ::close(mestre);
    return;
  }
  escravoProprio_ = ::open(nome, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (escravoProprio_ < 0) {
    ::close(mestre);
    return;
  }
  // Raw from the start: no echo or translation before the program sets its own line.
  termios t{};
  ::tcgetattr(escravoProprio_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(escravoProprio_, TCSANOW, &t);
  mestre_ = mestre;
  escravo_ = QString::fromLocal8Bit(nome);
  if (porta > 0) LigaComoPorta(porta);
}

PseudoTerminal::~PseudoTerminal() {
  if (!link_.isEmpty() && QFileInfo(link_).symLinkTarget() == escravo_) QFile::remove(link_);
  Desliga();
  if (escravoProprio_ >= 0) ::close(escravoProprio_);
}

bool PseudoTerminal::LigaComoPorta(int porta) {
  if (!Valido()) return false;
  const QString pasta = PastaPortas();
  QDir().mkpath(pasta);
  const QString link = pasta + "/COM" + QString::number(porta);
  QFile::remove(link);
  if (::symlink(QFile::encodeName(escravo_).constData(), QFile::encodeName(link).constData()) != 0)
    return false;
  link_ = link;
  return true;
}

termios PseudoTerminal::TermiosEscravo() const {
  termios t{};
  ::tcgetattr(escravoProprio_, &t);
  return t;
}

bool PseudoTerminal::EscreveBytes(const void* dados, std::size_t tamanho, int timeoutMs) {
  const char* bytes = static_cast<const char*>(dados);
  const auto limite = Relogio::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t feito = 0;
  while (feito < tamanho) {
    if (mestre_ < 0) return false;
    const ssize_t n = ::write(mestre_, bytes + feito, tamanho - feito);
    if (n > 0) {
      feito += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int espera = Restante(limite);
    if (espera == 0) return false;
    pollfd p{mestre_, POLLOUT, 0};
    ::poll(&p, 1, espera);
  }
  return true;
}

bool PseudoTerminal::Escreve(const QByteArray& dados, int timeoutMs) {
  return EscreveBytes(dados.constData(), static_cast<std::size_t>(dados.size()), timeoutMs);
}

QByteArray PseudoTerminal::Le(std::size_t maximo, int timeoutMs) {
  QByteArray dados;
  if (mestre_ < 0 || maximo == 0) return dados;
  pollfd p{mestre_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return dados;
  dados.resize(static_cast<qsizetype>(maximo));
  const ssize_t n = ::read(mestre_, dados.data(), maximo);
  dados.resize(n > 0 ? static_cast<qsizetype>(n) : 0);
  return dados;
}

QByteArray PseudoTerminal::LeExato(std::size_t n, int timeoutMs) {
  const auto limite = Relogio::now() + std::chrono::milliseconds(timeoutMs);
  QByteArray dados;
  while (static_cast<std::size_t>(dados.size()) < n) {
    const int espera = Restante(limite);
    const QByteArray parte = Le(n - static_cast<std::size_t>(dados.size()), espera);
    if (parte.isEmpty() && espera == 0) break;
    dados += parte;
  }
  return dados;
}

void PseudoTerminal::Desliga() {
  if (mestre_ < 0) return;
  ::close(mestre_);
  mestre_ = -1;
}
