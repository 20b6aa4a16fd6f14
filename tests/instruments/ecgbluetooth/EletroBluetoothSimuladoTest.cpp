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

// A module that fell silent (code 7) and came back streaming data bytes 'n' (0x6E): the object in
// error still tells it to stop when it is released, so the next object's handshake hears only
// answers and connects instead of taking a data byte for "on its charger".
TEST(EletroBluetoothSimulado, LiberadoEmErroParaOModuloEAReconexaoConecta) {
  SimModuloSemFio sim(CorridaSemFio::Simulador(Porta, 10));
  CorridaEletro corrida;
  auto e = NaPorta12();
  CorridaEletro::Conecta(*e);
  ASSERT_EQ(e->CodigoErro(), 0);
  e->SetIntervaloLeitura(1);
  ASSERT_TRUE(corrida.Roda(*e, 1200, 10000));
  sim.TocaFonte([] {
    std::array<int, 9> a;
    a.fill(0x6E6E);
    return a;
  });
  sim.Silencio(true);
  ASSERT_TRUE(Aguarda([&] { return e->CodigoErro() == ErroLeituraDados; }, 20000));
  const long long antes = sim.AmostrasEnviadas();
  sim.Silencio(false);
  ASSERT_TRUE(Aguarda([&] { return sim.AmostrasEnviadas() > antes + 600; }, 10000));
  e.reset();
  EXPECT_FALSE(sim.Transmitindo());
  EXPECT_EQ(sim.Comandos().back(), 'P');

  auto novo = NaPorta12();
  novo->DescartaEntrada();
  CorridaEletro::Conecta(*novo);
  EXPECT_EQ(novo->CodigoErro(), 0) << novo->GetMensagemErro().toStdString();
}
