/*
 * Keeps one running instance per folder with a lock file and a local socket. The lock decides who
 * is first; the socket only carries the restore request. A start that finds the lock taken sends
 * one line to the holder, whose event loop must run for AoRestaurar to be called.
 */
#include "TInstanciaUnica.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr char PedidoRestaurar[] = "restaurar\n";
}

TInstanciaUnica::TInstanciaUnica(const QString& pastaPrivada)
    : socket_(pastaPrivada + "voran.sock"), trava_(pastaPrivada + "voran.lock") {
  // Only a lock whose process is gone is stale, however old it is.
  trava_.setStaleLockTime(0);
  connect(&servidor_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* cliente = servidor_.nextPendingConnection()) {
      connect(cliente, &QLocalSocket::disconnected, cliente, &QObject::deleteLater);
      connect(cliente, &QLocalSocket::readyRead, this, [this, cliente] {
        // A partial line stays buffered until the next readyRead.
        if (!cliente->canReadLine()) return;
        const QByteArray pedido = cliente->readLine(64);
        cliente->disconnectFromServer();
        if (pedido == PedidoRestaurar && AoRestaurar) AoRestaurar();
      });
    }
  });
}

TInstanciaUnica::~TInstanciaUnica() {
  // Closed before unlocking, so this close cannot remove the socket of a successor that has just
  // taken the lock.
  servidor_.close();
  if (trava_.isLocked()) trava_.unlock();
}

bool TInstanciaUnica::Adquire(int esperaMs) {
  const QDeadlineTimer prazo(esperaMs);
  for (;;) {
    if (trava_.tryLock(0)) {
      // With the lock held, a socket file still here is a leftover that would make listen fail.
      QLocalServer::removeServer(socket_);
      servidor_.setSocketOptions(QLocalServer::UserAccessOption);
      if (!servidor_.listen(socket_))
        qWarning("Voran: o pedido de restauração de uma segunda partida não será ouvido em %s: %s",
                 qPrintable(socket_), qPrintable(servidor_.errorString()));
      return true;
    }
    QLocalSocket primeiro;
    primeiro.connectToServer(socket_);
    if (primeiro.waitForConnected(200)) {
      primeiro.write(PedidoRestaurar);
      primeiro.waitForBytesWritten(1000);
      primeiro.disconnectFromServer();
      return false;
    }
    // The holder may be starting or ending, so both lock and socket are tried again, at least once
    // even with no wait.
    if (prazo.hasExpired()) return false;
    QThread::msleep(100);
  }
}
