#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end a program through its own close path: the
// handler only writes a byte into a pipe, and a socket notifier on the GUI
// thread ends the modal dialogs (EncerraDialogos, until the instance goes) and calls `aoTerminar`
// from the event loop; a print or send running is stopped first and they follow once it has ended.
//
// The embedded Firebird engine installs its own SIGINT/SIGTERM handlers at the
// first attachment of the process (they shut the engine down and leave the
// program running on dead connections). TSQLConnection therefore calls
// Reinstala after every attachment, which puts these handlers back.
class TSinaisTermino : public QObject {
 public:
  explicit TSinaisTermino(std::function<void()> aoTerminar, QObject* pai = nullptr);
  ~TSinaisTermino() override;
  TSinaisTermino(const TSinaisTermino&) = delete;
  TSinaisTermino& operator=(const TSinaisTermino&) = delete;

  // Installs the handlers again while an instance exists; does nothing otherwise.
  static void Reinstala();
  // Whether one of the signals arrived while the instance exists (safe from any thread).
  static bool Pedido();
  // How many of the signals arrived so far (safe from any thread): a wait that sees it change was
  // asked to stop; one begun after a signal was handled is not.
  static unsigned Recebidos();

 private:
  std::function<void()> aoTerminar_;
  QSocketNotifier* notificador_;
};
