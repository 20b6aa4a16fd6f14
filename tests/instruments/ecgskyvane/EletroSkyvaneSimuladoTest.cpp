#include <gtest/gtest.h>

#include "../ecg/CorridaSemFio.h"
#include "TEletroSkyvane.h"

namespace {
std::unique_ptr<TEletroBluetooth> PeloReceptor() {
  auto e = std::make_unique<TEletroSkyvane>(CorridaSemFio::Config());
  e->SetTemposReceptor(5000, 100, 100);
  return e;
}
}  // namespace

TEST(EletroSkyvaneSimulado, MinutoDeEcgEReceptorDesligadoNoFim) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(0, 20));
  CorridaSemFio::MinutoDeEcg(sim, PeloReceptor);
  EXPECT_FALSE(sim.ReceptorLigado());
}

TEST(EletroSkyvaneSimulado, RampaComFalhas) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(0, 20));
  CorridaSemFio::RampaComFalhas(sim, PeloReceptor);
}

TEST(EletroSkyvaneSimulado, SilencioDaCodigo7) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(0, 20));
  CorridaSemFio::SilencioDaCodigo7(sim, PeloReceptor);
}

// A receiver that never reports ready: code 5; any later command switches it off.
TEST(EletroSkyvaneSimulado, ReceptorNuncaProntoDaCodigo5) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(0, 20));
  sim.NuncaPronto(true);
  TEletroSkyvane e(CorridaSemFio::Config());
  e.SetTemposReceptor(300, 0, 0);
  ASSERT_EQ(e.CodigoErro(), 0);
  e.Sincroniza();
  EXPECT_EQ(e.CodigoErro(), ErroSincronizacao);
  EXPECT_TRUE(sim.ReceptorLigado());
  e.Comando(ComandoIniciar);
  EXPECT_FALSE(sim.ReceptorLigado());
  EXPECT_FALSE(e.AquisicaoRodando());
  EXPECT_TRUE(sim.Comandos().empty());
}

TEST(EletroSkyvaneSimulado, SemReceptorDaCodigo9) {
  TEletroSkyvane e(CorridaSemFio::Config());
  EXPECT_EQ(e.CodigoErro(), ErroInicializacao);
}
