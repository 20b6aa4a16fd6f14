#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Worker thread with cooperative pause and resume. Execute() loops and calls
// PontoDeControle() each turn: it blocks while paused and returns false once a
// stop was asked. Stop never waits on the GUI thread, so it cannot deadlock with it.
class TThreadBase {
 public:
  TThreadBase();
  virtual ~TThreadBase();  // derived classes call Para() in their own destructor
  TThreadBase(const TThreadBase&) = delete;
  TThreadBase& operator=(const TThreadBase&) = delete;

  void Inicia();         // starts the thread (once)
  void Pausa();          // Execute stops at its next PontoDeControle
  void Continua();       // resumes a paused thread
  void PedeParada();     // asks for the stop, does not wait
  void Para();           // asks for the stop and joins; safe to call twice
  bool Pausado() const { return pausado_; }
  bool Rodando() const { return rodando_; }
  bool ParadaPedida() const { return parar_; }

 protected:
  virtual void Execute() = 0;
  // Blocks while paused; false when the thread must end.
  bool PontoDeControle();
  // Sleeps up to ms milliseconds, waking early on stop; false when the thread must end.
  bool Dorme(int ms);

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::atomic<bool> pausado_{false};
  std::atomic<bool> parar_{false};
  std::atomic<bool> rodando_{false};
};
