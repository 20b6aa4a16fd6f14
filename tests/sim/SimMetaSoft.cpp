/*
 * Plays the far end of a record channel: a background thread accepts one peer at a time on a Unix
 * socket, cuts the bytes it reads into records and passes them to Responde, which stores them and
 * sends the replies the test has chosen. Test threads set those replies and read or await the
 * stored records under mutex_. The peer descriptor and the stop flag are atomic because both sides
 * use them without that lock.
 */
#include "SimMetaSoft.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "EnderecoUnix.h"

namespace {
// Low byte first: 776 (0x0308) becomes 08 03. Bits above the low 16 are dropped.
QByteArray I16Sim(int v) {
  QByteArray s;
  s.append(static_cast<char>(v & 0xFF));
  s.append(static_cast<char>((v >> 8) & 0xFF));
  return s;
}

QByteArray I32Sim(std::int32_t v) {
  QByteArray s;
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s.append(static_cast<char>((u >> (8 * i)) & 0xFF));
  return s;
}
}  // namespace

// If the folder or the socket cannot be set up, the constructor returns with escuta_ at -1 and no
// thread, which Escutando reports. A path too long for the address throws instead.
SimMetaSoft::SimMetaSoft() {
  if (!PreparaPastaCanais()) return;
  const QByteArray caminho = QFile::encodeName(CaminhoCanal("TfrmMS2Main"));
  ::unlink(caminho.constData());
  sockaddr_un endereco;
  if (!EnderecoUnix(caminho, endereco))
    throw std::runtime_error("simulated analyzer program: socket path too long: " + caminho.toStdString());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
      ::chmod(caminho.constData(), 0600) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return;
  }
  // Set before the thread starts, since Laco reads it without a lock.
  escuta_ = fd;
  thread_ = std::thread([this] { Laco(); });
}

// The thread is joined before the sockets it polls are closed. It is not joinable when the
// constructor gave up early.
SimMetaSoft::~SimMetaSoft() {
  parar_ = true;
  if (thread_.joinable()) thread_.join();
  if (peer_ >= 0) ::close(peer_);
  if (escuta_ >= 0) {
    ::close(escuta_);
    ::unlink(QFile::encodeName(CaminhoCanal("TfrmMS2Main")).constData());
  }
}

void SimMetaSoft::Status(std::optional<std::int16_t> status) {
  std::lock_guard trava(mutex_);
  status_ = status;
}

void SimMetaSoft::Ambiente(bool responde, std::int32_t pressaoHpa, std::int32_t temperaturaDecimos) {
  std::lock_guard trava(mutex_);
  ambiente_ = responde;
  pressao_ = pressaoHpa;
  temperatura_ = temperaturaDecimos;
}

void SimMetaSoft::ResultadoCalibracao(std::optional<std::int16_t> resultado, std::uint32_t codigoErro) {
  std::lock_guard trava(mutex_);
  calibracao_ = resultado;
  codigoErro_ = codigoErro;
}

QByteArray SimMetaSoft::Amostra(const std::int32_t valores[10]) {
  QByteArray s;
  for (int i = 0; i < 10; ++i) s.append(I32Sim(valores[i]));
  return s;
}

void SimMetaSoft::EnviaRegistro(std::uint32_t codigo, const QByteArray& dados) {
  const int fd = peer_;
  if (fd >= 0) EscreveTudo(fd, MontaRegistroCanal(codigo, dados), 5000);
}

std::vector<RegistroCopyData> SimMetaSoft::Recebidos() const {
  std::lock_guard trava(mutex_);
  return recebidos_;
}

int SimMetaSoft::Contagem(std::uint32_t codigo) const {
  int n = 0;
  for (const RegistroCopyData& r : Recebidos()) n += r.Codigo == codigo;
  return n;
}

// The list is never cleared, so a later wait must ask for the running total. False means the time
// ran out.
bool SimMetaSoft::EsperaRegistros(int contagem, int ms) const {
  std::unique_lock trava(mutex_);
  return mudou_.wait_for(trava, std::chrono::milliseconds(ms),
                         [&] { return static_cast<int>(recebidos_.size()) >= contagem; });
}

// The settings are copied under the same lock that stores the record, then the lock is released so
// that a slow send does not hold up the setters. Waiters wake before the reply goes out.
void SimMetaSoft::Responde(const RegistroCopyData& r) {
  std::unique_lock trava(mutex_);
  recebidos_.push_back(r);
  mudou_.notify_all();
  const auto status = status_;
  const bool ambiente = ambiente_;
  const std::int32_t pressao = pressao_, temperatura = temperatura_;
  const auto calibracao = calibracao_;
  const std::uint32_t erro = codigoErro_;
  trava.unlock();
  if (r.Codigo == 809) {
    if (ambiente) EnviaRegistro(810, I32Sim(0) + I32Sim(pressao) + I32Sim(temperatura));
    return;
  }
  if (status) EnviaRegistro(802, I16Sim(0) + I16Sim(0) + I16Sim(*status) + I16Sim(0));
  // Calibration is record 776 whose first 16-bit word is 3, that is bytes 03 00.
  const bool calibrar = r.Codigo == 776 && r.Dados.size() >= 2 && r.Dados[0] == 3 && r.Dados[1] == 0;
  if (calibrar && calibracao)
    EnviaRegistro(811, I16Sim(*calibracao) + I16Sim(static_cast<int>(erro & 0xFFFF)) +
                           I16Sim(static_cast<int>(erro >> 16)));
}

void SimMetaSoft::Laco() {
  LeitorRegistrosCanal leitor;
  while (!parar_) {
    if (peer_ < 0) {
      pollfd p{escuta_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      if (!PeerDoMesmoUsuario(fd)) {
        ::close(fd);
        continue;
      }
      // A fresh reader, so that half a record left by the previous peer is not joined to the new
      // one's bytes.
      leitor = LeitorRegistrosCanal();
      peer_ = fd;
      continue;
    }
    pollfd p{peer_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char bloco[4096];
    const ssize_t n = ::recv(peer_, bloco, sizeof bloco, 0);
    // Zero means the peer has closed; an error drops it too, and the loop goes back to accepting.
    if (n <= 0) {
      ::close(peer_.exchange(-1));
      continue;
    }
    std::vector<RegistroCopyData> registros;
    leitor.Acrescenta(bloco, static_cast<std::size_t>(n), registros);
    for (const RegistroCopyData& r : registros) Responde(r);
  }
}
