#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraKelvanor.h"

class KelvanorTeste : public Bancada {};

// The first speed after enabling stops the belt first, then the ticks send grade
// and speed every second.
TEST_F(KelvanorTeste, PrimeiraVelocidadeParaAntesDosTicks) {
  auto& sim = Simulador<SimEsteiraKelvanor>(7);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  sim.Limpa();
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(10);
  e.SetInclinacao(12.5f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f; }, 10000))
      << "belt at " << sim.Velocidade() << " km/h after " << sim.Recebidos().toHex(' ').toStdString();
  const QByteArray recebidos = sim.Recebidos();
  const qsizetype parada = recebidos.indexOf(Bytes({0x02, 0x54, 0x00}));
  const qsizetype velocidade = recebidos.indexOf(Bytes({0x02, 0x51, 0x56}));
  const qsizetype inclinacao = recebidos.lastIndexOf(Bytes({0x02, 0x52, 0x26}), velocidade);
  ASSERT_GE(parada, 0);
  EXPECT_GT(inclinacao, parada);
  EXPECT_GT(velocidade, inclinacao);
  EXPECT_EQ(sim.Inclinacao(), 12.5f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Contagem('Q') >= 3; }, 10000));
  EXPECT_EQ(sim.Paradas(), 2);
}

// A tick still waiting for its grade's answer when the first speed comes sends no
// speed ahead of the stop. The GUI thread, which takes the answers, stays out of its
// event loop until the tick's grade has gone out.
TEST_F(KelvanorTeste, TickEmCursoNaoAdiantaAPrimeiraVelocidade) {
  auto& sim = Simulador<SimEsteiraKelvanor>(7);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  sim.Limpa();
  ASSERT_TRUE(e.Habilita(true));
  QElapsedTimer relogio;
  relogio.start();
  while (sim.Contagem('R') == 0) {
    ASSERT_LT(relogio.elapsed(), 3000);
    QThread::msleep(2);
  }
  e.SetInclinacao(12.5f);
  e.SetVelocidade(10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f && sim.Paradas() == 2; }, 10000));
  const QByteArray recebidos = sim.Recebidos();
  EXPECT_GT(recebidos.indexOf(Bytes({0x02, 0x51, 0x56})), recebidos.indexOf(Bytes({0x02, 0x54, 0x00})));
}

// A reset whose stop is not answered sends it again until the treadmill is back.
TEST_F(KelvanorTeste, ParadaChegaDepoisDoSilencio) {
  auto& sim = Simulador<SimEsteiraKelvanor>(7);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(8);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 8.0f; }, 4000));
  sim.Silencia(true);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ParadaSemResposta) >= 1; }, 3000));
  sim.Silencia(false);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, 4000));
}

TEST_F(KelvanorTeste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraKelvanor>(7);
  Liga(sim, ESTEIRA_KELVANOR);
  SequenciaBruce(sim, 0.01f, 5000);
}

class Kelvanor300Teste : public Bancada {};

TEST_F(Kelvanor300Teste, TicksEnviamVelocidadeEInclinacao) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  EXPECT_EQ(sim.Recebidos(), Bytes({0x02, 0x54, 0x00, 0x00}));
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(10);
  e.SetInclinacao(12.5f);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f && sim.Inclinacao() == 12.5f; }, 4000));
  const QByteArray recebidos = sim.Recebidos();
  const qsizetype velocidade = recebidos.indexOf(Bytes({0x02, 0x51, 0x00, 0x64}));
  ASSERT_GE(velocidade, 0);
  EXPECT_EQ(recebidos.indexOf(Bytes({0x02, 0x52, 0x00, 0x7D})), velocidade + 4);
}

// The 'T' answer tells a low reservoir and the hours of use; one answer arriving in
// chunks is delivered once, when complete.
TEST_F(Kelvanor300Teste, RespostaDaParadaChegaAoDialogo) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  Aguarda(200);
  std::vector<QByteArray> respostasK300;
  e.OnResposta = [&](TEsteira* sender, const std::uint8_t* bytes, int n) {
    EXPECT_EQ(sender, &e);
    respostasK300.emplace_back(reinterpret_cast<const char*>(bytes), n);
  };
  sim.ReservatorioBaixo(true);
  sim.Horas(600);
  sim.RespostaEmPartes(true);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return !respostasK300.empty(); }, 2000));
  Aguarda(300);
  ASSERT_EQ(respostasK300.size(), 1u);
  EXPECT_EQ(respostasK300[0], Bytes({0x54, 0x06, 0x10, 0x01, 0x2C}));
  EXPECT_EQ(e.StatusResposta(), 0x10);
}

// Answers that come while nothing waits are dropped and never reach the dialog.
TEST_F(Kelvanor300Teste, RespostaSemPedidoEhDescartada) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  Aguarda(200);
  std::vector<QByteArray> respostasK300;
  e.OnResposta = [&](TEsteira*, const std::uint8_t* bytes, int n) {
    respostasK300.emplace_back(reinterpret_cast<const char*>(bytes), n);
  };
  sim.Envia(Bytes({0x54, 0x06, 0x10, 0x01, 0x2C}));
  Aguarda(300);
  EXPECT_TRUE(respostasK300.empty());
  EXPECT_EQ(e.Lubrifica(), ENVIO_RESPONDIDO);
  ASSERT_EQ(respostasK300.size(), 1u);
  EXPECT_EQ(respostasK300[0], Bytes({'L', 0x06, 0x00, 0x00, 0x00}));
}

TEST_F(Kelvanor300Teste, ResultadosDoEnvio) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  EXPECT_EQ(e.Lubrifica(), ENVIO_RESPONDIDO);
  EXPECT_EQ(e.AvisaReservatorioCheio(), ENVIO_RESPONDIDO);
  EXPECT_EQ(sim.Contagem('L'), 1);
  EXPECT_EQ(sim.Contagem('l'), 1);
  sim.Recusa(true);
  EXPECT_EQ(e.Lubrifica(), ENVIO_RECUSADO);
  sim.Recusa(false);
  sim.Silencia(true);
  EXPECT_EQ(e.Lubrifica(), ENVIO_SEM_RESPOSTA);
  // The console's probe: a working port that does not answer is left as it is.
  const std::uint8_t zero = 0;
  EXPECT_EQ(e.EnviaComandoK300(&zero, 1), ENVIO_SEM_RESPOSTA);
  EXPECT_TRUE(e.PortaAberta());
}

TEST_F(Kelvanor300Teste, PortaPerdidaAvisaUmaVez) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 6.0f; }, 3000));
  sim.Desconecta();
  ASSERT_TRUE(EsperaAte([&] { return Mensagens(MSG_PERDIDA) == 1; }, 4000));
  Aguarda(2500);
  EXPECT_EQ(Mensagens(MSG_PERDIDA), 1);
  EXPECT_EQ(Falhas(FalhaEsteira::PortaPerdida), 1);
  EXPECT_FALSE(e.Habilitada());
  EXPECT_FALSE(e.PortaAberta());
  // The console's probe now finds the port unusable.
  const std::uint8_t zero = 0;
  EXPECT_NE(e.EnviaComandoK300(&zero, 1), ENVIO_RESPONDIDO);
}

TEST_F(Kelvanor300Teste, SequenciaBruce) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  Liga(sim, ESTEIRA_KELVANOR_300);
  SequenciaBruce(sim, 0.01f, 5000);
}
