/*
 * Turns termination signals into an ordinary call from the event loop. The handler only notes the
 * signal and writes a byte to a pipe; the notifier then drains the pipe, stops the running job
 * and, once no job runs, ends the dialogs and calls the callback. The pipe, the flags and the
 * saved handlers belong to the process, so a second instance is refused while one exists.
 */
#include "SinaisTermino.h"

#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "Dialogs.h"
#include "TrabalhoSaida.h"

namespace {

constexpr int Sinais[] = {SIGTERM, SIGINT, SIGHUP};
int tubo[2] = {-1, -1};
struct sigaction anteriores[std::size(Sinais)];
std::atomic<bool> ativo{false};
std::atomic<bool> pedido{false};
std::atomic<unsigned> recebidos{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

extern "C" void AoSinal(int) {
  // The write may change errno while the interrupted code is about to read it, so the old value is
  // put back.
  const int erro = errno;
  pedido = true;
  ++recebidos;
  const char byte = 1;
  // On a full pipe the non-blocking write fails at once, and the bytes already there still wake
  // the notifier.
  [[maybe_unused]] const ssize_t escrito = write(tubo[1], &byte, 1);
  errno = erro;
}

void Instala() {
  struct sigaction acao {};
  acao.sa_handler = AoSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  for (const int sinal : Sinais) sigaction(sinal, &acao, nullptr);
}

}  // namespace

TSinaisTermino::TSinaisTermino(std::function<void()> aoTerminar, QObject* pai)
    : QObject(pai), aoTerminar_(std::move(aoTerminar)) {
  if (ativo.exchange(true)) throw std::logic_error("TSinaisTermino: one instance per process");
  if (pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) {
    ativo = false;
    throw std::runtime_error("TSinaisTermino: pipe");
  }
  pedido = false;
  // Saved once, before Instala, so that a later Reinstala cannot replace what the destructor
  // restores.
  for (std::size_t i = 0; i < std::size(Sinais); ++i) sigaction(Sinais[i], nullptr, &anteriores[i]);
  notificador_ = new QSocketNotifier(tubo[0], QSocketNotifier::Read, this);
  connect(notificador_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (read(tubo[0], bytes, sizeof bytes) > 0) {
    }
    // A print or a send running stops first; the program ends once it has.
    TTrabalhoSaida::Interrompe();
    // The action may wait for a job to end and outlive this object, hence the guarded pointer.
    TTrabalhoSaida::QuandoLivre([vivo = QPointer<TSinaisTermino>(this)] {
      if (!vivo) return;
      EncerraDialogos();
      if (vivo->aoTerminar_) vivo->aoTerminar_();
    });
  });
  Instala();
}

TSinaisTermino::~TSinaisTermino() {
  for (std::size_t i = 0; i < std::size(Sinais); ++i) sigaction(Sinais[i], &anteriores[i], nullptr);
  delete notificador_;
  close(tubo[0]);
  close(tubo[1]);
  tubo[0] = tubo[1] = -1;
  ativo = false;
  pedido = false;
  TTrabalhoSaida::Retoma();
  RetomaDialogos();
}

void TSinaisTermino::Reinstala() {
  if (ativo) Instala();
}

bool TSinaisTermino::Pedido() { return pedido; }

unsigned TSinaisTermino::Recebidos() { return recebidos; }
