#include "TCommEletroBluetooth.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>

#include "TermiosSerial.h"

TCommEletroBluetooth::TCommEletroBluetooth(QString nome) : nome_(std::move(nome)) {}

TCommEletroBluetooth::~TCommEletroBluetooth() { Fecha(); }

QString TCommEletroBluetooth::Dispositivo(const QString& nome) {
  QString porta = nome;
  if (porta.startsWith(QLatin1String("\\\\.\\"))) porta = porta.mid(4);
  if (porta.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    bool ok = false;
    const int numero = porta.mid(3).toInt(&ok);
    if (ok) return DispositivoDaPorta(numero);
  }
  return porta;
}

int TCommEletroBluetooth::Abre() {
  Fecha();
  const QString caminho = Dispositivo(nome_);
  if (caminho.isEmpty()) return 9;
  const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 9;
  termios t{};
  TLinhaSerial linha;
  linha.baud = 460800;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &t) != 0 ||
      !MontaTermios(linha, t) || ::tcsetattr(fd, TCSANOW, &t) != 0) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return 9;
  }
  // Pseudo-terminals refuse the modem lines: the link works without them.
  int bits = TIOCM_DTR | TIOCM_RTS;
  [[maybe_unused]] const int r = ::ioctl(fd, TIOCMBIS, &bits);
  ::tcflush(fd, TCIOFLUSH);
  handle_ = fd;
  return 0;
}

void TCommEletroBluetooth::Fecha() {
  if (handle_ < 0) return;
  ::ioctl(handle_, TIOCNXCL);
  ::close(handle_);
  handle_ = -1;
}

int TCommEletroBluetooth::Descarrega(bool, bool) {
  if (handle_ < 0) return EBADF;
  return ::tcdrain(handle_) == 0 ? 0 : errno;
}

int TCommEletroBluetooth::Purga() {
  if (handle_ < 0) return EBADF;
  return ::tcflush(handle_, TCIOFLUSH) == 0 ? 0 : errno;
}

int TCommEletroBluetooth::Le(void* buffer, unsigned n, unsigned& lidos) {
  lidos = 0;
  if (handle_ < 0) return EBADF;
  if (n == 0) return 0;
  pollfd p{handle_, POLLIN, 0};
  const int r = ::poll(&p, 1, PrazoMs);
  if (r < 0) return errno;
  if (r == 0) return 0;
  const ssize_t k = ::read(handle_, buffer, n);
  if (k > 0) lidos = static_cast<unsigned>(k);
  if (k < 0 && errno != EAGAIN && errno != EINTR) return errno;
  return 0;
}

int TCommEletroBluetooth::Escreve(const void* buffer, unsigned n, unsigned& escritos) {
  escritos = 0;
  if (handle_ < 0) return EBADF;
  const auto* p = static_cast<const char*>(buffer);
  QElapsedTimer relogio;
  relogio.start();
  while (escritos < n) {
    const ssize_t k = ::write(handle_, p + escritos, n - escritos);
    if (k > 0) {
      escritos += static_cast<unsigned>(k);
      continue;
    }
    if (k < 0 && errno != EAGAIN && errno != EINTR) return errno;
    const int resta = PrazoMs - static_cast<int>(relogio.elapsed());
    if (resta <= 0) return ETIMEDOUT;
    pollfd q{handle_, POLLOUT, 0};
    ::poll(&q, 1, resta);
  }
  return 0;
}

int TCommEletroBluetooth::EscreveByte(std::uint8_t byte) {
  unsigned escritos = 0;
  return Escreve(&byte, 1, escritos);
}

int TCommEletroBluetooth::BytesDisponiveis(unsigned& n, unsigned& status) {
  n = 0;
  status = 0;
  int k = 0;
  if (handle_ < 0 || ::ioctl(handle_, FIONREAD, &k) != 0) return handle_ < 0 ? EBADF : errno;
  n = static_cast<unsigned>(k);
  return 0;
}
