#include "DispositivoUsbXpressSim.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "EnderecoUnix.h"
#include "UsbXpress.h"

namespace {
int EscutaUnix(const QString& caminho) {
  QFile::remove(caminho);
  sockaddr_un endereco;
  if (!EnderecoUnix(QFile::encodeName(caminho), endereco))
    throw std::runtime_error("simulated USB device: socket path too long: " + caminho.toStdString());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void TrocaConexao(int servidor, int& atual) {
  const int novo = accept4(servidor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (novo < 0) return;
  if (atual >= 0) close(atual);
  atual = novo;
}
}  // namespace

DispositivoUsbXpressSim::DispositivoUsbXpressSim(const QString& produto, const QString& serie) {
  QDir().mkpath(PastaUsbXpress());
  caminho_ = QDir(PastaUsbXpress()).filePath("3f2a_" + produto + "_" + serie + ".sock");
  servidorLatch_ = EscutaUnix(caminho_ + ".latch");
  servidor_ = EscutaUnix(caminho_);
}

DispositivoUsbXpressSim::~DispositivoUsbXpressSim() {
  Fecha();
  if (clienteLatch_ >= 0) close(clienteLatch_);
  close(servidor_);
  close(servidorLatch_);
  QFile::remove(caminho_);
  QFile::remove(caminho_ + ".latch");
}

void DispositivoUsbXpressSim::Fecha() {
  if (cliente_ >= 0) close(cliente_);
  cliente_ = -1;
}

bool DispositivoUsbXpressSim::Aceita() {
  TrocaConexao(servidorLatch_, clienteLatch_);
  const int antes = cliente_;
  TrocaConexao(servidor_, cliente_);
  return cliente_ != antes && cliente_ >= 0;
}

int DispositivoUsbXpressSim::Recebe(char* buffer, int n) {
  if (cliente_ < 0) return 0;
  const ssize_t k = recv(cliente_, buffer, static_cast<std::size_t>(n), MSG_DONTWAIT);
  if (k > 0) return static_cast<int>(k);
  if (k == 0 || (errno != EAGAIN && errno != EINTR)) Fecha();
  return 0;
}

bool DispositivoUsbXpressSim::Envia(const char* dados, std::size_t n, const std::function<bool()>& parar) {
  std::size_t feito = 0;
  while (feito < n && cliente_ >= 0) {
    const ssize_t k = send(cliente_, dados + feito, n - feito, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k > 0) {
      feito += static_cast<std::size_t>(k);
    } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (parar()) return false;
      pollfd p{cliente_, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      Fecha();
    }
  }
  return feito == n;
}

void DispositivoUsbXpressSim::AtendeLatch(const std::function<std::uint8_t()>& le,
                                          const std::function<void(std::uint8_t, std::uint8_t)>& escreve) {
  if (clienteLatch_ < 0) return;
  std::uint8_t pedido[3];
  for (;;) {
    const ssize_t k = recv(clienteLatch_, pedido, 1, MSG_DONTWAIT);
    if (k == 0) {
      close(clienteLatch_);
      clienteLatch_ = -1;
      return;
    }
    if (k < 0) return;
    std::uint8_t resposta = 0;
    if (pedido[0] == 'W') {
      pollfd p{clienteLatch_, POLLIN, 0};
      std::size_t lidos = 0;
      while (lidos < 2 && poll(&p, 1, 100) == 1) {
        const ssize_t r = recv(clienteLatch_, pedido + 1 + lidos, 2 - lidos, MSG_DONTWAIT);
        if (r <= 0) break;
        lidos += static_cast<std::size_t>(r);
      }
      if (lidos < 2) return;
      escreve(pedido[1], pedido[2]);
    } else {
      resposta = le();
    }
    send(clienteLatch_, &resposta, 1, MSG_NOSIGNAL);
  }
}
