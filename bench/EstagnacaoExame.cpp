// The GUI thread during an exam: phase 30 with 13 live traces fed at 600 samples/s
// by the simulated module, the treadmill simulator driven and rhythm strips written.
// An event-loop probe (a 5 ms timer) measures the longest gap between its firings.
// Goal: no stall over 50 ms. Runs on the shared headless entry's fresh folders and 1024x768 screen.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TClientDataSet.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "TSQLConnection.h"
#include "frmDialogoConfigGerais.h"
#include "Numbers.h"
#include "main.h"

namespace {
constexpr double MetaEstagnacaoMs = 50;
constexpr int DuracaoExameMs = 20000;

void BM_EstagnacaoDuranteExame(benchmark::State& state) {
  for (auto _ : state) {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Ergometro", "Modelo", 3);
    registro.WriteInteger("Ergometro", "PortaSerial", 3);
    registro.WriteInteger("Geral", "Tipo Analisador", 0);
    registro.WriteInteger("Geral", "NumeroDerivacoes", 13);
    registro.WriteInteger("Geral", "ConfirmarMudancaFase", 0);
    SimEsteiraKT esteira(3);
    esteira.LigaPorta(3);
    SimModuloUSB modulo;
    InstalaRespondedor([](const PerguntaDialogo& p) {
      RespostaTeste r;
      r.botao = p.botoes == MB_YESNO || p.botoes == MB_YESNOCANCEL ? IDYES : IDOK;
      return r;
    });
    TJanelasConsole& j = JanelasConsole();
    j.NovoPaciente = [](QWidget*, bool) {
      pPaciente->Novo();
      pPaciente->SetNome("Paciente");
      pPaciente->SetDataNascimento(EncodeDate(1970, 1, 1));
      pPaciente->SetSexo("Masculino");
      pPaciente->Grava();
      return 9;
    };
    j.Anamnese = [](QWidget*, bool) {
      TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
      erg.Edit();
      erg.FieldByName("PESO").SetAsFloat(70);
      erg.FieldByName("ESTATURA").SetAsFloat(170);
      erg.Post();
    };
    double maiorMs = 0;
    int strips = 0;
    // The console's minimum width before the exam, in rest and in exercise: a screen narrower than
    // that makes Qt resize the window and lay it out again.
    int larguraOcioso = 0, larguraRepouso = 0, larguraEsforco = 0;
    const auto larguraMinima = [](TpJanelaMonitorECG& janela) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      return janela.minimumSizeHint().width();
    };
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      // A long protocol so the whole run stays in exercise.
      TSQLConnection& c = *pDataModuleTolvex->pDatabaseTolvex;
      c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
                "VALUES ('Longo', 50, 'Esteira', 'Estagios', 'km/h')");
      c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
                "VALUES (50, 1, '10:00', 4.0, 5)");
      for (TClientDataSet* t : {&pDataModuleTolvex->pTableProtocolos, &pDataModuleTolvex->pTableEstagios}) {
        t->Close();
        t->Open();
      }
      pFrmDialogoConfigGerais->ProtocoloAtivoEsteira = 50;
      janela.SelecionaProtocoloAtivo();
      larguraOcioso = larguraMinima(janela);
      janela.Acao("pMenuItemNovo")->trigger();
      larguraRepouso = larguraMinima(janela);
      janela.findChild<QPushButton*>("pBotaoFase")->click();
      janela.findChild<QPushButton*>("pBotaoIniciaParaCrono")->click();
      larguraEsforco = larguraMinima(janela);
      QElapsedTimer relogio, total;
      QTimer sonda;
      sonda.setInterval(5);
      QObject::connect(&sonda, &QTimer::timeout, [&] {
        maiorMs = std::max(maiorMs, relogio.nsecsElapsed() / 1e6);
        relogio.restart();
      });
      QEventLoop laco;
      QTimer::singleShot(DuracaoExameMs, &laco, &QEventLoop::quit);
      relogio.start();
      total.start();
      sonda.start();
      laco.exec();
      sonda.stop();
      strips = pRitmoOnLine ? pRitmoOnLine->NumeroRegistros : 0;
      janela.close();
    };
    EntradaVoran(opcoes);
    JanelasConsole() = {};
    InstalaRespondedor(nullptr);
    state.SetIterationTime(maiorMs / 1000.0);
    state.counters["maior_estagnacao_ms"] = maiorMs;
    state.counters["estagnacao/meta"] = maiorMs / MetaEstagnacaoMs;
    state.counters["faixas_ritmo"] = strips;
    state.counters["largura_minima_ocioso_px"] = larguraOcioso;
    state.counters["largura_minima_repouso_px"] = larguraRepouso;
    state.counters["largura_minima_esforco_px"] = larguraEsforco;
    state.counters["largura_tela_px"] = QGuiApplication::primaryScreen()->size().width();
  }
}
BENCHMARK(BM_EstagnacaoDuranteExame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
