#include <gtest/gtest.h>

#include <cstring>

#include "ApoioEletro.h"

namespace {
std::int16_t Amostra(const QByteArray& b, int i) {
  std::int16_t v;
  std::memcpy(&v, b.constData() + 2 * i, 2);
  return v;
}
}  // namespace

TEST(Registro, TamanhosDosBlocosPorNumeroDeDerivacoes) {
  struct Caso {
    int taxa, derivacoes, amostras, medias;
  } casos[] = {{600, 12, 105600, 12480},
               {600, 13, 114400, 12480},
               {600, 3, 26400, 2880},
               {600, 1, 8800, 960},
               {300, 13, 57200, 6240}};
  for (const Caso& c : casos) {
    TConfiguracaoEletro cfg = ConfigEletro(c.taxa);
    cfg.NumeroDerivacoes = c.derivacoes;
    TSinalEletro s(cfg, 200);
    TRegistroEletro r;
    s.GravaRegistro(r);
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.Amostras.size(), c.amostras) << c.derivacoes;
    EXPECT_EQ(r.Medias.size(), c.medias) << c.derivacoes;
    for (const QByteArray* b : {&r.InclST, &r.NivelST, &r.NivelPTJ, &r.AmplR}) EXPECT_EQ(b->size(), 52);
    EXPECT_EQ(r.ComprimentoMedias, 240 * c.taxa / 300);
    EXPECT_EQ(r.Velocidade, 25);
  }
}

// Each block runs from the oldest ring sample to the newest; 3 leads are DI, DII, V1; 12 leads add the
// rhythm channel's averaged beat as a 13th block.
TEST(Registro, BlocosDesenroladosDoMaisAntigo) {
  TConfiguracaoEletro cfg = ConfigEletro(300);
  cfg.NumeroDerivacoes = 3;
  TSinalEletro s(cfg, 200);
  s.SetFiltroRede(false);
  s.SetFiltroMuscular(false);
  const int S = 2200;
  long long n = S + 1234;
  Alimenta(s, n, [](int c, long long k) { return static_cast<int>((k % 20000) * (c == 6 ? -1 : 1)); });
  TRegistroEletro r;
  s.GravaRegistro(r);
  const int atraso = 126;
  for (int bloco = 0; bloco < 3; ++bloco) {
    const int sinal = bloco == 2 ? -1 : 1;
    for (int i : {0, 1, S / 2, S - 1})
      EXPECT_EQ(Amostra(r.Amostras, bloco * S + i), sinal * static_cast<int>(n - S + i - atraso)) << bloco;
  }
  s.SetDerivacoesRegistro(12, 7);
  s.SetVelocidade50();
  s.AplicaPedidos();
  s.GravaRegistro(r);
  EXPECT_EQ(r.Medias.size(), 13 * 240 * 2);
  EXPECT_EQ(r.Velocidade, 50);
  EXPECT_EQ(r.Amostras.size(), 12 * S * 2);
}
