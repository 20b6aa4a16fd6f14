/*
 * Exercises the ambient air check from its arithmetic up to its dialog, and then the small dialog
 * that waits for a MetaSoft calibration. In the fixture, simulated frames reach the analyzer
 * object through a port, its calibration callback hands the fractions to the dialog, and the
 * dialog feeds them to the verdict logic. Message boxes are answered and recorded by a queue,
 * which lets the tests read their texts. The analyzer must be open before the dialog's start
 * button is clicked, since starting depends on its state.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ApoioGas.h"
#include "DVLTrend.h"
#include "Dialogs.h"
#include "EsperaEventos.h"
#include "SimMetalyzer.h"
#include "TMetalyzerII.h"
#include "TestEnv.h"
#include "TpFrmCalArAmbienteMetalyzer.h"
#include "TpFrmCalMetasoft.h"
#include "VerificacaoArAmbiente.h"

// The strips are linear and centred on 50: O2 moves 50 points per 0.10 around 20.93, CO2 50 points
// per 0.05 around 0.03. So 20.83 gives 0 and 21.03 gives 100.
TEST(VerificacaoArAmbiente, PontosDasTiras) {
  EXPECT_EQ(VerificacaoArAmbiente::PontoO2(20.93f), 50);
  EXPECT_EQ(VerificacaoArAmbiente::PontoCO2(0.03f), 50);
  EXPECT_EQ(VerificacaoArAmbiente::PontoO2(20.83f), 0);
  EXPECT_EQ(VerificacaoArAmbiente::PontoO2(21.03f), 100);
  EXPECT_EQ(VerificacaoArAmbiente::PontoCO2(0.08f), 100);
}

TEST(VerificacaoArAmbiente, Vereditos) {
  struct Caso {
    const char* nome;
    float o2[2], co2[2];  // alternating values
    int emValor;          // value that gives the verdict, 0 none within 20
    VerificacaoArAmbiente::Veredito veredito;
  };
  const Caso casos[] = {
      {"estavel", {20.95f, 20.95f}, {0.04f, 0.04f}, 10, VerificacaoArAmbiente::Aprovado},
      {"ruido", {20.90f, 20.96f}, {0.03f, 0.03f}, 15, VerificacaoArAmbiente::Reprovado},
      {"fora", {20.20f, 20.20f}, {0.03f, 0.03f}, 15, VerificacaoArAmbiente::Reprovado},
      // Just inside the spread limit: in float, x² near 21 % would swamp it.
      {"limite", {20.935f, 20.945f}, {0.03f, 0.03f}, 10, VerificacaoArAmbiente::Aprovado},
  };
  // Twenty values are offered although the verdict falls at the 10th or 15th: stable air passes as
  // soon as ten values are in, while noise or a wrong level is refused at fifteen. The rest show
  // that a verdict is given once per run, until Reinicia. Since i starts at 1, the second value of
  // each pair goes in first.
  for (const Caso& c : casos) {
    VerificacaoArAmbiente v;
    v.Reinicia();
    int veredictos = 0;
    for (int i = 1; i <= 20; ++i) {
      const auto r = v.Adiciona(c.o2[i % 2], c.co2[i % 2]);
      if (r == VerificacaoArAmbiente::Nenhum) continue;
      ++veredictos;
      EXPECT_EQ(i, c.emValor) << c.nome;
      EXPECT_EQ(r, c.veredito) << c.nome;
    }
    EXPECT_EQ(veredictos, 1) << c.nome;
    v.Reinicia();
    EXPECT_EQ(v.Contagem(), 0);
  }
}

TEST(VerificacaoArAmbiente, DesvioEmDupla) {
  std::array<float, 10> h{};
  for (int i = 0; i < 10; ++i) h[static_cast<std::size_t>(i)] = i % 2 ? 20.94f : 20.93f;
  // Double matters here: the squares are near 438, where neighbouring floats lie about 0.00003
  // apart, while a deviation of 0.005 squared is only 0.000025.
  double media = 0, desvio = 0;
  VerificacaoArAmbiente::MediaDesvio(h, 10, media, desvio);
  EXPECT_NEAR(media, 20.935, 1e-5);
  EXPECT_NEAR(desvio, 0.005477, 1e-5);
}

class CalibracaoArAmbiente : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must precede LigaPorta and Abre, so that simulator and analyzer look for the port in the
    // same fresh folder.
    qputenv("VORAN_PORTAS", TestEnv::NovaPasta().toLocal8Bit());
    ASSERT_TRUE(sim.LigaPorta(2));
    m.Porta = 2;
    ASSERT_TRUE(m.Abre());
    dlg = std::make_unique<TpFrmCalArAmbienteMetalyzer>();
    dlg->Metalyzer = &m;
    // Goes through the global pointer, which is null once the dialog is destroyed, so a late frame
    // is dropped. The members are destroyed in reverse order, so the dialog goes before the
    // analyzer it points to.
    m.OnCalDataReady = [](TCortex*, float& fo2, float& fco2) {
      if (pFrmCalArAmbienteMetalyzer) pFrmCalArAmbienteMetalyzer->AdicionaMedida(fo2, fco2);
    };
    dlg->show();
  }

  // The same button starts and stops, so its caption tells which state the click led to. While a
  // run is on, Ok stays disabled.
  void Inicia() {
    QTest::mouseClick(dlg->pBotaoIniciaPara, Qt::LeftButton);
    ASSERT_EQ(dlg->pBotaoIniciaPara->text(), "&Parar");
    ASSERT_FALSE(dlg->pBotaoOk->isEnabled());
  }

  // Sends one ambient frame and then n fraction frames, alternating from o2a: with n = 15 the last
  // frame, i = 14, carries o2a again.
  void Fracoes(int n, double o2a, double o2b, double co2) {
    sim.EnviaQuadro(SimMetalyzer::QuadroAmbiente(22.5, 1013));
    for (int i = 0; i < n; ++i) sim.EnviaQuadro(SimMetalyzer::QuadroFracoes(i % 2 ? o2b : o2a, co2));
  }

  RespondedorFila respostas;
  SimMetalyzer sim;
  TMetalyzerII m;
  std::unique_ptr<TpFrmCalArAmbienteMetalyzer> dlg;
};

TEST_F(CalibracaoArAmbiente, DezParesEstaveisAprovam) {
  EXPECT_EQ(pFrmCalArAmbienteMetalyzer, dlg.get());
  Inicia();
  Fracoes(10, 20.95, 20.95, 0.04);
  ASSERT_TRUE(EsperaProcessandoEventos(5000, [&] { return !respostas.Perguntas().isEmpty(); }));
  EXPECT_EQ(respostas.Textos(), QStringList{"Calibração concluída."});
  EXPECT_TRUE(m.Calibrado());
  EXPECT_FALSE(m.TemBit(TAnalisador::BitArAmbiente));
  EXPECT_EQ(dlg->pBotaoIniciaPara->text(), "&Iniciar");
  EXPECT_TRUE(dlg->pBotaoOk->isEnabled());
  // The fields use a decimal comma. The pressure arrives as 1013 and is shown in mmHg: 1013 *
  // 0.7500617 = 759.8, rounded to 760.
  EXPECT_EQ(dlg->pEditO2->text(), "20,95");
  EXPECT_EQ(dlg->pEditCO2->text(), "0,04");
  EXPECT_EQ(dlg->pEditTa->text(), "22,5");
  EXPECT_EQ(dlg->pEditPa->text(), "760");
  EXPECT_EQ(dlg->pTrendO2->Count(), 10);
  // 20.95 is 0.02 above the centre, and 0.02 * 500 + 50 = 60.
  EXPECT_EQ(dlg->pTrendO2->Get(9), 60);
  EXPECT_EQ(sim.Contagem(0xB9), 1);
}

TEST_F(CalibracaoArAmbiente, RuidoReprovaUmaVez) {
  Inicia();
  Fracoes(15, 20.90, 20.96, 0.03);
  ASSERT_TRUE(EsperaProcessandoEventos(5000, [&] { return !respostas.Perguntas().isEmpty(); }));
  // The extra 100 ms gives a second message time to appear before they are counted.
  EsperaProcessandoEventos(100);
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  const PerguntaDialogo p = respostas.Perguntas()[0];
  // The O2 shown is the last value received, 20.90, and not the mean of the run, which would be
  // near 20.93.
  EXPECT_EQ(
      p.texto,
      "Os parâmetros medidos estão fora do limite.\nÉ aconselhavel a execução de uma calibração com gás.\n"
      "%O2 = 20,90 %CO2 = 0,03");
  EXPECT_EQ(p.titulo, "Metalyzer II");
  EXPECT_EQ(p.icone, IconeDialogo::Aviso);
  EXPECT_FALSE(m.Calibrado());
  EXPECT_EQ(dlg->pBotaoIniciaPara->text(), "&Iniciar");
  // A later verdict of the same run is not shown.
  for (int i = 0; i < 10; ++i) dlg->AdicionaMedida(20.93f, 0.03f);
  EsperaProcessandoEventos(100);
  EXPECT_EQ(respostas.Perguntas().size(), 1);
}

TEST_F(CalibracaoArAmbiente, PararNaoDaVeredito) {
  Inicia();
  Fracoes(5, 20.95, 20.95, 0.04);
  // The stop has to come in the middle of a run, so all five values must be counted first, half of
  // what an approval needs.
  EsperaProcessandoEventos(3000, [&] { return dlg->Verificacao().Contagem() == 5; });
  QTest::mouseClick(dlg->pBotaoIniciaPara, Qt::LeftButton);
  EsperaProcessandoEventos(100);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_FALSE(m.Calibrado());
  EXPECT_EQ(dlg->pBotaoIniciaPara->text(), "&Iniciar");
  EXPECT_TRUE(dlg->pBotaoOk->isEnabled());
}

TEST_F(CalibracaoArAmbiente, InicioRecusadoMostraOMotivo) {
  struct Caso {
    bool autoTeste, fluxo;
    QString texto;
    IconeDialogo icone;
  };
  const Caso casos[] = {
      {true, false, "O analisador está executando o procedimento de auto-teste.", IconeDialogo::Aviso},
      {false, true, "O analisador acusa falta ou problemas com o sensor de fluxo!", IconeDialogo::Erro},
  };
  for (const Caso& c : casos) {
    // Both flags are written in each case, so the self-test of the first does not linger into the
    // second, where it would give the other message.
    sim.AutoTeste(c.autoTeste);
    sim.FalhaFluxo(c.fluxo);
    respostas.Limpa();
    QTest::mouseClick(dlg->pBotaoIniciaPara, Qt::LeftButton);
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, c.texto);
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Metalyzer II");
    EXPECT_EQ(respostas.Perguntas()[0].icone, c.icone);
    EXPECT_EQ(dlg->pBotaoIniciaPara->text(), "&Iniciar");
  }
}

TEST(CalibracaoMetasoft, FechaSoComSucesso) {
  auto dlg = std::make_unique<TpFrmCalMetasoft>();
  EXPECT_EQ(pFrmCalMetasoft, dlg.get());
  EXPECT_EQ(dlg->windowTitle(), "MetaSoft");
  EXPECT_EQ(dlg->pLabelMensagem->text(), "Aguardando o final do processo de calibração...");
  dlg->show();
  // A nonzero result only changes the text and leaves the dialog open for the user to read; 0
  // closes it as accepted.
  pFrmCalMetasoft->ResultadoCalibracao(3);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->pLabelMensagem->text(), "Ocorreu um erro durante o processo de calibração.");
  pFrmCalMetasoft->ResultadoCalibracao(0);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // The global pointer is a guarded one and clears itself with the dialog, which lets callers test
  // it before use.
  dlg.reset();
  EXPECT_TRUE(pFrmCalMetasoft.isNull());
  auto outro = std::make_unique<TpFrmCalMetasoft>();
  outro->show();
  QTest::mouseClick(outro->pBotaoCancelar, Qt::LeftButton);
  // Cancelling also ends with Accepted, so the dialog's result alone does not tell a finished
  // calibration from a cancelled one.
  EXPECT_EQ(outro->result(), QDialog::Accepted);
}
