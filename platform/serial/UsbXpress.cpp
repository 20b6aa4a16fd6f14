/*
 * Offers the USBXpress calls over Unix sockets: each ".sock" file in a folder is a device, and the
 * handle is the connected socket's descriptor. SI_GetNumDevices takes the list that the indices of
 * SI_GetProductString and SI_Open refer to, so it must run first. A device may have a second
 * socket, with ".latch" added to its path, that answers latch requests; without it the latch is a
 * value kept here per handle. One mutex guards the device list, another the latch maps and the
 * request channels.
 */
#include "UsbXpress.h"

#include "EnderecoUnix.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace {
struct Dispositivo {
  QString caminho, vid, pid, serie;
};

std::mutex mutexLista;
std::vector<Dispositivo> lista;
std::mutex mutexLatches;
std::map<SI_HANDLE, std::uint8_t> latches;
std::map<SI_HANDLE, int> controlesLatch;  // handle -> control channel of its device
constexpr int PrazoLeituraPadrao = 100;   // ms

// False when the peer has gone.
bool Vivo(SI_HANDLE h) {
  pollfd p{h, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return false;
  if (p.revents & (POLLERR | POLLNVAL)) return false;
  // After a hang-up the handle still counts as alive while received bytes wait to be read.
  if (p.revents & POLLHUP) {
    int n = 0;
    return ioctl(h, FIONREAD, &n) == 0 && n > 0;
  }
  if (p.revents & POLLIN) {
    char c;
    // A closed peer also shows as readable, with recv returning 0. Peeking tells the cases apart
    // and leaves the byte for SI_Read.
    return recv(h, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }
  return true;
}

SI_STATUS Controle(SI_HANDLE h) {
  if (h < 0) return SI_INVALID_HANDLE;
  return Vivo(h) ? SI_SUCCESS : SI_DEVICE_IO_FAILED;
}

int ConectaUnix(const QByteArray& caminho) {
  sockaddr_un endereco;
  if (!EnderecoUnix(caminho, endereco)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One request on a device's latch control channel (the caller holds mutexLatches); false when the
// device does not answer within a second.
bool PedeAoLatch(int controle, const std::uint8_t* pedido, std::size_t n, std::uint8_t& resposta) {
  // The caller's lock keeps each one-byte answer paired with its request. MSG_NOSIGNAL turns a
  // closed peer into an error instead of a SIGPIPE that could end the process.
  if (send(controle, pedido, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) return false;
  pollfd p{controle, POLLIN, 0};
  return poll(&p, 1, 1000) == 1 && recv(controle, &resposta, 1, 0) == 1;
}
}  // namespace

QString PastaUsbXpress() {
  const QByteArray env = qgetenv("VORAN_USBXPRESS");
  return env.isEmpty() ? QDir::tempPath() + "/voran-usbxpress" : QString::fromLocal8Bit(env);
}

SI_STATUS SI_GetNumDevices(unsigned* numero) {
  if (!numero) return SI_INVALID_PARAMETER;
  std::vector<Dispositivo> novos;
  QDir pasta(PastaUsbXpress());
  // Sockets are listed under QDir::System. Sorting by name fixes the order of the indices, and the
  // pattern leaves out the ".sock.latch" files.
  for (const QString& nome : pasta.entryList({"*.sock"}, QDir::System | QDir::Files, QDir::Name)) {
    // The name without ".sock" is vid_pid_serial, and the serial may hold underscores:
    // "1234_abcd_X_1.sock" gives 1234, abcd and X_1. Names with fewer than three parts are
    // skipped.
    const QStringList partes = nome.chopped(5).split('_');
    if (partes.size() < 3) continue;
    novos.push_back({pasta.filePath(nome), partes[0], partes[1], partes.mid(2).join('_')});
  }
  std::lock_guard<std::mutex> trava(mutexLista);
  // Replaces the whole list, so an index from an earlier call may now mean another device.
  lista = std::move(novos);
  *numero = static_cast<unsigned>(lista.size());
  return SI_SUCCESS;
}

SI_STATUS SI_GetProductString(unsigned indice, char* texto, unsigned opcao) {
  std::lock_guard<std::mutex> trava(mutexLista);
  if (!texto || indice >= lista.size()) return SI_DEVICE_NOT_FOUND;
  const Dispositivo& d = lista[indice];
  QString valor;
  switch (opcao) {
    case SI_RETURN_SERIAL_NUMBER:
      valor = d.serie;
      break;
    case SI_RETURN_VID:
      valor = d.vid;
      break;
    case SI_RETURN_PID:
      valor = d.pid;
      break;
    default:
      return SI_INVALID_PARAMETER;
  }
  // The text is cut to leave room for its final zero, which the copy includes; the caller's buffer
  // must hold up to SI_MAX_DEVICE_STRLEN bytes.
  const QByteArray b = valor.toLatin1().left(SI_MAX_DEVICE_STRLEN - 1);
  std::memcpy(texto, b.constData(), static_cast<std::size_t>(b.size()) + 1);
  return SI_SUCCESS;
}

SI_STATUS SI_Open(unsigned indice, SI_HANDLE* handle) {
  if (!handle) return SI_INVALID_PARAMETER;
  *handle = -1;
  QByteArray caminho;
  {
    std::lock_guard<std::mutex> trava(mutexLista);
    if (indice >= lista.size()) return SI_DEVICE_NOT_FOUND;
    // The path is copied so that the list is not locked while connecting.
    caminho = QFile::encodeName(lista[indice].caminho);
  }
  const int fd = ConectaUnix(caminho);
  if (fd < 0) return SI_DEVICE_NOT_FOUND;
  // A device with a latch channel that cannot be reached is not opened: a latch kept here instead
  // would never reach it.
  const QByteArray latch = caminho + ".latch";
  const bool temLatch = QFile::exists(QFile::decodeName(latch));
  const int controle = temLatch ? ConectaUnix(latch) : -1;
  if (temLatch && controle < 0) {
    close(fd);
    return SI_DEVICE_NOT_FOUND;
  }
  if (controle >= 0) {
    std::lock_guard<std::mutex> trava(mutexLatches);
    controlesLatch[fd] = controle;
  }
  *handle = fd;
  return SI_SUCCESS;
}

SI_STATUS SI_Close(SI_HANDLE handle) {
  if (handle < 0) return SI_INVALID_HANDLE;
  {
    std::lock_guard<std::mutex> trava(mutexLatches);
    // The latch entries go before the descriptor is closed: the system may give the same number to
    // the next device opened, which would inherit them.
    latches.erase(handle);
    if (const auto c = controlesLatch.find(handle); c != controlesLatch.end()) {
      close(c->second);
      controlesLatch.erase(c);
    }
  }
  close(handle);
  return SI_SUCCESS;
}

SI_STATUS SI_Read(SI_HANDLE handle, void* buffer, unsigned n, unsigned* lidos, int prazoMs) {
  if (handle < 0) return SI_INVALID_HANDLE;
  if (!buffer || !lidos) return SI_INVALID_PARAMETER;
  *lidos = 0;
  if (n == 0) return SI_SUCCESS;
  pollfd p{handle, POLLIN, 0};
  // A negative timeout selects the default of 100 ms; zero just polls.
  const int r = poll(&p, 1, prazoMs >= 0 ? prazoMs : PrazoLeituraPadrao);
  if (r == 0) return SI_READ_TIMED_OUT;
  if (r < 0) return SI_READ_ERROR;
  // Returns what has arrived, which may be less than n, and does not wait for the rest. Zero bytes
  // means the peer closed, reported below as a read error.
  const ssize_t k = recv(handle, buffer, n, MSG_DONTWAIT);
  if (k > 0) {
    *lidos = static_cast<unsigned>(k);
    return SI_SUCCESS;
  }
  if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SI_READ_TIMED_OUT;
  return SI_READ_ERROR;
}

SI_STATUS SI_Write(SI_HANDLE handle, const void* buffer, unsigned n, unsigned* escritos) {
  if (handle < 0) return SI_INVALID_HANDLE;
  if (!buffer || !escritos) return SI_INVALID_PARAMETER;
  *escritos = 0;
  const char* p = static_cast<const char*>(buffer);
  // A send may take part of the data, so it repeats from where it stopped. On an error escritos
  // holds the bytes already sent.
  while (*escritos < n) {
    const ssize_t k = send(handle, p + *escritos, n - *escritos, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR) continue;
      return SI_WRITE_ERROR;
    }
    *escritos += static_cast<unsigned>(k);
  }
  return SI_SUCCESS;
}

SI_STATUS SI_FlushBuffers(SI_HANDLE handle, std::uint8_t, std::uint8_t recepcao) {
  if (handle < 0) return SI_INVALID_HANDLE;
  // Reads and discards what has arrived when the receive flag is set; the transmit flag has no
  // effect.
  if (recepcao) {
    char lixo[4096];
    while (recv(handle, lixo, sizeof lixo, MSG_DONTWAIT) > 0) {
    }
  }
  return SI_SUCCESS;
}

SI_STATUS SI_CheckRXQueue(SI_HANDLE handle, unsigned* bytes, unsigned* status) {
  if (handle < 0) return SI_INVALID_HANDLE;
  if (!bytes || !status) return SI_INVALID_PARAMETER;
  int n = 0;
  if (ioctl(handle, FIONREAD, &n) != 0) return SI_DEVICE_IO_FAILED;
  *bytes = static_cast<unsigned>(n);
  *status = n > 0 ? 2 : 0;
  return SI_SUCCESS;
}

// The speed, line and flow settings are not passed on: these calls just report whether the device
// is still connected.
SI_STATUS SI_SetBaudRate(SI_HANDLE handle, unsigned) { return Controle(handle); }
SI_STATUS SI_SetLineControl(SI_HANDLE handle, std::uint16_t) { return Controle(handle); }

SI_STATUS SI_SetFlowControl(SI_HANDLE handle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                            std::uint8_t, bool) {
  return Controle(handle);
}

SI_STATUS SI_ReadLatch(SI_HANDLE handle, std::uint8_t* latch) {
  if (const SI_STATUS s = Controle(handle)) return s;
  if (!latch) return SI_INVALID_PARAMETER;
  // Without a channel, the first access to a handle creates its latch value as 0.
  std::lock_guard<std::mutex> trava(mutexLatches);
  if (const auto c = controlesLatch.find(handle); c != controlesLatch.end()) {
    const std::uint8_t pedido = 'R';
    return PedeAoLatch(c->second, &pedido, 1, *latch) ? SI_SUCCESS : SI_DEVICE_IO_FAILED;
  }
  *latch = latches[handle];
  return SI_SUCCESS;
}

SI_STATUS SI_WriteLatch(SI_HANDLE handle, std::uint8_t mascara, std::uint8_t valor) {
  if (const SI_STATUS s = Controle(handle)) return s;
  std::lock_guard<std::mutex> trava(mutexLatches);
  if (const auto c = controlesLatch.find(handle); c != controlesLatch.end()) {
    // The answer to a write is a status byte, zero for success, while the answer to 'R' is the
    // latch itself.
    const std::uint8_t pedido[3] = {'W', mascara, valor};
    std::uint8_t resposta = 0;
    return PedeAoLatch(c->second, pedido, sizeof pedido, resposta) && resposta == 0 ? SI_SUCCESS
                                                                                    : SI_DEVICE_IO_FAILED;
  }
  std::uint8_t& l = latches[handle];
  // Changes just the bits set in the mask: latch 0101 with mask 0011 and value 0010 becomes 0100 |
  // 0010 = 0110.
  l = static_cast<std::uint8_t>((l & ~mascara) | (valor & mascara));
  return SI_SUCCESS;
}
