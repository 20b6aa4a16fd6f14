#include "TBeep.h"

#include <chrono>

void TSomBeepSilencio::Toca(int, int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TBeep::TBeep(std::unique_ptr<TSomBeep> som, int frequencia)
    : som_(std::move(som)), frequencia_(frequencia), thread_([this] { Executa(); }) {}

TBeep::~TBeep() {
  {
    std::lock_guard<std::mutex> trava(mutex_);
    terminar_ = true;
  }
  cond_.notify_one();
  thread_.join();
}

void TBeep::Bipa(int duracaoMs) {
  {
    std::lock_guard<std::mutex> trava(mutex_);
    duracao_ = duracaoMs;
    pedido_ = true;
  }
  cond_.notify_one();
}

void TBeep::Executa() {
  std::unique_lock<std::mutex> trava(mutex_);
  for (;;) {
    cond_.wait(trava, [this] { return pedido_ || terminar_; });
    if (terminar_) return;
    pedido_ = false;
    const int duracao = duracao_;
    trava.unlock();
    som_->Toca(frequencia_, duracao);
    trava.lock();
  }
}
