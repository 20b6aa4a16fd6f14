#include <gtest/gtest.h>

#include "../ecg/CorridaSemFio.h"
#include "TCommEletroBluetooth.h"

namespace {
constexpr int Porta = 12;

std::unique_ptr<TEletroBluetooth> NaPorta12() {
  return std::make_unique<TEletroBluetooth>(CorridaSemFio::Config(), "\\\\.\\COM12");
}
}  // namespace

TEST(EletroBluetoothSimulado, MinutoDeEcg) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  ASSERT_TRUE(sim.Valido());
  CorridaSemFio::MinutoDeEcg(sim, NaPorta12);
}

TEST(EletroBluetoothSimulado, RampaComFalhas) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  CorridaSemFio::RampaComFalhas(sim, NaPorta12);
}

TEST(EletroBluetoothSimulado, SilencioDaCodigo7) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  CorridaSemFio::SilencioDaCodigo7(sim, NaPorta12);
}

// The port is opened exclusively, raw at 460800 baud; a missing port gives code 9.
TEST(EletroBluetoothSimulado, PortaExclusivaELinha) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  auto e = NaPorta12();
  ASSERT_EQ(e->CodigoErro(), 0);
  TCommEletroBluetooth outro("COM12");
  EXPECT_EQ(outro.Abre(), 9);
  e.reset();
  EXPECT_EQ(outro.Abre(), 0);
  outro.Fecha();
  TEletroBluetooth semPorta(CorridaSemFio::Config(), "\\\\.\\COM13");
  EXPECT_EQ(semPorta.CodigoErro(), ErroInicializacao);
}

TEST(EletroBluetoothSimulado, NoCarregadorDaCodigo11) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  sim.NoCarregador(true);
  auto e = NaPorta12();
  e->Sincroniza();
  EXPECT_EQ(e->CodigoErro(), ErroCarregador);
}
