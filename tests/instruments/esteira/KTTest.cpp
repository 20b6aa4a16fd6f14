#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraKT.h"

// The protocol's frame periods and reply deadlines run ten times faster.
class KTTeste : public Bancada {
 protected:
  KTTeste() { aceleracao = 10; }
};

// Model 0 from rest to 10 km/h at 26 %: one unit per tick, 150 frames, then A0 96 34.
TEST_F(KTTeste, RampaAte10KmhEm150Quadros) {
  auto& sim = Simulador<SimEsteiraKT>(0);
  TEsteira& e = Liga(sim, ESTEIRA_KT_10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Reinicios() == 1; }, 2000));
  e.SetInclinacao(26);
  e.SetVelocidade(10);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() >= 153; }, 40000));
  const auto quadros = sim.Quadros();
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(quadros[i].Velocidade, i + 1) << "frame " << i;
    ASSERT_EQ(quadros[i].Inclinacao, 52);
  }
  for (size_t i = 150; i < quadros.size(); ++i) EXPECT_EQ(quadros[i].Velocidade, 150);
  EXPECT_TRUE(sim.Recebidos().endsWith(Bytes({0xA0, 0x96, 0x34})));
  EXPECT_TRUE(Perto(e.VelocidadeEsteira(), 10.0f));
}

// A new target during a ramp turns it around from the speed already reached.
TEST_F(KTTeste, NovoAlvoInverteARampa) {
  auto& sim = Simulador<SimEsteiraKT>(2);
  TEsteira& e = Liga(sim, ESTEIRA_KT_16);
  e.SetVelocidade(8);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() >= 60; }, 20000));
  e.SetVelocidade(2);
  ASSERT_TRUE(EsperaAte(
      [&] {
        const auto q = sim.Quadros();
        return q.size() > 3 && q.back().Velocidade == 30 && q[q.size() - 2].Velocidade == 30;
      },
      20000));
  const auto quadros = sim.Quadros();
  size_t topo = 0;
  for (size_t i = 1; i < quadros.size(); ++i)
    if (quadros[i].Velocidade > quadros[topo].Velocidade) topo = i;
  EXPECT_GE(quadros[topo].Velocidade, 60);
  EXPECT_LT(quadros[topo].Velocidade, 120);
  for (size_t i = topo + 1; i < quadros.size() && quadros[i - 1].Velocidade > 30; ++i)
    ASSERT_EQ(quadros[i].Velocidade, quadros[i - 1].Velocidade - 1) << "frame " << i;
}

// Model 3 counts tenths: 12.34 km/h is 123 steps and the belt ends at 12.3.
TEST_F(KTTeste, Modelo3ContaDecimos) {
  auto& sim = Simulador<SimEsteiraKT>(3);
  TEsteira& e = Liga(sim, ESTEIRA_KT_ATL);
  e.SetVelocidade(12.34f);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() >= 125; }, 30000));
  EXPECT_EQ(sim.Quadros()[122].Velocidade, 123);
  EXPECT_EQ(sim.Quadros().back().Velocidade, 123);
  EXPECT_TRUE(Perto(e.VelocidadeEsteira(), 12.3f));
}

TEST_F(KTTeste, Modelo4EnviaDoisBytesDeVelocidade) {
  auto& sim = Simulador<SimEsteiraKT>(4);
  TEsteira& e = Liga(sim, ESTEIRA_KT_SATL);
  e.SetInclinacao(26);
  e.SetVelocidade(0.3f);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() >= 4; }, 5000));
  EXPECT_TRUE(sim.Recebidos().endsWith(Bytes({0xA0, 0x00, 0x03, 0x34})));
}

// Nothing goes out while automatic control is off; the reset clears the ramp.
TEST_F(KTTeste, DesabilitadaNaoEnviaEReiniciaZera) {
  auto& sim = Simulador<SimEsteiraKT>(3);
  TEsteira& e = Liga(sim, ESTEIRA_KT_ATL);
  e.SetVelocidade(5);
  Aguarda(500);
  EXPECT_TRUE(sim.Quadros().empty());
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() >= 1.0f; }, 5000));
  EXPECT_TRUE(e.Reinicia());
  EXPECT_FALSE(e.Habilitada());
  ASSERT_TRUE(EsperaAte([&] { return sim.Reinicios() == 2; }, 2000));
  EXPECT_EQ(sim.Velocidade(), 0.0f);
  EXPECT_EQ(e.VelocidadeAtual(), 0.0f);
  const size_t antes = sim.Quadros().size();
  Aguarda(500);
  EXPECT_EQ(sim.Quadros().size(), antes);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros().size() > antes; }, 2000));
  EXPECT_EQ(sim.Quadros().back().Velocidade, 0);
}

TEST_F(KTTeste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraKT>(3);
  Liga(sim, ESTEIRA_KT_ATL);
  SequenciaBruce(sim, 0.01f, 20000);
}

// A port that goes away under automatic control shows its message once and the
// driver sends nothing more.
TEST_F(KTTeste, PortaPerdidaAvisaUmaVez) {
  auto& sim = Simulador<SimEsteiraKT>(0);
  TEsteira& e = Liga(sim, ESTEIRA_KT_10);
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return !sim.Quadros().empty(); }, 2000));
  sim.Desconecta();
  ASSERT_TRUE(EsperaAte([&] { return Mensagens(MSG_PERDIDA) == 1; }, 3000));
  Aguarda(1000);
  EXPECT_EQ(Mensagens(MSG_PERDIDA), 1);
  EXPECT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "ERRO");
  EXPECT_EQ(Falhas(FalhaEsteira::PortaPerdida), 1);
  EXPECT_FALSE(e.Habilitada());
  EXPECT_FALSE(e.PortaAberta());
}
