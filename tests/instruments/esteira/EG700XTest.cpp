#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraEG700X.h"

// The protocol's frame period and reply time-out run five times faster.
class EG700XTeste : public Bancada {
 protected:
  EG700XTeste() { aceleracao = 5; }
};

TEST_F(EG700XTeste, VelocidadeConfirmadaNaoSeRepete) {
  auto& sim = Simulador<SimEsteiraEG700X>();
  TEsteira& e = Liga(sim, ESTEIRA_EG700X);
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos() == Bytes({0xA1}); }, 2000));
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(10);
  ASSERT_TRUE(EsperaAte([&] { return e.VelocidadeEsteira() == 10.0f; }, 3000));
  EXPECT_EQ(sim.Recebidos().mid(1), Bytes({0xA3, 0x30, 0x30, 0x36, 0x32}));
  Aguarda(1200);
  EXPECT_EQ(sim.Comandos(), 1);
  e.SetInclinacao(12.5f);
  ASSERT_TRUE(EsperaAte([&] { return e.InclinacaoEsteira() == 12.5f; }, 3000));
  EXPECT_TRUE(
      sim.Recebidos().endsWith(QByteArray("\xA4"
                                          "0125")));
  EXPECT_TRUE(Perto(sim.Inclinacao(), 12.5f));
}

// Ramps step by 0.1: every step reaches the belt; a change of 0.05 does not.
TEST_F(EG700XTeste, PassosDeRampaSaoEnviados) {
  auto& sim = Simulador<SimEsteiraEG700X>();
  TEsteira& e = Liga(sim, ESTEIRA_EG700X);
  ASSERT_TRUE(e.Habilita(true));
  float v = 3.0f;
  e.SetVelocidade(v);
  ASSERT_TRUE(EsperaAte([&] { return e.VelocidadeEsteira() == v; }, 3000));
  for (int passo = 0; passo < 3; ++passo) {
    v += 0.1f;
    e.SetVelocidade(v);
    ASSERT_TRUE(EsperaAte([&] { return e.VelocidadeEsteira() == v; }, 3000)) << "step " << passo;
  }
  EXPECT_EQ(sim.Comandos(), 4);
  e.SetInclinacao(0.05f);
  Aguarda(1200);
  EXPECT_EQ(sim.Comandos(), 4);
}

// Only consecutive time-outs count: a confirmation in between starts the count again.
TEST_F(EG700XTeste, SoTimeoutsSeguidosDesligamOControle) {
  auto& sim = Simulador<SimEsteiraEG700X>();
  TEsteira& e = Liga(sim, ESTEIRA_EG700X);
  ASSERT_TRUE(e.Habilita(true));
  sim.Emudece(true);
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return sim.Comandos() == 3; }, 8000));  // two time-outs
  sim.Emudece(false);
  ASSERT_TRUE(EsperaAte([&] { return e.VelocidadeEsteira() == 5.0f; }, 3000));
  sim.Emudece(true);
  const int antes = sim.Comandos();
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Comandos() == antes + 4; }, 8000));  // three more
  EXPECT_TRUE(e.Habilitada());
  EXPECT_TRUE(falhas.empty());
  ASSERT_TRUE(EsperaAte([&] { return !e.Habilitada(); }, 5000));
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ControleDesligado) == 1; }, 1000));
}

// A stop given while the treadmill is away reaches the belt when it comes back.
TEST_F(EG700XTeste, ParadaChegaDepoisDoSilencio) {
  auto& sim = Simulador<SimEsteiraEG700X>();
  TEsteira& e = Liga(sim, ESTEIRA_EG700X);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() > 5.9f; }, 3000));
  sim.Silencia(true);
  e.SetVelocidade(0);
  Aguarda(400);  // two reply time-outs: the control stays on
  EXPECT_GT(sim.Velocidade(), 5.9f);
  sim.Silencia(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, 4000));
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos().endsWith(Bytes({0xA1})); }, 2000));
}

TEST_F(EG700XTeste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraEG700X>();
  Liga(sim, ESTEIRA_EG700X);
  SequenciaBruce(sim, 0.1f, 5000);
}
