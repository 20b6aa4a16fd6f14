#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

#include "CorridaEletro.h"
#include "ProgressoVisto.h"
#include "SimModuloSemFio.h"
#include "TEletroBluetooth.h"

// End-to-end runs of a wireless module object against the block-protocol simulator, the same for the
// Bluetooth link and the USB receiver. fabrica() makes a new object on the simulator's link.
namespace CorridaSemFio {

inline SimModuloSemFio::Config Simulador(int porta, double velocidade) {
  SimModuloSemFio::Config c;
  c.Porta = porta;
  c.Velocidade = velocidade;
  c.DivisaoCalibracao = 17;
  c.PalavrasGanho = {328, 328, 328, 328, 328, 328, 328, 328, 164};
  return c;
}

inline TConfiguracaoEletro Config(int intervalo = 5) {
  TConfiguracaoEletro c = ConfigEletro(600);
  c.IntervaloLeitura = intervalo;
  return c;
}

// The console's connect steps, 60 s of a 75-bpm ECG, stop; twice, with a new object each time.
template <typename Fabrica>
void MinutoDeEcg(SimModuloSemFio& sim, Fabrica fabrica) {
  for (int objeto = 0; objeto < 2; ++objeto) {
    SCOPED_TRACE(objeto);
    TParametrosEcg p;
    p.Bpm = 75;
    p.RuidoMv = 0.02;
    sim.TocaEcg(p);
    sim.DefineBateria(80, false);
    std::unique_ptr<TEletroBluetooth> e = fabrica();
    CorridaEletro corrida;
    {
      ProgressoVisto progresso;
      CorridaEletro::Conecta(*e);
      ASSERT_EQ(e->CodigoErro(), 0) << e->GetMensagemErro().toStdString();
      EXPECT_EQ(progresso.Posicoes, (std::vector<int>{40, 50}));  // the reply comes in two parts
    }
    EXPECT_EQ(e->GetNroDeSerie(), "12345");
    EXPECT_EQ(e->GetFWVersion(), "SF2.1");
    EXPECT_EQ(e->Ganho(12), 131072);
    EXPECT_EQ(e->Offset(12), 18);
    ASSERT_TRUE(corrida.Roda(*e, 600 * 60, 30000)) << e->AmostrasProcessadas();
    EXPECT_EQ(e->AmostrasEntreStatus, 1200);
    EXPECT_EQ(e->CargaBateria, 80);
    EXPECT_EQ(e->ProblemaBateria, 0);
    e->Comando(ComandoParar);
    e->SetRitmoOnLine(nullptr);
    e.reset();
    const auto fcs = corrida.Janela.Valores(EventoFC);
    ASSERT_GT(fcs.size(), 50u);
    for (std::size_t i = 12; i < fcs.size(); ++i) ASSERT_NEAR(fcs[i], 75, 1) << i;
    EXPECT_GE(corrida.Janela.Conta(EventoEletrodos), 25);
    const auto faixas = corrida.Faixas();
    ASSERT_GE(faixas.size(), 7u);
    EXPECT_EQ(corrida.Janela.Conta(EventoFaixaRitmo), static_cast<int>(faixas.size()));
    EXPECT_NEAR(faixas.back().FC, 75, 1);
    const std::string comandos = sim.Comandos();
    // ('l' may be purged before it went out: the information request purges both directions.)
    EXPECT_NE(comandos.find("MTSEO"), std::string::npos);
    EXPECT_EQ(comandos.back(), 'P');
    EXPECT_EQ(std::count(comandos.begin(), comandos.end(), 'N'), 0);
  }
}

// Two minutes of the ramp with a damaged block, a lost block and a pause request of the module: the
// strips put together have no gap and no repeat; each fault asked for a resend.
template <typename Fabrica>
void RampaComFalhas(SimModuloSemFio& sim, Fabrica fabrica) {
  sim.TocaRampa();
  std::unique_ptr<TEletroBluetooth> e = fabrica();
  CorridaEletro corrida;
  CorridaEletro::Conecta(*e);
  ASSERT_EQ(e->CodigoErro(), 0) << e->GetMensagemErro().toStdString();
  e->SetFiltroRede(false);
  e->SetFiltroMuscular(false);
  int falha = 0;
  ASSERT_TRUE(corrida.Roda(*e, 600 * 120, 40000, [&](long long n) {
    if (falha == 0 && n > 600 * 20) sim.DanificaProximoBloco();
    if (falha == 1 && n > 600 * 50) sim.PerdeProximoBloco();
    if (falha == 2 && n > 600 * 80) sim.PedePausa();
    if (n > 600 * (20 + 30 * falha)) ++falha;
  })) << e->AmostrasProcessadas();
  e->Comando(ComandoParar);
  e->SetRitmoOnLine(nullptr);
  const std::vector<std::int16_t> di = corrida.Canal(0), v1 = corrida.Canal(6);
  ASSERT_GE(di.size(), 600u * 110);
  EXPECT_EQ(CorridaEletro::QuebraDaRampa(di, 300), -1);
  EXPECT_EQ(CorridaEletro::QuebraDaRampa(v1, 300), -1);
  const std::string comandos = sim.Comandos();
  EXPECT_GE(std::count(comandos.begin(), comandos.end(), 'N'), 2);
  EXPECT_GE(sim.BlocosReenviados(), 2);
  // The module's pause request: 'P' at once, 'O' once it fell silent.
  const auto pausa = comandos.rfind("PO");
  EXPECT_NE(pausa, std::string::npos);
  EXPECT_GT(pausa, comandos.find("EO"));
}

// Silence after data: polls, then code 7 stops the thread. Also when the last block before the
// silence came damaged: the resend asked for is not answered, or is answered while no new block comes.
template <typename Fabrica>
void SilencioDaCodigo7(SimModuloSemFio& sim, Fabrica fabrica) {
  const struct {
    const char* Nome;
    bool Danificado, Reenvia;
  } casos[] = {
      {"silencio", false, false},
      {"bloco danificado sem resposta", true, false},
      {"bloco danificado, so reenvios", true, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    CorridaEletro corrida;  // outlives e, whose thread writes to its recorder until e is destroyed
    std::unique_ptr<TEletroBluetooth> e = fabrica();
    CorridaEletro::Conecta(*e);
    ASSERT_EQ(e->CodigoErro(), 0);
    e->SetIntervaloLeitura(1);
    ASSERT_TRUE(corrida.Roda(*e, 1200, 10000));
    const std::size_t antes = sim.Comandos().size();
    const int reenviados = sim.BlocosReenviados();
    if (caso.Danificado)
      sim.SilencioAposBlocoDanificado(caso.Reenvia);
    else
      sim.Silencio(true);
    EXPECT_TRUE(Aguarda([&] { return e->CodigoErro() == ErroLeituraDados; }, 20000));
    sim.Silencio(false);
    // Twenty polls since the start (the first may come before the silence, in a pause of the stream); the
    // simulator may still be reading the last of them.
    const auto polls = [&sim] {
      const std::string c = sim.Comandos();
      return std::count(c.begin() + static_cast<long>(c.rfind('O')), c.end(), 'R');
    };
    EXPECT_TRUE(Aguarda([&] { return polls() >= 20; }, 20000)) << polls();
    const std::string comandos = sim.Comandos();
    if (caso.Danificado) {
      EXPECT_NE(comandos.find('N', antes), std::string::npos);
    }
    if (caso.Reenvia) {
      EXPECT_GT(sim.BlocosReenviados(), reenviados);
    }
    EXPECT_EQ(e->GetMensagemErro(), "Erro ao ler dados do eletrocardiógrafo");
  }
}

}  // namespace CorridaSemFio
