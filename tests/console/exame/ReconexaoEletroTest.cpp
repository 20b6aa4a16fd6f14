#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "MenusConsole.h"
#include "SettingsStore.h"
#include "SimModuloSemFio.h"
#include "TEletro.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"
#include "Espera.h"

namespace {

// Every channel 0x6E6E: the stream is full of 'n', the byte of a module on its charger.
std::array<int, 9> AmostraDeBytesN() {
  std::array<int, 9> a;
  a.fill(0x6E6E);
  return a;
}

struct EstadoReconexao {
  bool Reconectado = false, Monitorando = false, BotaoAbaixado = false;
  bool RedeNoModulo = true, MuscularNoModulo = true;
  int VelocidadeNoModulo = 0;
  bool CaixasDesligadas = false;
  QString Rotulo;
  int ValorMaximo = 0;
};
}  // namespace

// The wireless module falls silent (code 7) and comes back streaming data full of 'n'; one watchdog
// tick reconnects it. The released object told the module to stop, the new handshake hears only
// answers, and the new module does what the console shows: filters off, 50 mm/s, the constants of
// the module kind.
TEST(ReconexaoEletro, WatchdogReconectaComOEstadoDoConsole) {
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteInteger("Geral", "Versao Eletro", 3);
  registro.WriteInteger("Geral", "Porta Eletro", 5);
  registro.WriteInteger("Geral", "IntervaloTimerEletro", 1);  // code 7 after 441 idle turns
  SimModuloSemFio modulo(ModuloSemFioConsole(5));
  ASSERT_TRUE(modulo.Valido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  bool partiu = false, recebeu = false, erroLeitura = false, voltou = false;
  std::string comandosAposErro;
  EstadoReconexao r;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    partiu = !janela.SemEletro && janela.Eletro()->AquisicaoRodando();
    if (partiu) {
      janela.pWatchdog->stop();
      for (const char* filtro : {"pCheckBoxFilMusc", "pCheckBoxFiltroRede"})
        janela.findChild<QCheckBox*>(filtro)->click();
      janela.Acao("pMenuItemVelocidade")->trigger();
      pFrmDialogoConfigGerais->AjustaTipoEletro(1);

      // A read error is only declared after data came since the start command: the module falls
      // silent once the program has taken samples from it.
      recebeu = EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() > 0; }, 20000);
      modulo.TocaFonte(AmostraDeBytesN);
      modulo.Silencio(true);
      erroLeitura = EsperaAte([&] { return janela.Eletro()->CodigoErro() == ErroLeituraDados; }, 20000);
      const std::size_t inicio = modulo.Comandos().size();
      const long long enviadas = modulo.AmostrasEnviadas();
      modulo.Silencio(false);
      voltou = EsperaAte([&] { return modulo.AmostrasEnviadas() > enviadas + 600; }, 20000);

      janela.pWatchdogTimer();
      janela.pWatchdog->stop();
      comandosAposErro = modulo.Comandos().substr(inicio);
      TEletro* e = janela.Eletro();
      r.Reconectado = !janela.SemEletro && e && e->CodigoErro() == ErroEletroOk;
      if (r.Reconectado) {
        r.Monitorando = e->AquisicaoRodando() && !e->Pausado();
        r.RedeNoModulo = e->FiltroRedeLigado();
        r.MuscularNoModulo = e->FiltroMuscularLigado();
        r.VelocidadeNoModulo = e->VelocidadeTela();
      }
      r.BotaoAbaixado = janela.findChild<QPushButton*>("pSpeedButtonMonitor")->isChecked();
      r.CaixasDesligadas = true;
      for (const char* caixa : {"pCheckBoxFilMusc", "pCheckBoxFilMuscBarraSup", "pCheckBoxFiltroRede",
                                "pCheckBoxFilRedeBarraSup"})
        r.CaixasDesligadas = r.CaixasDesligadas && !janela.findChild<QCheckBox*>(caixa)->isChecked();
      r.Rotulo = janela.findChild<QLabel*>("pLabelVelocidade")->text();
      r.ValorMaximo = pFrmDialogoConfigGerais->ValorMaximoAmostra;
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_TRUE(partiu) << respostas.Textos().join("|").toStdString();
  ASSERT_TRUE(recebeu);
  ASSERT_TRUE(erroLeitura);
  ASSERT_TRUE(voltou);
  EXPECT_TRUE(r.Reconectado) << respostas.Textos().join("|").toStdString();
  // The stop went out before the new handshake's first 'I'.
  const auto parada = comandosAposErro.find('P');
  ASSERT_NE(parada, std::string::npos) << comandosAposErro;
  EXPECT_LT(parada, comandosAposErro.find('I'));
  EXPECT_TRUE(r.Monitorando);
  EXPECT_TRUE(r.BotaoAbaixado);
  EXPECT_FALSE(r.RedeNoModulo);
  EXPECT_FALSE(r.MuscularNoModulo);
  EXPECT_EQ(r.VelocidadeNoModulo, 50);
  EXPECT_TRUE(r.CaixasDesligadas);
  EXPECT_EQ(r.Rotulo, RotuloVelocidade(true));
  EXPECT_EQ(r.ValorMaximo, 32767);
}
