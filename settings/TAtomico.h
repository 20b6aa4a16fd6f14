#pragma once

#include <atomic>

// A settings value that other threads read without a lock: each read and write is
// one relaxed atomic access, so a reader sees either the old or the new value.
// Reads and writes look like those of a plain field.
template <class T>
class TAtomico {
 public:
  constexpr TAtomico(T valor = T{}) noexcept : valor_(valor) {}
  TAtomico(const TAtomico&) = delete;
  TAtomico& operator=(const TAtomico& outro) noexcept { return *this = static_cast<T>(outro); }
  TAtomico& operator=(T valor) noexcept {
    valor_.store(valor, std::memory_order_relaxed);
    return *this;
  }
  operator T() const noexcept { return valor_.load(std::memory_order_relaxed); }

 private:
  std::atomic<T> valor_;
};
