#include <gtest/gtest.h>

#include "../ecg/CorridaEletro.h"
#include "../ecg/ProgressoVisto.h"
#include "SimModuloUSBR2.h"
#include "TEletroUSBR2.h"

namespace {
TConfiguracaoEletro ConfigR2() {
  TConfiguracaoEletro c = ConfigEletro(600);
  c.IntervaloLeitura = 5;
  return c;
}

SimModuloUSBR2::Config Simulador() {
  SimModuloUSBR2::Config c;
  c.Velocidade = 20;
  c.DivisaoCalibracao = 17;
  c.PalavrasGanho = {328, 328, 328, 328, 328, 328, 328, 328, 164};
  return c;
}

// One module for the whole program: every open of the link waits 3 s for the module's restart.
class EletroUSBR2Simulado : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimModuloUSBR2(Simulador()); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  static SimModuloUSBR2* sim_;
};
SimModuloUSBR2* EletroUSBR2Simulado::sim_ = nullptr;
}  // namespace

// The console's connect steps, then 60 s of a 75-bpm ECG: heart rate, strips with their events, the
// electrode status posted every 300 frames, lead-off told to the module; two objects in a row alike.
TEST_F(EletroUSBR2Simulado, ConexaoCalibracaoEMinutoDeEcg) {
  for (int objeto = 0; objeto < 2; ++objeto) {
    SCOPED_TRACE(objeto);
    TParametrosEcg p;
    p.Bpm = 75;
    p.RuidoMv = 0.02;
    sim_->TocaEcg(p);
    sim_->DefineStatus(0);
    const int reinicios = sim_->Reinicios();
    auto e = std::make_unique<TEletroUSBR2>(ConfigR2());
    EXPECT_EQ(sim_->Reinicios(), reinicios + 1);  // the latch pulse at open
    ProgressoVisto progresso;
    CorridaEletro corrida;
    CorridaEletro::Conecta(*e);
    ASSERT_EQ(e->CodigoErro(), 0) << e->GetMensagemErro().toStdString();
    EXPECT_EQ(e->GetNroDeSerie(), "DVW USBR2 2001");
    EXPECT_EQ(e->GetFWVersion(), "R2V1.3");
    EXPECT_EQ(e->Ganho(12), 131072);
    EXPECT_EQ(e->Ganho(7), 65536);
    EXPECT_EQ(e->Offset(12), -23);
    EXPECT_EQ(progresso.Posicoes.back(), 30 + 36);
    bool soltou = false;
    ASSERT_TRUE(corrida.Roda(*e, 600 * 60, 30000, [&](long long n) {
      if (!soltou && n > 600 * 40) {
        sim_->DefineStatus(0x1034);
        soltou = true;
      }
    }));
    e->Comando(ComandoParar);
    e->SetRitmoOnLine(nullptr);
    e.reset();
    const auto fcs = corrida.Janela.Valores(EventoFC);
    ASSERT_GT(fcs.size(), 50u);
    for (std::size_t i = 12; i < fcs.size(); ++i) ASSERT_NEAR(fcs[i], 75, 1) << i;
    const auto status = corrida.Janela.Valores(EventoEletrodos);
    ASSERT_GE(status.size(), 100u);
    EXPECT_EQ(status.front(), 0);
    EXPECT_EQ(status.back(), 0x8034);
    const auto faixas = corrida.Faixas();
    ASSERT_GE(faixas.size(), 7u);
    EXPECT_EQ(corrida.Janela.Conta(EventoFaixaRitmo), static_cast<int>(faixas.size()));
    EXPECT_NEAR(faixas.back().FC, 75, 1);
    const std::string comandos = sim_->Comandos();
    EXPECT_NE(comandos.find("VlMTSO"), std::string::npos);
    EXPECT_EQ(comandos.substr(comandos.size() - 2), "JP");
  }
}

// Two minutes of the ramp: the strips put together have no gap and no repeat.
TEST_F(EletroUSBR2Simulado, NenhumaAmostraPerdida) {
  sim_->TocaRampa();
  sim_->DefineStatus(0);
  TEletroUSBR2 e(ConfigR2());
  CorridaEletro corrida;
  CorridaEletro::Conecta(e);
  ASSERT_EQ(e.CodigoErro(), 0);
  e.SetFiltroRede(false);
  e.SetFiltroMuscular(false);
  ASSERT_TRUE(corrida.Roda(e, 600 * 120, 30000));
  e.Comando(ComandoParar);
  e.SetRitmoOnLine(nullptr);
  const std::vector<std::int16_t> di = corrida.Canal(0), v6 = corrida.Canal(11);
  ASSERT_GE(di.size(), 600u * 110);
  EXPECT_EQ(CorridaEletro::QuebraDaRampa(di, 300), -1);
  EXPECT_EQ(CorridaEletro::QuebraDaRampa(v6, 300), -1);
  EXPECT_EQ(corrida.Ritmo().Sobrecargas(), 0u);
}
