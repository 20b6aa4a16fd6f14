#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"

class TEsteiraTeste : public Bancada {};

TEST_F(TEsteiraTeste, EstadoInicial) {
  TEsteira e;
  EXPECT_EQ(e.ModeloConfigurado(), -1);
  EXPECT_EQ(e.NumeroPorta(), 1);
  EXPECT_EQ(e.VelocidadeMaxima(), 10.0f);
  EXPECT_EQ(e.InclinacaoMaxima(), 26.0f);
  EXPECT_FALSE(e.Habilitada());
  EXPECT_FALSE(e.PortaAberta());
}

TEST_F(TEsteiraTeste, LimitaVelocidadeEInclinacaoAoModelo) {
  struct Caso {
    int modelo;
    float velocidade, velocidadeMantida;
    float inclinacao, inclinacaoMantida;
  };
  const Caso casos[] = {
      {0, -1, 0, -3, 0},       {0, 40, 10, 30, 26},      {8, 0.2f, 1.5f, 7.8f, 7.8f}, {6, 0, 0, 30, 22},
      {6, 1, 2.4f, 22, 22},    {10, 0.2f, 0.5f, 21, 20}, {5, 20, 16.04f, 26, 25},     {4, 31, 30, 26, 26},
      {9, 0.2f, 0.2f, 27, 26}, {7, 19, 18, 0.5f, 0.5f},
  };
  for (const Caso& caso : casos) {
    TEsteira e;
    e.SetModelo(caso.modelo);
    EXPECT_EQ(e.SetVelocidade(caso.velocidade), caso.velocidadeMantida) << "model " << caso.modelo;
    EXPECT_EQ(e.VelocidadeAtual(), caso.velocidadeMantida) << "model " << caso.modelo;
    EXPECT_EQ(e.SetInclinacao(caso.inclinacao), caso.inclinacaoMantida) << "model " << caso.modelo;
    EXPECT_EQ(e.InclinacaoAtual(), caso.inclinacaoMantida) << "model " << caso.modelo;
  }
}

TEST_F(TEsteiraTeste, TabelaDeModelos) {
  const char* nomes[] = {"KT - 10 km/h", "KT - 12 km/h", "KT - 16 km/h", "KT - ATL",
                         "KT - SATL",    "EG700X",       "Trackmaster",  "Kelvanor",
                         "RT300 Pro",    "Kelvanor 300", "Kip KR320"};
  for (int m = 0; m < NUMERO_MODELOS_ESTEIRA; ++m) {
    TEsteira e;
    EXPECT_EQ(e.SetModelo(m), m);
    EXPECT_STREQ(TabelaModelosEsteira[m].Nome, nomes[m]);
    EXPECT_EQ(e.VelocidadeMaxima(), TabelaModelosEsteira[m].VelocidadeMaxima);
    EXPECT_EQ(e.VelocidadeMinima(), TabelaModelosEsteira[m].VelocidadeMinima);
    EXPECT_EQ(e.InclinacaoMaxima(), TabelaModelosEsteira[m].InclinacaoMaxima);
  }
}

// A code outside the table is refused and reported; the model in force stays whole.
TEST_F(TEsteiraTeste, ModeloDesconhecidoRecusado) {
  auto& sim = Simulador<SimEsteiraKT>(3);
  TEsteira& e = Liga(sim, ESTEIRA_KT_ATL);
  for (int invalido : {11, -1}) {
    respostas.Limpa();
    EXPECT_EQ(e.SetModelo(invalido), ESTEIRA_KT_ATL);
    EXPECT_EQ(e.ModeloConfigurado(), ESTEIRA_KT_ATL);
    EXPECT_EQ(e.VelocidadeMaxima(), 24.0f);
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].titulo, QString::fromUtf8("Atenção!"));
  }
  // The command tick is still the model's own.
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(0.3f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() > 0.29f; }, 3000));
}

TEST_F(TEsteiraTeste, MesmoModeloNaoEnviaNada) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  Aguarda(300);
  sim.Limpa();
  EXPECT_EQ(e.SetModelo(ESTEIRA_KELVANOR_300), ESTEIRA_KELVANOR_300);
  Aguarda(300);
  EXPECT_TRUE(sim.Recebidos().isEmpty());
}

TEST_F(TEsteiraTeste, PortaInexistenteNaoAbre) {
  TEsteira e;
  e.SetPorta(9);
  e.SetModelo(ESTEIRA_KT_10);
  EXPECT_FALSE(e.Abre());
  EXPECT_FALSE(e.PortaAberta());
  EXPECT_FALSE(e.Habilita(true));
  EXPECT_FALSE(e.Habilitada());
}

TEST_F(TEsteiraTeste, HabilitaAbreAPortaFechada) {
  auto& sim = Simulador<SimEsteiraKT>(0);
  sim.LigaPorta(2);
  TEsteira e;
  e.SetPorta(2);
  e.SetModelo(ESTEIRA_KT_10);
  EXPECT_FALSE(e.PortaAberta());
  ASSERT_TRUE(e.Habilita(true));
  EXPECT_TRUE(e.PortaAberta());
  EXPECT_TRUE(e.Habilitada());
  e.SetVelocidade(1);
  ASSERT_TRUE(EsperaAte([&] { return Perto(sim.Velocidade(), 1.0f); }, 5000));
}

// Switching to a model without a command tick leaves none running; switching back starts one.
TEST_F(TEsteiraTeste, TrocaDeModeloTrocaOTick) {
  auto& sim = Simulador<SimEsteiraKT>(0);
  TEsteira& e = Liga(sim, ESTEIRA_KT_10);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return !sim.Quadros().empty(); }, 2000));
  e.SetModelo(ESTEIRA_TRACKMASTER);
  Aguarda(200);
  const size_t antes = sim.Quadros().size();
  Aguarda(500);
  EXPECT_EQ(sim.Quadros().size(), antes);
  e.SetModelo(ESTEIRA_KT_10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() >= 2; }, 2000));
}
