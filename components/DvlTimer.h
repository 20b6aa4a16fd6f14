#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Periodic timer whose handler runs on its own timer thread (not the GUI thread),
// with absolute deadlines so the period does not drift. Disabling or destroying a
// running timer waits for a callback in flight (unless called from that callback).
class TDvlTimer {
 public:
  using Evento = std::function<void(TDvlTimer* sender)>;

  explicit TDvlTimer(QObject* owner = nullptr);
  TDvlTimer(QObject* owner, int intervalo, Evento onTimer);
  ~TDvlTimer();
  TDvlTimer(const TDvlTimer&) = delete;
  TDvlTimer& operator=(const TDvlTimer&) = delete;

  bool Habilitado() const;
  void AjustarFbHabilitado(bool valor);
  int Intervalo() const;
  void AjustarFiIntervalo(int valor);
  bool Habilitar();
  bool Desabilitar();

  Evento OnTimer;

 private:
  void Laco(std::int64_t periodoNs);
  std::atomic<bool> habilitado_{false};
  int intervalo_ = 1000;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cond_;
  bool parar_ = false;
};
