#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "TFifo.h"

TEST(TFifo, LeituraParcialEContagem) {
  TFifo f(4096);
  const char dez[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(f.Escreve(dez, 10), 10);
  char buf[10] = {};
  EXPECT_EQ(f.Le(buf, 4), 4);
  EXPECT_EQ(f.Contagem(), 6);
  EXPECT_EQ(f.Le(buf, 10), 6);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[5], 9);
  EXPECT_EQ(f.Contagem(), 0);
  EXPECT_EQ(f.Le(buf, 10), 0);
  f.Descarta(1);  // nothing to drop
  EXPECT_EQ(f.Contagem(), 0);
}

TEST(TFifo, CompactaAoAtingirOLimiarMantendoAOrdem) {
  TFifo f(4096);
  std::vector<unsigned char> dados(5000);
  std::iota(dados.begin(), dados.end(), 0);
  f.Escreve(dados.data(), 5000);
  std::vector<unsigned char> lidos(4095);
  EXPECT_EQ(f.Le(lidos.data(), 4095), 4095);
  EXPECT_EQ(f.PosicaoLeitura(), 4095);
  // The parsers read in place and drop what they used.
  ASSERT_EQ(f.Contagem(), 905);
  EXPECT_EQ(f.Dados()[0], static_cast<unsigned char>(4095));
  f.Descarta(1);
  EXPECT_EQ(f.PosicaoLeitura(), 0);
  EXPECT_EQ(f.Contagem(), 904);
  for (int i = 4096; i < 5000; ++i) ASSERT_EQ(f.Dados()[i - 4096], static_cast<unsigned char>(i));
}

TEST(TFifo, LimpaVaziaNaoMexeNaPosicao) {
  TFifo f(4096);
  const char tres[3] = {1, 2, 3};
  f.Escreve(tres, 3);
  char buf[3];
  f.Le(buf, 3);
  EXPECT_EQ(f.PosicaoLeitura(), 3);
  f.Limpa();
  EXPECT_EQ(f.PosicaoLeitura(), 3);
  f.Escreve(tres, 3);
  f.Limpa();
  EXPECT_EQ(f.PosicaoLeitura(), 0);
  EXPECT_EQ(f.Contagem(), 0);
}
