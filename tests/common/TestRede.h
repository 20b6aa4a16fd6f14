#pragma once

#include <QByteArray>

// Loopback TCP and local socket helpers for tests that start network peers.
namespace TestRede {
int PortaLivre();              // a free loopback port; -1 on failure
bool Escutando(int porta);     // something accepts connections on the port
// A local stream socket bound at caminho, listening unless `escuta` is false; -1 on failure.
int SocketLocal(const QByteArray& caminho, bool escuta = true);
}  // namespace TestRede
