#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "../EntradaLimitada.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TMediasEletro.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"
#include "Espera.h"

namespace {
// A database and settings for an exam without treadmill control or analyzer, both filters off.
void PreparaAquisicao() {
  GravaBaseExameSimples("Paciente Aquisicao", 70);
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteBool("Geral", "FiltroRede", false);
  registro.WriteBool("Geral", "FiltroMuscular", false);
}

// Every channel carries (n mod 4093) - 2046 for sample n: no whole number of strips spans whole periods.
constexpr int PeriodoRampa = 4093;
SimModuloUSB::Fonte RampaLonga() {
  auto n = std::make_shared<long long>(0);
  return [n] {
    std::array<int, 9> v;
    v.fill(static_cast<int>((*n)++ % PeriodoRampa) - PeriodoRampa / 2);
    return v;
  };
}
}  // namespace

// The GUI thread stalls for ten strips of the module at ten times real time: afterwards every strip is in
// the rhythm file, in sequence (lead I is the module's ramp without a gap), and no strip was dropped.
TEST(AquisicaoConsole, FaixasDeRitmoSobrevivemAJanelaParada) {
  PastasNovas pastas;
  PreparaAquisicao();
  SimModuloUSB::Config config;
  config.Velocidade = 10;
  SimModuloUSB modulo(config);
  modulo.TocaFonte(RampaLonga());
  RespondedorFila respostas;
  bool semEletro = true, parou = false, gravacaoEncerrada = false;
  int fase = 0, antesDaParada = 0, aposAParada = 0, s = 0;
  long long inicio = 0, fim = 0;
  std::uint64_t sobrecargas = 1;
  std::vector<std::int16_t> di;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    if (semEletro) return DescartaExameESai(janela, respostas);
    s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
    // Past the acquisition's warm-up: the line filter's delay line starts empty, so the first
    // samples after the module starts are zeros (a loaded machine reached F1 239 samples in).
    EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= s; }, 30000);
    ComecaExame(janela);
    fase = janela.Fase;
    QTest::keyClick(&janela, Qt::Key_F1);
    inicio = janela.Eletro()->AmostrasProcessadas();
    EsperaAte([] { return pRitmoOnLine->NumeroRegistros >= 1; }, 30000);

    // The window handles nothing while the module completes ten strips.
    antesDaParada = pRitmoOnLine->NumeroRegistros;
    const long long alvo = janela.Eletro()->AmostrasProcessadas() + 10LL * s;
    QElapsedTimer limite;
    limite.start();
    while (janela.Eletro()->AmostrasProcessadas() < alvo && limite.elapsed() < 60000)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    parou = janela.Eletro()->AmostrasProcessadas() >= alvo;
    EsperaAte([&] { return pRitmoOnLine->NumeroRegistros >= antesDaParada + 10; }, 30000);
    aposAParada = pRitmoOnLine->NumeroRegistros;

    // Stopping the chronometer ends the recording with the strip in progress.
    QTest::keyClick(&janela, Qt::Key_F1);
    fim = janela.Eletro()->AmostrasProcessadas();
    gravacaoEncerrada = EsperaAte([&] { return janela.Habilitado("pToolbarButtonRitmo"); }, 30000);
    sobrecargas = pRitmoOnLine->Sobrecargas();
    TRitmoOffLine leitor(pRitmoOnLine->GetHandle(), pRitmoOnLine->NumeroRegistros);
    for (int k = 0; k < pRitmoOnLine->NumeroRegistros && leitor.LeRegistro(k); ++k)
      di.insert(di.end(), leitor.AmostrasCompletas[0].begin(), leitor.AmostrasCompletas[0].end());
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro) << respostas.Textos().join("|").toStdString();
  EXPECT_EQ(fase, 30);
  ASSERT_TRUE(parou);
  EXPECT_GE(aposAParada - antesDaParada, 10);
  EXPECT_TRUE(gravacaoEncerrada);
  EXPECT_EQ(sobrecargas, 0u);
  ASSERT_GT(s, 0);
  const long long faixas = static_cast<long long>(di.size()) / s;
  EXPECT_GE(faixas, (fim - inicio) / s);
  EXPECT_LE(faixas, (fim - inicio) / s + 2);
  for (std::size_t i = 1; i < di.size(); ++i) {
    const int passo = di[i] - di[i - 1];
    ASSERT_TRUE(passo == 1 || passo == 1 - PeriodoRampa) << "sample " << i << " of strip " << i / s << ": " << passo;
  }
}

// Every 15 s of exercise the trend takes the module's ST level of the rhythm lead (12 leads, lead I as the
// rhythm lead), in mV.
TEST(AquisicaoConsole, TendenciaSTTomaONivelDoCanalDeRitmo) {
  PastasNovas pastas;
  PreparaAquisicao();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "NumeroDerivacoes", 12);
  registro.WriteInteger("Registro", "NumeroCanalRitmo", 0);
  SimModuloUSB::Config config;
  config.Velocidade = 10;
  SimModuloUSB modulo(config);
  TParametrosEcg ecg;
  ecg.Bpm = 75;
  ecg.STmV = -0.25;  // lead I: 0.6 of it
  modulo.TocaEcg(ecg);
  RespondedorFila respostas;
  bool semEletro = true, medias = false, estavel = false;
  TMediasEletro instantaneo;
  float anexado = 1;
  int pontos = 0, canalRitmo = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    semEletro = janela.SemEletro;
    if (semEletro) return DescartaExameESai(janela, respostas);
    ComecaExame(janela);
    TMediasEletro m;
    medias = EsperaAte([&] { return janela.Eletro()->PegaMedias(m); }, 30000);
    // Fifteen ticks append one point; taken again until no new block of beats came in between.
    for (int tentativa = 0; tentativa < 20 && !estavel; ++tentativa) {
      TMediasEletro antes;
      janela.Eletro()->PegaMedias(antes);
      for (int t = 0; t < 15; ++t) {
        janela.OnTimerCronometro();
        QCoreApplication::processEvents();
      }
      janela.Eletro()->PegaMedias(instantaneo);
      estavel = antes.NivelST == instantaneo.NivelST;
    }
    const QByteArray& st = *janela.StreamST;
    pontos = static_cast<int>(st.size() / 4);
    const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(st.constData() + st.size() - 4);
    std::memcpy(&anexado, &bits, 4);
    canalRitmo = pFrmDialogoConfigGerais->NumeroCanalRitmo;
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_FALSE(semEletro) << respostas.Textos().join("|").toStdString();
  ASSERT_TRUE(medias);
  ASSERT_EQ(canalRitmo, 0);
  ASSERT_TRUE(estavel);
  EXPECT_GE(pontos, 1);
  EXPECT_EQ(anexado, instantaneo.NivelST[0]);
  EXPECT_NEAR(anexado, -0.15, 0.03);
  EXPECT_GT(std::abs(instantaneo.NivelST[1] - instantaneo.NivelST[0]), 0.05) << "lead II is not the rhythm lead";
}
