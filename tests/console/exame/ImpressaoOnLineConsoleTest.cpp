#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "ImpressaoOnLine.h"
#include "ModosConsole.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "main.h"
#include "Espera.h"
#include "Impressoras.h"
#include "../PassosExame.h"
#include "RespostaModal.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmImpressao.h"

namespace {

// The records printed by a job, page after page: the exam time of each (mm:ss, as 60·mm + ss).
QList<int> TemposImpressos(const QString& arquivo) {
  QProcess p;
  p.start("pdftotext", {"-layout", arquivo, "-"});
  p.waitForFinished(60000);
  static const QRegularExpression tempo(R"((?<![\d:])(\d\d):(\d\d)(?![\d:]))");
  QList<int> tempos;
  for (auto m = tempo.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
    const QRegularExpressionMatch t = m.next();
    tempos << t.captured(1).toInt() * 60 + t.captured(2).toInt();
  }
  return tempos;
}

// A new base for the patient; the exam with its leads.
void ConfiguraExame(int derivacoes, const QString& paciente) {
  GravaBaseExameSimples(paciente, 70);
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteInteger("Geral", "NumeroDerivacoes", derivacoes);
}

// "Novo", the exam clock left to the test, once the module's samples arrive.
void NovoExame(TpJanelaMonitorECG& janela) {
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  janela.Acao("pMenuItemNovo")->trigger();
  EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000);
}

// The exam closed unsaved and the program left.
void FechaESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  respostas.Responde(IDNO);  // not saved
  janela.Acao("pMenuItemFechar")->trigger();
  respostas.Responde(IDYES);
  respostas.Responde(IDYES);
  janela.close();
}

}  // namespace

// A one-lead exam printing on-line: the fifth record prints a batch of five, and
// the end of the exam prints the two records left over.
TEST(ImpressaoOnLineConsole, FimDoExameImprimeORestoDoLoteDeUmaDerivacao) {
  PastasNovas pastas;
  ConfiguraExame(1, "Paciente Uma Derivacao");
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 10;
  SimModuloUSB modulo(rapido);
  modulo.TocaEcg({});
  RespondedorFila respostas;
  QList<QPair<int, int>> impressoes;  // section, records
  QList<int> noLote;
  QString titulo;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    NovoExame(janela);
    JanelasConsole().ExisteImpressora = [] { return true; };
    JanelasConsole().ImprimeRegistroOnLine = [&](QWidget*, int secao, const QString& t, int registros) {
      impressoes << qMakePair(secao, registros);
      titulo = t;
    };
    janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    for (int n = 1; n <= 7; ++n) {
      janela.findChild<QPushButton*>("pBotaoRegistroCurto")->click();
      EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000);
      if (n == 5) noLote << static_cast<int>(impressoes.size());
    }
    noLote << static_cast<int>(impressoes.size());
    janela.MudaModo(MODO_FINALIZADO);
    FechaESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  const int lote = static_cast<int>(SecaoOnLine::LoteUmaDerivacao);
  EXPECT_EQ(noLote, (QList<int>{1, 1}));
  EXPECT_EQ(impressoes, (QList<QPair<int, int>>{{lote, 5}, {lote, 2}}));
  EXPECT_EQ(titulo, "Registro Voran - Paciente Uma Derivacao");
}

// Records finished while the console's report prints its records ask an on-line print, which waits
// for the report; more records are stored before it runs and at its first event point. Each on-line job
// prints exactly the records finished when it was asked (known by their exam time), once, in order.
TEST(ImpressaoOnLineConsole, ImprimeOsRegistrosPedidos) {
  const char* const Curto = "pBotaoRegistroCurto";
  const char* const Longo = "pBotaoRegistroLongo";
  const struct {
    const char* caso;
    int derivacoes;
    QList<const char*> pedidos;  // stored during the report (after record 1): they ask the on-line print
    const char* depois;          // stored during the report after them
    const char* durante;         // stored at the first event point of the on-line print
    QList<QList<int>> impressos;  // the records (their numbers) of each on-line job
  } casos[] = {
      {"current", 12, {Longo}, Curto, Curto, {{2}, {3, 4}}},
      {"pair", 12, {Curto, Curto}, Curto, Curto, {{2, 3}, {4, 5}}},
      {"one-lead batch", 1, {Curto, Curto, Curto, Curto, Curto}, Curto, Curto, {{2, 3, 4, 5, 6}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    PastasNovas pastas;
    FimServicosEImpressora fim;
    ConfiguraExame(caso.derivacoes, "Paciente On Line");
    ImprimeSoDadosDoExame();
    TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
    auto backend = std::make_unique<TBackendImpressaoPdf>(
        QList<TImpressoraPdf>{{"Laser Recepção", TestEnv::NovaPasta(), 300, QPoint(25, 40)}});
    TBackendImpressaoPdf* pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    SimModuloUSB::Config rapido;
    rapido.Velocidade = 10;
    SimModuloUSB modulo(rapido);
    modulo.TocaEcg({});
    RespondedorFila respostas;
    QStringList trabalhos;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      NovoExame(janela);
      auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
      int n = 0;
      // Record n+1, taken one second of the exam clock after the last.
      const auto grava = [&](const char* botao) {
        Tica(janela);
        janela.findChild<QPushButton*>(botao)->click();
        ++n;
        EXPECT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000));
      };
      janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(false);
      grava(Curto);  // the report's record
      janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine")->setChecked(true);
      bool relatorio = false, onLine = false;
      TTrabalhoSaida::AoDeixarEventos = [&] {
        if (!std::exchange(relatorio, true)) {
          for (const char* botao : caso.pedidos) grava(botao);
          grava(caso.depois);
        } else if (pdf->Arquivos().size() == 2 && !std::exchange(onLine, true)) {
          grava(caso.durante);
        }
      };
      {
        const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                                    [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
        janela.Acao("pMenuItemImprimir")->trigger();
      }
      EXPECT_TRUE(EsperaAte([&] { return pdf->Arquivos().size() == caso.impressos.size() + 1 &&
                                         !TTrabalhoSaida::EmAndamento(); }, 30000));
      QCoreApplication::processEvents();
      TTrabalhoSaida::AoDeixarEventos = {};
      EXPECT_TRUE(relatorio);
      EXPECT_TRUE(onLine);
      trabalhos = pdf->Arquivos();
      FechaESai(janela, respostas);
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    QList<QList<int>> impressos;
    for (const QString& t : trabalhos.mid(1)) impressos << TemposImpressos(t);
    EXPECT_EQ(impressos, caso.impressos);
  }
}
