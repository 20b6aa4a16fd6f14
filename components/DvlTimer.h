#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
  struct Corrida;  // one run of the timer thread, shared with that thread
  static void Laco(std::shared_ptr<Corrida> corrida, std::vector<std::shared_ptr<Corrida>> anteriores,
                   std::int64_t periodoNs, std::int64_t primeiroNs, TDvlTimer* dono);
  void EsperaSoltas();
  std::atomic<bool> habilitado_{false};
  std::atomic<int> intervalo_{1000};
  std::mutex estado_;  // guards the fields below; never held while waiting for a callback
  bool destruindo_ = false;
  std::shared_ptr<Corrida> corrida_;
  std::thread thread_;
  // Stopped runs whose last callback may still be running.
  std::vector<std::shared_ptr<Corrida>> soltas_;
};
