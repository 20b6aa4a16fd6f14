#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraTrackmaster.h"

class TrackmasterTeste : public Bancada {};

// The first speed asks for the ready state, starts the belt and then sets the speed;
// every answer comes back as an echo.
TEST_F(TrackmasterTeste, PartidaEVelocidade) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos() == Bytes({0xAA}); }, 2000));
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(12.5f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 12.5f; }, 3000));
  EXPECT_EQ(sim.Recebidos().mid(1).toHex(' '),
            Bytes({0xC0, '1', 0xA1, 0xB1, 0xA3, 0x30, 0x31, 0x32, 0x35}).toHex(' '));
  EXPECT_TRUE(e.Partida());
  e.SetInclinacao(7);
  ASSERT_TRUE(EsperaAte(
      [&] {
        return sim.Recebidos().endsWith(Bytes({0xA4, 0x30, 0x30, 0x37, 0x30}));
      },
      2000));
  e.SetVelocidade(4.6f);
  ASSERT_TRUE(EsperaAte(
      [&] {
        return sim.Recebidos().endsWith(
            QByteArray("\xA3"
                       "0046"));
      },
      2000));
  EXPECT_EQ(sim.Partidas(), 1);
}

TEST_F(TrackmasterTeste, DesabilitadaOuParadaNaoEnvia) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  EXPECT_EQ(e.SetVelocidade(8), 8.0f);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(0);
  Aguarda(500);
  EXPECT_EQ(sim.Recebidos(), Bytes({0xAA}));
  EXPECT_EQ(e.VelocidadeAtual(), 0.0f);
}

TEST_F(TrackmasterTeste, VelocidadeZeroParaAEsteira) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 5.0f; }, 3000));
  e.SetVelocidade(0);
  ASSERT_TRUE(EsperaAte([&] { return !sim.Correndo(); }, 3000));
  ASSERT_TRUE(EsperaAte([&] { return !e.Partida(); }, 1000));
  EXPECT_EQ(sim.Velocidade(), 0.0f);
}

// Disabling a running belt asks its state, stops it and brings the grade to 0.
TEST_F(TrackmasterTeste, DesabilitarParaAEsteiraEmMovimento) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(e.Habilita(true));
  e.SetInclinacao(10);
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 5.0f; }, 3000));
  sim.Limpa();
  e.Habilita(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Inclinacao() == 0 && !sim.Correndo(); }, 3000));
  EXPECT_TRUE(sim.Recebidos().startsWith(Bytes({0xC0, '3', 0xA2, 0xB2, 0xA4, '0', '0', '0', '0'})));
  EXPECT_FALSE(e.Partida());
}

// A start that gets no answer is reported, not taken as success.
TEST_F(TrackmasterTeste, PartidaSemRespostaEhAvisada) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  sim.IgnoraPartida(true);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::PartidaSemResposta) == 1; }, 6000));
  // The start may have reached the belt: a stop is still sent.
  sim.IgnoraPartida(false);
  e.SetVelocidade(0);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 3000));
}

// A stop given while the treadmill is away is repeated until it comes back.
TEST_F(TrackmasterTeste, ParadaChegaDepoisDoSilencio) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 6.0f; }, 3000));
  sim.Silencia(true);
  e.SetVelocidade(0);
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ParadaSemResposta) >= 1; }, 3000));
  EXPECT_TRUE(e.Partida());
  Aguarda(1500);
  sim.Silencia(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0 && !sim.Correndo(); }, 4000));
  ASSERT_TRUE(EsperaAte([&] { return !e.Partida(); }, 1000));
}

TEST_F(TrackmasterTeste, ReiniciaLimpaAPartida) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = Liga(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 5.0f; }, 3000));
  EXPECT_TRUE(e.Reinicia());
  EXPECT_FALSE(e.Partida());
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, 2000));
  // The next start goes through the handshake again.
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(3);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 3.0f; }, 3000));
  EXPECT_EQ(sim.Partidas(), 2);
}

TEST_F(TrackmasterTeste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  Liga(sim, ESTEIRA_TRACKMASTER);
  SequenciaBruce(sim, 0.01f, 5000);
}
