/*
 * Fills a Unix-domain socket address from a path, refusing an empty one too.
 */
#include "EnderecoUnix.h"

#include <QtGlobal>
#include <cstring>
#include <sys/socket.h>

bool EnderecoUnix(const QByteArray& caminho, sockaddr_un& endereco) {
  // Zeroing the structure supplies the terminator, since memcpy copies just the path's own bytes.
  endereco = sockaddr_un{};
  endereco.sun_family = AF_UNIX;
  const auto tamanho = static_cast<std::size_t>(caminho.size());
  if (caminho.isEmpty() || tamanho >= sizeof endereco.sun_path) {
    qWarning("Caminho de socket local com %zu bytes (máximo %zu): %s", tamanho, sizeof endereco.sun_path - 1,
             caminho.constData());
    return false;
  }
  std::memcpy(endereco.sun_path, caminho.constData(), tamanho);
  return true;
}
