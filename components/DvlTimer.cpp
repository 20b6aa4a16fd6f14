#include "DvlTimer.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

struct TDvlTimer::Corrida {
  std::mutex m;
  std::condition_variable cv;
  bool parar = false;
  bool terminou = false;
  std::thread::id id;
};

namespace {

// Best effort: a real-time priority and no timer slack make the wake-ups punctual.
// Without the privilege the thread keeps the normal policy.
void AjustaPrioridade() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace

TDvlTimer::TDvlTimer(QObject*) {}

TDvlTimer::TDvlTimer(QObject*, int intervalo, Evento onTimer) : intervalo_(intervalo) {
  if (onTimer) OnTimer = std::move(onTimer);
}

TDvlTimer::~TDvlTimer() {
  {
    std::lock_guard lk(estado_);
    destruindo_ = true;
  }
  Desabilitar();
  EsperaSoltas();
}

bool TDvlTimer::Habilitado() const { return habilitado_; }

int TDvlTimer::Intervalo() const { return intervalo_; }

void TDvlTimer::AjustarFbHabilitado(bool valor) {
  if (valor == habilitado_) return;
  if (valor)
    Habilitar();
  else
    Desabilitar();
}

void TDvlTimer::AjustarFiIntervalo(int valor) {
  if (!habilitado_) {
    intervalo_ = valor;
    return;
  }
  Desabilitar();
  intervalo_ = valor;
  Habilitar();
}

bool TDvlTimer::Habilitar() {
  std::lock_guard lk(estado_);
  if (destruindo_ || corrida_ || intervalo_ <= 0) return false;
  std::erase_if(soltas_, [](const std::shared_ptr<Corrida>& s) {
    std::lock_guard ls(s->m);
    return s->terminou;
  });
  auto corrida = std::make_shared<Corrida>();
  try {
    // The first deadline counts from this call, not from the start of the thread.
    const std::int64_t periodoNs = std::int64_t(intervalo_) * 1000000;
    const std::int64_t agoraNs = std::chrono::steady_clock::now().time_since_epoch().count();
    thread_ = std::thread(&TDvlTimer::Laco, corrida, soltas_, periodoNs, agoraNs + periodoNs, this);
  } catch (const std::system_error&) {
    return false;
  }
  corrida_ = std::move(corrida);
  habilitado_ = true;
  return true;
}

bool TDvlTimer::Desabilitar() {
  std::thread thread;
  bool deDentro = false;
  {
    std::lock_guard lk(estado_);
    if (!corrida_) return false;
    const std::shared_ptr<Corrida> corrida = std::move(corrida_);
    thread = std::move(thread_);
    habilitado_ = false;
    {
      std::lock_guard lc(corrida->m);
      corrida->parar = true;
      deDentro = corrida->id == std::this_thread::get_id();
    }
    corrida->cv.notify_all();
    soltas_.push_back(corrida);
    // Called from the callback: the thread leaves its loop when the callback returns.
    if (deDentro) thread.detach();
  }
  if (!deDentro) {
    thread.join();
    EsperaSoltas();
  }
  return true;
}

// Waits for the callbacks still running on stopped runs, except the caller's own.
void TDvlTimer::EsperaSoltas() {
  std::vector<std::shared_ptr<Corrida>> soltas;
  {
    std::lock_guard lk(estado_);
    soltas = soltas_;
  }
  for (const auto& s : soltas) {
    std::unique_lock lk(s->m);
    if (s->id != std::this_thread::get_id()) s->cv.wait(lk, [&] { return s->terminou; });
  }
}

void TDvlTimer::Laco(std::shared_ptr<Corrida> corrida, std::vector<std::shared_ptr<Corrida>> anteriores,
                     std::int64_t periodoNs, std::int64_t primeiroNs, TDvlTimer* dono) {
  using Relogio = std::chrono::steady_clock;
  const std::chrono::nanoseconds periodo(periodoNs);
  Relogio::time_point proximo{std::chrono::nanoseconds(primeiroNs)};
  AjustaPrioridade();
  std::unique_lock lk(corrida->m);
  corrida->id = std::this_thread::get_id();
  lk.unlock();
  // A run started from a callback calls nothing until that callback has returned.
  for (const auto& a : anteriores) {
    std::unique_lock la(a->m);
    while (!a->terminou) {
      a->cv.wait_for(la, std::chrono::milliseconds(1));
      std::lock_guard lc(corrida->m);
      if (corrida->parar) break;
    }
  }
  lk.lock();
  while (!corrida->cv.wait_until(lk, proximo, [&] { return corrida->parar; })) {
    lk.unlock();
    // The owner stays alive until this callback returns: stopping joins this thread,
    // and a stop from inside the callback leaves the loop without touching the owner.
    const Evento evento = dono->OnTimer;
    if (evento) {
      try {
        evento(dono);
      } catch (const std::exception& e) {
        qWarning("TDvlTimer: exceção no tratador: %s", e.what());
      } catch (...) {
        qWarning("TDvlTimer: exceção no tratador");
      }
    }
    // Absolute deadlines on one grid: no drift; deadlines already past are skipped.
    proximo += periodo;
    const auto agora = Relogio::now();
    if (proximo <= agora) proximo += ((agora - proximo) / periodo + 1) * periodo;
    lk.lock();
  }
  corrida->terminou = true;
  lk.unlock();
  corrida->cv.notify_all();
}
