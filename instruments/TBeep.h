#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Sound output of the heart-beat beep.
class TSomBeep {
 public:
  virtual ~TSomBeep() = default;
  // Sounds hz for ms milliseconds and returns when done.
  virtual void Toca(int hz, int ms) = 0;
};

// No sound device: waits out the beep silently.
class TSomBeepSilencio : public TSomBeep {
 public:
  void Toca(int hz, int ms) override;
};

// The beep thread: each Bipa sounds one beep without blocking the caller.
class TBeep {
 public:
  TBeep(std::unique_ptr<TSomBeep> som, int frequencia);
  ~TBeep();
  TBeep(const TBeep&) = delete;
  TBeep& operator=(const TBeep&) = delete;

  void Bipa(int duracaoMs);
  int Frequencia() const { return frequencia_; }

 private:
  void Executa();

  std::unique_ptr<TSomBeep> som_;
  int frequencia_;
  int duracao_ = 500;
  bool pedido_ = false;
  bool terminar_ = false;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::thread thread_;
};

// The ALSA default device when it can be opened, otherwise silence.
std::unique_ptr<TSomBeep> CriaSomBeepDoSistema();
