#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// Worker thread with cooperative pause and resume. Execute() loops and calls
// PontoDeControle() each turn: it blocks while paused and returns false once a
// stop was asked. Stop never waits on the GUI thread, so it cannot deadlock with it;
// Execute must not wait on the GUI thread either (post to it instead).
// An exception leaving Execute ends the thread and is kept in ExcecaoFatal().
class TThreadBase {
 public:
  TThreadBase();
  // Derived classes call Para() in their own destructor; never destroyed from Execute.
  virtual ~TThreadBase();
  TThreadBase(const TThreadBase&) = delete;
  TThreadBase& operator=(const TThreadBase&) = delete;

  void Inicia();      // starts the thread (once)
  void Pausa();       // Execute stops at its next PontoDeControle
  void Continua();    // resumes a paused thread
  void PedeParada();  // asks for the stop, does not wait
  void Para();        // asks for the stop and joins; safe to call twice and from Execute
  bool Pausado() const { return pausado_; }
  bool EmPausa() const { return emPausa_; }  // Execute is held in PontoDeControle
  std::exception_ptr ExcecaoFatal() const;   // what ended Execute, once the thread ended
  bool Rodando() const { return rodando_; }
  bool ParadaPedida() const { return parar_; }
  // Scheduling priority as a nice value (-20 highest .. 19 lowest): applied at
  // once to a running thread, otherwise when it starts. A refusal (raising the
  // priority needs CAP_SYS_NICE) is logged and returns false; the thread runs on
  // at the priority it has.
  bool DefinePrioridade(int nice);
  // Kernel id of the thread while it runs, else 0.
  int IdSistema() const { return idSistema_; }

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
  std::atomic<bool> emPausa_{false};
  std::atomic<int> idSistema_{0};
  std::atomic<bool> prioridadeDefinida_{false};
  std::atomic<int> nice_{0};
  bool iniciado_ = false;
  std::exception_ptr excecao_;
};
