#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <memory>

#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "RespostaModal.h"
#include "SettingsStore.h"
#include "SimImpressoraFimLento.h"
#include "SimModuloUSB.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmImpressao.h"
#include "ModosConsole.h"
#include "main.h"

namespace {

enum class TrabalhoLento { RegistroOnLine, Imprimir };
enum class EntradaNoFim { F1, FecharEF1 };

struct FimLento {
  bool paradoNoFim = false;    // the clock was seen stopped while the job's end still ran
  bool trabalhoNoFim = false;  // and the job was still running
  int fecharHabilitado = -1;   // the tool bar's "Fechar" at the job's end
  int modo = -1;               // the console's mode once the job is over
  bool relogio = true;         // its clock
};

// Posts a press and release of the mouse's left button in the middle of a widget, as the window system
// hands them over.
void PostaCliqueNoMeio(QWidget* w) {
  const QPointF meio = QRectF(w->rect()).center();
  const QPointF tela = w->mapToGlobal(meio);
  for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(w, new QMouseEvent(tipo, meio, tela, Qt::LeftButton,
                                                   tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                   Qt::NoModifier));
}

// An exam in exercise with its clock running; the job on a printer whose first job end, still running,
// queues the input and waits until the clock is seen stopped (or long past any event pass).
FimLento RodaComFimLento(TrabalhoLento trabalho, EntradaNoFim entrada) {
  PastasNovas pastas;
  FimServicosEImpressora fim;
  GravaBaseExameSimples("Paciente Fim Lento", 70);
  ImprimeSoDadosDoExame();
  TSettingsStore(TSettingsStore::ChavePrincipal).WriteBool("Impressao", "Registros", true);
  // Set from the event loop once the clock has stopped within the job's end, and whether the job ran then.
  std::atomic<bool> parado{false}, noTrabalho{false};
  std::atomic<bool> terminando{false};
  std::atomic<QWidget*> console{nullptr}, fechar{nullptr};
  FimLento r;
  auto backend = std::make_unique<SimImpressoraFimLento>(TestEnv::NovaPasta(), [&] {
    if (!console || terminando.exchange(true)) return;
    if (entrada == EntradaNoFim::FecharEF1) PostaCliqueNoMeio(fechar);
    QCoreApplication::postEvent(console, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(console, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
    // Without an event pass the key waits in the queue: the bound only ends a wait that cannot succeed.
    for (int i = 0; i < 2000 && !parado; ++i) QThread::msleep(10);
    r.paradoNoFim = parado;
    r.trabalhoNoFim = noTrabalho;
  });
  SimImpressoraFimLento* impressora = backend.get();
  TImpressora::Instancia().InstalaBackend(std::move(backend));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    ASSERT_TRUE(janela.CronometroRodando());
    ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 12 * 600; }, 15000));
    auto* onLine = janela.findChild<QCheckBox*>("pCheckBoxImpressaoOnLine");
    onLine->setChecked(false);
    EsperaRegistroDeRepouso(janela);
    auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
    const int n = pDataModuleTolvex->pTableRegistros.RecordCount() + 1;
    janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
    ASSERT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000));
    ASSERT_TRUE(EsperaAte([] { return !TTrabalhoSaida::EmAndamento(); }, 30000));
    // Seen by the event loop: the clock as the console holds it.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (!terminando || parado) return;
      if (r.fecharHabilitado < 0) r.fecharHabilitado = janela.Acao("pToolbarButtonFechar")->isEnabled();
      if (janela.CronometroRodando()) return;
      noTrabalho = TTrabalhoSaida::EmAndamento();
      parado = true;
    });
    vigia.start(5);
    fechar = janela.findChild<QToolBar*>()->widgetForAction(janela.Acao("pToolbarButtonFechar"));
    console = &janela;
    const int antes = impressora->Trabalhos();
    if (trabalho == TrabalhoLento::Imprimir) {
      const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                                  [](QWidget* w) { dynamic_cast<TpFrmImpressao*>(w)->pBotaoImprimir->click(); });
      janela.Acao("pMenuItemImprimir")->trigger();
    } else {
      onLine->setChecked(true);
      janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
    }
    EXPECT_TRUE(EsperaAte([&] { return terminando && !TTrabalhoSaida::EmAndamento(); }, 60000));
    EXPECT_GT(impressora->Trabalhos(), antes);
    QCoreApplication::processEvents();
    vigia.stop();
    r.modo = janela.ModoDoExame();
    r.relogio = janela.CronometroRodando();
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  return r;
}

// One job and one input in a run of their own, shared out among the program's parts.
class FimDaImpressao : public testing::TestWithParam<std::tuple<TrabalhoLento, EntradaNoFim>> {};

}  // namespace

// While a print's end takes its time (the document finished and handed to the printer), an exam's stop
// key queued then acts before that end is over, in an on-line record print and in the console's
// "Imprimir"; a click on the tool bar's "Fechar" queued before it is refused as at any of the job's
// event passes, and the exam stays open.
TEST_P(FimDaImpressao, TeclaDoExameAgeDuranteOFimDoTrabalho) {
  const auto [trabalho, entrada] = GetParam();
  const FimLento r = RodaComFimLento(trabalho, entrada);
  EXPECT_TRUE(r.paradoNoFim) << "the stop key waited for the job's end";
  if (r.paradoNoFim) {
    EXPECT_TRUE(r.trabalhoNoFim) << "the printer's end ran outside the job";
  }
  EXPECT_FALSE(r.relogio);
  if (entrada == EntradaNoFim::FecharEF1) {
    EXPECT_EQ(r.fecharHabilitado, 1) << "the click had nothing to refuse";
  }
  EXPECT_EQ(r.modo, MODO_EXAME) << "the exam was closed during the print";
}

INSTANTIATE_TEST_SUITE_P(Trabalhos, FimDaImpressao,
                         testing::Combine(testing::Values(TrabalhoLento::RegistroOnLine, TrabalhoLento::Imprimir),
                                          testing::Values(EntradaNoFim::F1, EntradaNoFim::FecharEF1)),
                         [](const testing::TestParamInfo<std::tuple<TrabalhoLento, EntradaNoFim>>& info) {
                           return std::string(std::get<0>(info.param) == TrabalhoLento::Imprimir ? "Imprimir"
                                                                                                  : "RegistroOnLine") +
                                  (std::get<1>(info.param) == EntradaNoFim::F1 ? "_F1" : "_FecharEF1");
                         });
