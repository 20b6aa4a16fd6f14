#include <gtest/gtest.h>

#include "Bancada.h"
#include "ProtocoloEsteira.h"
#include "SimEsteiraKR320.h"

// The protocol's frame periods and reply deadlines run ten times faster.
class KR320Teste : public Bancada {
 protected:
  KR320Teste() { aceleracao = 10; }
};

TEST_F(KR320Teste, PartidaVelocidadeEParada) {
  auto& sim = Simulador<SimEsteiraKR320>();
  TEsteira& e = Liga(sim, ESTEIRA_KR320);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x3B, 0x32, 0x53, 0x54, 0x31, 0x37, 0x3A, 0x00}));
  Aguarda(100);
  sim.Limpa();
  e.SetVelocidade(10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos().size() == 11; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x3B, 0x32, 0x56, 0x30, 0x31, 0x30, 0x30, 0x37, 0x33, 0x3A, 0x00}));
  EXPECT_FALSE(sim.Correndo());
  Aguarda(100);
  sim.Limpa();
  // The start goes first; speed and grade wait behind it.
  e.SetInclinacao(12.5f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Inclinacao() == 12.5f; }, 2000));
  ASSERT_TRUE(e.Habilita(true));
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f; }, 3000));
  EXPECT_TRUE(sim.Recebidos().contains(Bytes({0x3B, 0x32, 0x47, 0x4F, 0x30, 0x30, 0x3A, 0x00})));
  EXPECT_TRUE(sim.Recebidos().contains(QByteArray(";2E0125")));
  e.Habilita(false);
  ASSERT_TRUE(EsperaAte([&] { return !sim.Correndo() && sim.Velocidade() == 0; }, 3000));
}

// An answer broken by a stray byte is discarded; the next whole one releases the frame.
TEST_F(KR320Teste, RespostaInterrompidaEhDescartada) {
  auto& sim = Simulador<SimEsteiraKR320>();
  TEsteira& e = Liga(sim, ESTEIRA_KR320);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  Aguarda(100);
  sim.RuidoNaResposta(true);
  e.SetVelocidade(4);
  e.SetVelocidade(5);
  // Without the resync the second speed would wait for the watchdog's 1.5 s.
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos().count(";2V") == 2; }, 1000));
  EXPECT_TRUE(sim.Recebidos().endsWith(
      QByteArray(";2V0050", 7) + ProtocoloEsteira::ChecksumKR320("2V0050", 6) + ":" + QByteArray(1, '\0')));
}

TEST_F(KR320Teste, ParadaChegaDepoisDoSilencio) {
  auto& sim = Simulador<SimEsteiraKR320>();
  TEsteira& e = Liga(sim, ESTEIRA_KR320);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 6.0f; }, 3000));
  sim.Silencia(true);
  e.SetVelocidade(7);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ComandoSemResposta) == 1; }, 7000));
  Aguarda(2000);
  sim.Silencia(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0 && !sim.Correndo(); }, 4000));
}

TEST_F(KR320Teste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraKR320>();
  Liga(sim, ESTEIRA_KR320);
  SequenciaBruce(sim, 0.01f, 5000);
}
