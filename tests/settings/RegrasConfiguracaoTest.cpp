#include <gtest/gtest.h>

#include <stdexcept>

#include "RegrasConfiguracao.h"

TEST(RegrasConfiguracao, ConflitoDePortasPorDispositivoEmUso) {
  struct Caso {
    TUsoPortas uso;
    bool conflito;
  };
  const Caso casos[] = {
      {{true, false, true, 3, -1, 3}, true},    // automatic treadmill and oximeter on COM3
      {{false, false, true, 3, -1, 3}, false},  // treadmill not controlled
      {{false, true, true, 3, 3, 3}, true},     // analyzer and oximeter
      {{true, true, false, 4, 4, 4}, true},     // analyzer and treadmill
      {{false, false, true, 4, 4, 4}, false},   // analyzer not on a port
      {{true, true, true, -1, -1, -1}, false},  // no port never conflicts
      {{true, true, true, 1, 2, 3}, false},
  };
  for (const Caso& c : casos) EXPECT_EQ(HaConflitoDePortas(c.uso), c.conflito);
}

TEST(RegrasConfiguracao, PortaEfetivaMantemAGuardadaSemSelecao) {
  EXPECT_EQ(PortaEfetiva(3, 5), 3);
  EXPECT_EQ(PortaEfetiva(-1, 5), 5);
  EXPECT_EQ(PortaEfetiva(-1, -1), -1);
}

TEST(RegrasConfiguracao, MedidasSoComDuasMarcadas) {
  const bool uma[4] = {true, false, false, false}, duas[4] = {false, true, false, true},
             tres[4] = {true, true, true, false};
  EXPECT_FALSE(MedidasEscolhidas(uma));
  EXPECT_FALSE(MedidasEscolhidas(tres));
  ASSERT_TRUE(MedidasEscolhidas(duas));
  EXPECT_EQ(*MedidasEscolhidas(duas), std::make_pair(1, 3));
}

TEST(RegrasConfiguracao, IncrementoDaPressao) {
  EXPECT_EQ(IncrementoDoTexto(""), 0);
  EXPECT_EQ(IncrementoDoTexto("  "), 0);
  EXPECT_EQ(IncrementoDoTexto(" 5"), 5);
  EXPECT_EQ(IncrementoDoTexto("10"), 10);
  EXPECT_THROW(IncrementoDoTexto("x"), std::invalid_argument);
}

TEST(RegrasConfiguracao, DerivacoesDoGrupo) {
  for (const int n : {13, 12, 3, 1}) EXPECT_EQ(DerivacoesDoIndice(IndiceDasDerivacoes(n)), n);
  EXPECT_EQ(DerivacoesDoIndice(7), 13);
}
