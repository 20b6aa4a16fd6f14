#include <gtest/gtest.h>

#include <thread>

#include "PrioridadeProcesso.h"

TEST(PrioridadeProcesso, ClassesDoProgramaEmNice) {
  const struct {
    int codigo, nice;
  } casos[] = {{1, 19}, {2, 0}, {3, -10}, {4, -20}, {0, -10}, {7, -10}};
  for (const auto& c : casos) EXPECT_EQ(NiceDaPrioridade(c.codigo), c.nice) << c.codigo;
}

// On its own thread, so the test program keeps its priority.
TEST(PrioridadeProcesso, AThreadBaixaEVoltaSoComPrivilegio) {
  std::thread t([] {
    const int antes = NiceDaThread();
    EXPECT_TRUE(DefineNiceDaThread(19));
    EXPECT_EQ(NiceDaThread(), 19);
    // Going back up needs the privilege; refused, the priority stays where it was.
    const bool voltou = DefineNiceDaThread(antes);
    EXPECT_EQ(NiceDaThread(), voltou ? antes : 19);
  });
  t.join();
}
