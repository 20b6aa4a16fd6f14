#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraRT300.h"

class RT300Teste : public Bancada {};

TEST_F(RT300Teste, QuadrosDeCorridaParadaEReinicio) {
  auto& sim = Simulador<SimEsteiraRT300>();
  TEsteira& e = Liga(sim, ESTEIRA_RT300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x10) == 1; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x33, 0x02, 0x10, 0x00, 0x21}));
  Aguarda(100);
  sim.Limpa();
  e.SetInclinacao(5);  // at speed 0 the grade is only kept
  e.SetVelocidade(10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x33, 0x02, 0x70, 0x02, 0x56, 0x05, 0x10}));
  EXPECT_EQ(sim.Inclinacao(), 5.0f);
  e.SetVelocidade(2.3f);
  ASSERT_TRUE(EsperaAte([&] { return Perto(sim.Velocidade(), 2.3f); }, 2000));
  Aguarda(100);
  sim.Limpa();
  e.SetVelocidade(0);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x33, 0x02, 0x80, 0x00, 0xB1}));
}

// One frame in flight: commands given meanwhile wait in order for the answers.
TEST_F(RT300Teste, ComandosEsperamNaFila) {
  auto& sim = Simulador<SimEsteiraRT300>();
  TEsteira& e = Liga(sim, ESTEIRA_RT300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x10) == 1; }, 2000));
  Aguarda(100);
  sim.AtrasoResposta(150);
  sim.Limpa();
  e.SetVelocidade(5);
  e.SetVelocidade(6);
  e.SetVelocidade(7);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 7.0f; }, 3000));
  const auto historico = sim.Historico();
  ASSERT_EQ(historico.size(), 3u);
  EXPECT_EQ(historico[0].Velocidade, 5.0f);
  EXPECT_EQ(historico[1].Velocidade, 6.0f);
  EXPECT_EQ(sim.Quadros(0x70), 3);
}

// A reset while busy drops what waits and leaves only the reset.
TEST_F(RT300Teste, ReinicioDescartaAFila) {
  auto& sim = Simulador<SimEsteiraRT300>();
  TEsteira& e = Liga(sim, ESTEIRA_RT300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x10) == 1; }, 2000));
  Aguarda(100);
  // The first speed goes out (once the start is answered, however late on a loaded machine); the
  // next ones wait for its slow answer in the queue the restart drops.
  sim.AtrasoResposta(1000);
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x70) == 1; }, 2000));
  e.SetVelocidade(6);
  e.SetVelocidade(7);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x10) == 2; }, 6000));
  Aguarda(500);
  EXPECT_EQ(sim.Quadros(0x70), 1);
  EXPECT_EQ(sim.Velocidade(), 0.0f);
}

// A refused frame is sent three times, then abandoned and the console told.
TEST_F(RT300Teste, RecusaEhReenviadaEAbandonada) {
  auto& sim = Simulador<SimEsteiraRT300>();
  TEsteira& e = Liga(sim, ESTEIRA_RT300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Quadros(0x10) == 1; }, 2000));
  Aguarda(100);
  sim.Recusa(true);
  e.SetVelocidade(5);
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ComandoSemResposta) == 1; }, 7000));
  EXPECT_EQ(sim.Quadros(0x70), 3);
  Aguarda(1700);
  EXPECT_EQ(sim.Quadros(0x70), 3);
  sim.Recusa(false);
  e.SetVelocidade(8);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 8.0f; }, 2000));
}

// A stop is never abandoned: it goes out again until the treadmill answers.
TEST_F(RT300Teste, ParadaChegaDepoisDoSilencio) {
  auto& sim = Simulador<SimEsteiraRT300>();
  TEsteira& e = Liga(sim, ESTEIRA_RT300);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 6.0f; }, 2000));
  sim.Silencia(true);
  e.SetVelocidade(7);
  e.SetVelocidade(0);
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ComandoSemResposta) == 1; }, 7000));
  Aguarda(2000);
  sim.Silencia(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, 4000));
  EXPECT_EQ(sim.Quadros(0x80), 1);
}

TEST_F(RT300Teste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraRT300>();
  Liga(sim, ESTEIRA_RT300);
  SequenciaBruce(sim, 0.01f, 5000);
}
