#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "SpscRing.h"

namespace {
// A payload whose parts must always agree, so a torn copy shows.
struct Amostra {
  std::uint64_t seq = 0;
  std::uint64_t inverso = ~0ull;
  std::int32_t canais[13] = {};
};

Amostra Faz(std::uint64_t seq) {
  Amostra a;
  a.seq = seq;
  a.inverso = ~seq;
  for (int c = 0; c < 13; ++c) a.canais[c] = static_cast<std::int32_t>(seq * 13 + c);
  return a;
}

bool Integra(const Amostra& a) {
  if (a.inverso != ~a.seq) return false;
  for (int c = 0; c < 13; ++c)
    if (a.canais[c] != static_cast<std::int32_t>(a.seq * 13 + c)) return false;
  return true;
}

// One producer and one consumer hand over n items; checks order, integrity and count.
template <std::size_t Capacidade>
void Transfere(std::uint64_t n) {
  static SpscRing<Amostra, Capacidade> anel;
  std::thread produtor([n] {
    for (std::uint64_t i = 0; i < n; ++i) {
      const Amostra a = Faz(i);
      while (!anel.Push(a)) std::this_thread::yield();
    }
  });
  std::uint64_t esperado = 0;
  std::uint64_t erros = 0;
  std::size_t maiorTamanho = 0;
  Amostra a;
  while (esperado < n) {
    const std::size_t tamanho = anel.Tamanho();
    if (tamanho > maiorTamanho) maiorTamanho = tamanho;
    if (!anel.Pop(a)) {
      std::this_thread::yield();
      continue;
    }
    if (a.seq != esperado || !Integra(a)) ++erros;
    esperado = a.seq + 1;
  }
  produtor.join();
  EXPECT_EQ(erros, 0u) << "capacity " << Capacidade;
  EXPECT_EQ(esperado, n);
  EXPECT_TRUE(anel.Vazio());
  EXPECT_FALSE(anel.Pop(a));
  EXPECT_LE(maiorTamanho, anel.Capacidade());
}
}  // namespace

TEST(SpscRing, HoldsCapacityMinusOneAndWrapsAround) {
  SpscRing<int, 8> anel;
  EXPECT_EQ(anel.Capacidade(), 7u);
  int valor = -1;
  for (int volta = 0; volta < 5; ++volta) {
    EXPECT_TRUE(anel.Vazio());
    EXPECT_FALSE(anel.Pop(valor));
    for (int i = 0; i < 7; ++i) {
      EXPECT_TRUE(anel.Push(volta * 100 + i));
      EXPECT_EQ(anel.Tamanho(), static_cast<std::size_t>(i + 1));
    }
    EXPECT_FALSE(anel.Push(999)) << "a full ring refuses without overwriting";
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(anel.Pop(valor));
      EXPECT_EQ(valor, volta * 100 + i);
    }
    EXPECT_TRUE(anel.Push(volta * 100 + 7));
    for (int i = 3; i <= 7; ++i) {
      ASSERT_TRUE(anel.Pop(valor));
      EXPECT_EQ(valor, volta * 100 + i);
    }
  }
}

// A full or empty ring makes its thread yield; on a busy core each yield may wait a whole time slice,
// so the smaller rings hand over fewer items.
TEST(SpscRing, TwoThreadsHandOverMillionsInOrderWithoutLoss) {
  Transfere<2>(2'000);
  Transfere<64>(100'000);
  Transfere<4096>(2'000'000);
}
