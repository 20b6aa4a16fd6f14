/*
 * Runs Execute on its own thread and steers it through atomic flags and one condition variable.
 * Pause and stop only set flags, which the worker notices in PontoDeControle or Dorme; resume and
 * stop also wake it if it waits there.
 */
#include "Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
// On Linux, PRIO_PROCESS with a thread id changes that thread alone, not the whole process.
bool AplicaNice(int tid, int nice) {
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return true;
  qWarning("Thread %d: prioridade (nice %d) recusada: %s", tid, nice, std::strerror(errno));
  return false;
}
}  // namespace

TThreadBase::TThreadBase() = default;

TThreadBase::~TThreadBase() {
  // Last resort when a derived class did not stop the thread itself.
  PedeParada();
  if (thread_.joinable()) thread_.join();
}

void TThreadBase::Inicia() {
  if (iniciado_) return;
  iniciado_ = true;
  rodando_ = true;
  std::lock_guard trava(mutex_);
  thread_ = std::thread([this] {
    {
      // Waits until thread_ is assigned, so Execute may call Para. The id is published with the
      // priority already applied, and a priority given meanwhile is not lost.
      std::lock_guard espera(mutex_);
      const int tid = static_cast<int>(gettid());
      if (prioridadeDefinida_) AplicaNice(tid, nice_);
      idSistema_ = tid;
    }
    try {
      Execute();
    } catch (...) {
      excecao_ = std::current_exception();
    }
    idSistema_ = 0;
    rodando_ = false;
  });
}

bool TThreadBase::DefinePrioridade(int nice) {
  std::lock_guard trava(mutex_);
  nice_ = nice;
  prioridadeDefinida_ = true;
  const int tid = idSistema_;
  // With no thread running the value is only stored, which counts as success; the thread applies
  // it on starting.
  return tid == 0 || AplicaNice(tid, nice);
}

void TThreadBase::Pausa() { pausado_ = true; }

void TThreadBase::Continua() {
  {
    // The flag changes under the mutex, so a waiter cannot test it, miss the notification and then
    // sleep on.
    std::lock_guard trava(mutex_);
    pausado_ = false;
  }
  cond_.notify_all();
}

void TThreadBase::PedeParada() {
  {
    std::lock_guard trava(mutex_);
    parar_ = true;
  }
  cond_.notify_all();
}

void TThreadBase::Para() {
  PedeParada();
  // A thread cannot join itself, so a call from Execute only leaves the request.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// The worker stores the exception before clearing rodando_, so it is read only after it is
// complete.
std::exception_ptr TThreadBase::ExcecaoFatal() const { return rodando_ ? nullptr : excecao_; }

bool TThreadBase::PontoDeControle() {
  // The usual turn takes no lock, and a stop wins over a pause.
  if (!pausado_ || parar_) return !parar_;
  std::unique_lock trava(mutex_);
  emPausa_ = true;
  cond_.wait(trava, [this] { return !pausado_ || parar_; });
  emPausa_ = false;
  return !parar_;
}

bool TThreadBase::Dorme(int ms) {
  std::unique_lock trava(mutex_);
  cond_.wait_for(trava, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return parar_.load(); });
  return !parar_;
}
