#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Hand-over of large results (strips, records) from the acquisition thread to
// the GUI thread. Buffers given back are reused, so the thread allocates only
// when the GUI holds on to them.
template <typename T>
class TCaixaEletro {
 public:
  std::unique_ptr<T> Livre() {
    std::lock_guard<std::mutex> trava(mutex_);
    if (livres_.empty()) return nullptr;
    std::unique_ptr<T> p = std::move(livres_.back());
    livres_.pop_back();
    return p;
  }
  void Entrega(std::unique_ptr<T> p) {
    std::lock_guard<std::mutex> trava(mutex_);
    cheios_.push_back(std::move(p));
  }
  // Oldest result not yet taken, or null.
  std::unique_ptr<T> Pega() {
    std::lock_guard<std::mutex> trava(mutex_);
    if (cheios_.empty()) return nullptr;
    std::unique_ptr<T> p = std::move(cheios_.front());
    cheios_.pop_front();
    return p;
  }
  void Devolve(std::unique_ptr<T> p) {
    if (!p) return;
    std::lock_guard<std::mutex> trava(mutex_);
    livres_.push_back(std::move(p));
  }
  std::size_t Pendentes() const {
    std::lock_guard<std::mutex> trava(mutex_);
    return cheios_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::unique_ptr<T>> cheios_;
  std::vector<std::unique_ptr<T>> livres_;
};
