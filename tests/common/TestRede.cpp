/*
 * Opens short-lived loopback sockets to find a free port or probe a peer, and creates local
 * sockets for tests. TestRedeSoquete serves both TCP helpers: binding yields a port number,
 * connecting yields 0 on success.
 */
#include "TestRede.h"

#include "EnderecoUnix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A loopback TCP port: bound to port 0 (free) or connected to porta; -1 on failure.
int TestRedeSoquete(int porta, bool conecta) {
  const int soquete = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  auto* geral = reinterpret_cast<sockaddr*>(&endereco);
  socklen_t tamanho = sizeof endereco;
  int resultado = conecta ? connect(soquete, geral, tamanho) : bind(soquete, geral, tamanho);
  if (resultado == 0 && !conecta) {
    // Binding to port 0 let the kernel choose, so the real number must be read back.
    getsockname(soquete, geral, &tamanho);
    resultado = ntohs(endereco.sin_port);
  }
  // Frees the port for the peer to bind; nothing reserves it in between.
  close(soquete);
  return resultado;
}

}  // namespace

int TestRede::PortaLivre() { return TestRedeSoquete(0, false); }

// Makes a real connection, which the peer sees open and close.
bool TestRede::Escutando(int porta) { return TestRedeSoquete(porta, true) == 0; }

int TestRede::SocketLocal(const QByteArray& caminho, bool escuta) {
  sockaddr_un endereco;
  if (!EnderecoUnix(caminho, endereco)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || (escuta && listen(fd, 4) != 0)) {
    close(fd);
    return -1;
  }
  // The caller owns the descriptor and must close it.
  return fd;
}
