#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

// One console per user: a lock file and a local socket in the user's private
// folder. The first process holds both; a later one asks it to restore its
// window and ends.
class TInstanciaUnica : public QObject {
 public:
  explicit TInstanciaUnica(const QString& pastaPrivada);
  ~TInstanciaUnica() override;

  // True when this process is the first (lock taken, or a stale one taken
  // over). False when the first one was asked to restore, or when it neither
  // answered nor released the lock within esperaMs.
  bool Adquire(int esperaMs);

  // Called on the GUI thread when a later process asks for the window.
  std::function<void()> AoRestaurar;

 private:
  QString socket_;
  QLockFile trava_;
  QLocalServer servidor_;
};
