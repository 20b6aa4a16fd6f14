#pragma once

// Loopback TCP helpers for tests that start network peers.
namespace TestRede {
int PortaLivre();              // a free loopback port; -1 on failure
bool Escutando(int porta);     // something accepts connections on the port
}  // namespace TestRede
