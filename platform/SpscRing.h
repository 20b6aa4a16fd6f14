#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Lock-free ring for one producer thread and one consumer thread.
// Capacity must be a power of two; holds Capacity - 1 items at most.
template <typename T, std::size_t Capacity>
class SpscRing {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer: false (nothing written) when full.
  bool Push(const T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) & (Capacity - 1);
    if (next == tail_.load(std::memory_order_acquire)) return false;
    items_[head] = item;
    head_.store(next, std::memory_order_release);
    return true;
  }
  // Consumer: false when empty.
  bool Pop(T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    item = items_[tail];
    tail_.store((tail + 1) & (Capacity - 1), std::memory_order_release);
    return true;
  }
  std::size_t Tamanho() const {
    return (head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire)) & (Capacity - 1);
  }
  bool Vazio() const { return Tamanho() == 0; }
  static constexpr std::size_t Capacidade() { return Capacity - 1; }

 private:
  std::array<T, Capacity> items_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};
