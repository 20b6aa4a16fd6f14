// Printing during an exam and the whole rhythm's print.
// BM_ExameComImpressaoOnLine: phase 30 with 13 live traces fed at 600 samples/s by the simulated
// module, the treadmill simulator driven, a long record asked every 2 s and printed on line to a PDF
// print backend that counts its requests; each request to the print server may cost a round trip
// (the argument, in ms). Measured: the longest gap of a 5 ms event-loop probe (goal: 50 ms), overall
// and among the gaps an on-line print falls in (the longest, and the median of each print's longest);
// the backend's requests per job; and the exam's key-to-action time during a print: F1 posted to the
// console at each print's first event point, until the clock has stopped (goal: the stall goal, 50 ms;
// a key the print holds to its end, or drops, shows as the print's length or as keys not acted on).
// BM_RitmoCompleto: the whole rhythm of a 30- or 120-minute exam (first argument) printed by the print
// centre with its progress window (second argument 1) or without (0); compare the two times (the
// shortest of the runs is the least disturbed by other work on the machine).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "EntradaVoran.h"
#include "ExameConsoleBench.h"
#include "ExameRitmoBench.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TrabalhoSaida.h"
#include "main.h"

namespace {
constexpr double MetaEstagnacaoMs = 50;
constexpr int DuracaoExameMs = 20000;

// The PDF printers with a print server's round trip before each answer.
class TBackendComLatencia : public TBackendImpressao {
 public:
  TBackendComLatencia(std::unique_ptr<TBackendImpressaoPdf> pdf, int ms) : pdf_(std::move(pdf)), ms_(ms) {}
  QStringList Lista() const override { return Espera(), pdf_->Lista(); }
  QString Padrao() const override { return Espera(), pdf_->Padrao(); }
  TInfoImpressora Info(const QString& i, bool p) const override { return Espera(), pdf_->Info(i, p); }
  ImpressoraDisponivel Descricao(const QString& i) const override { return Espera(), pdf_->Descricao(i); }
  bool AceitaTrabalhos(const QString& i) const override { return Espera(), pdf_->AceitaTrabalhos(i); }
  std::unique_ptr<TTrabalhoImpressao> Inicia(const QString& i, const QString& t, bool p) override {
    Espera();
    return pdf_->Inicia(i, t, p);
  }
  const TBackendImpressaoPdf& Pdf() const { return *pdf_; }

 private:
  void Espera() const {
    if (ms_ > 0) QThread::msleep(static_cast<unsigned long>(ms_));
  }
  std::unique_ptr<TBackendImpressaoPdf> pdf_;
  int ms_;
};

void BM_ExameComImpressaoOnLine(benchmark::State& state) {
  for (auto _ : state) {
    PreparaExameConsole();
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Registro", "ImpressaoOnLine", true);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
    SimEsteiraKT esteira(3);
    esteira.LigaPorta(3);
    SimModuloUSB modulo;
    QTemporaryDir pasta;
    auto backend = std::make_unique<TBackendComLatencia>(std::make_unique<TBackendImpressaoPdf>(pasta.path()),
                                                         static_cast<int>(state.range(0)));
    const TBackendImpressaoPdf& pdf = backend->Pdf();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    double maiorMs = 0, maiorImpressaoMs = 0;
    std::vector<double> porImpressao;  // the longest gap of each print
    std::vector<double> teclaAcao;     // key-to-action of each F1 posted during a print
    int teclas = 0;
    int registros = 0;
    TPedidosImpressora antes, depois;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      ProtocoloLongoAtivo(janela);
      janela.Acao("pMenuItemNovo")->trigger();
      janela.findChild<QPushButton*>("pBotaoFase")->click();
      janela.findChild<QPushButton*>("pBotaoIniciaParaCrono")->click();
      antes = pdf.Pedidos();
      // The gaps a print falls in, apart from those that other work on the machine makes.
      int impressoes = 0, vistas = 0;
      bool teclaPendente = false, aguardando = false;  // a print asked, its F1 not yet acted on
      bool imprimindo = false;
      double estaImpressao = 0;
      TJanelasConsole& j = JanelasConsole();
      const auto imprime = j.ImprimeRegistroOnLine;
      j.ImprimeRegistroOnLine = [&, imprime](QWidget* dono, int secao, const QString& titulo, int n) {
        imprimindo = true;
        teclaPendente = true;
        imprime(dono, secao, titulo, n);
        imprimindo = false;
        ++impressoes;
      };
      // F1 at each print's first event point; the action seen at the probe and at the job's points. The
      // clock is started again once the stop is seen.
      QElapsedTimer desdeTecla;
      const auto f1 = [&janela] {
        QCoreApplication::postEvent(&janela, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
        QCoreApplication::postEvent(&janela, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
      };
      const auto verificaAcao = [&] {
        if (!aguardando || janela.CronometroRodando()) return;
        teclaAcao.push_back(desdeTecla.nsecsElapsed() / 1e6);
        aguardando = false;
        f1();
      };
      TTrabalhoSaida::AoDeixarEventos = [&] {
        verificaAcao();
        if (!teclaPendente || aguardando || !janela.CronometroRodando()) return;
        teclaPendente = false;
        aguardando = true;
        ++teclas;
        desdeTecla.start();
        f1();
      };
      QElapsedTimer relogio;
      QTimer sonda;
      sonda.setInterval(5);
      QObject::connect(&sonda, &QTimer::timeout, [&] {
        verificaAcao();
        const double ms = relogio.nsecsElapsed() / 1e6;
        maiorMs = std::max(maiorMs, ms);
        if (imprimindo || impressoes != vistas) {
          maiorImpressaoMs = std::max(maiorImpressaoMs, ms);
          estaImpressao = std::max(estaImpressao, ms);
        }
        if (impressoes != vistas) porImpressao.push_back(std::exchange(estaImpressao, 0.0));
        vistas = impressoes;
        relogio.restart();
      });
      QTimer registro;
      registro.setInterval(2000);
      QObject::connect(&registro, &QTimer::timeout, [&] {
        auto* longo = janela.findChild<QPushButton*>("pBotaoRegistroLongo");
        if (longo->isEnabled()) longo->click();
      });
      QEventLoop laco;
      QTimer::singleShot(DuracaoExameMs, &laco, &QEventLoop::quit);
      relogio.start();
      sonda.start();
      registro.start();
      laco.exec();
      registro.stop();
      sonda.stop();
      TTrabalhoSaida::AoDeixarEventos = {};
      depois = pdf.Pedidos();
      registros = pDataModuleTolvex->pTableRegistros.RecordCount();
      janela.close();
    };
    EntradaVoran(opcoes);
    FimExameConsole();
    TImpressora::Instancia().InstalaBackend(nullptr);
    if (registros == 0) return state.SkipWithError("no record taken");
    const int trabalhos = depois.Inicia - antes.Inicia;
    const auto porTrabalho = [&](int pedidos) {
      return trabalhos > 0 ? static_cast<double>(pedidos) / trabalhos : 0.0;
    };
    state.SetIterationTime(maiorMs / 1000.0);
    state.counters["maior_estagnacao_ms"] = maiorMs;
    state.counters["estagnacao/meta"] = maiorMs / MetaEstagnacaoMs;
    state.counters["maior_estagnacao_impressao_ms"] = maiorImpressaoMs;
    std::sort(porImpressao.begin(), porImpressao.end());
    state.counters["estagnacao_mediana_impressao_ms"] =
        porImpressao.empty() ? 0.0 : porImpressao[porImpressao.size() / 2];
    std::sort(teclaAcao.begin(), teclaAcao.end());
    state.counters["teclas_impressao"] = teclas;
    state.counters["teclas_sem_acao"] = teclas - static_cast<double>(teclaAcao.size());
    state.counters["tecla_acao_impressao_max_ms"] = teclaAcao.empty() ? 0.0 : teclaAcao.back();
    state.counters["tecla_acao_impressao_mediana_ms"] = teclaAcao.empty() ? 0.0 : teclaAcao[teclaAcao.size() / 2];
    state.counters["tecla_acao/meta"] = teclaAcao.empty() ? 0.0 : teclaAcao.back() / MetaEstagnacaoMs;
    state.counters["registros"] = registros;
    state.counters["trabalhos"] = trabalhos;
    state.counters["info/trabalho"] = porTrabalho(depois.Info - antes.Info);
    state.counters["lista/trabalho"] = porTrabalho(depois.Lista - antes.Lista);
    state.counters["padrao/trabalho"] = porTrabalho(depois.Padrao - antes.Padrao);
    state.counters["pedidos/trabalho"] =
        porTrabalho(depois.Info + depois.Lista + depois.Padrao + depois.Aceita + depois.Inicia + depois.Descricao -
                    (antes.Info + antes.Lista + antes.Padrao + antes.Aceita + antes.Inicia + antes.Descricao));
  }
}
BENCHMARK(BM_ExameComImpressaoOnLine)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Arg(0)
    ->Arg(10);

void BM_RitmoCompleto(benchmark::State& state) {
  const int s = AmostrasPorFaixaA600();
  TpDataModuleTolvex dm;
  if (!AbreExameDeRitmo(dm)) return state.SkipWithError("sem base de dados");
  TRitmoOnLine ritmo(QDir::tempPath() + "/");
  GravaRitmoBench(ritmo, s, FaixasDosMinutos(static_cast<int>(state.range(0))));
  pRitmoOnLine = &ritmo;
  QTemporaryDir pasta;
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(pasta.path()));
  const bool progresso = state.range(1) != 0;
  double segundos = 0, menor = 1e9;
  for (auto _ : state) {
    TpFrmCentralDeImpressao central(dm);
    central.LimpaSelecao();
    central.SecoesDaImpressao.TodoRitmo = true;
    const auto inicio = std::chrono::steady_clock::now();
    central.Imprime("Ritmo Tolvex - Paciente Ritmo", progresso, true);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    state.SetIterationTime(s);
    segundos += s;
    menor = std::min(menor, s);
  }
  pRitmoOnLine = nullptr;
  TImpressora::Instancia().InstalaBackend(nullptr);
  state.counters["segundos"] = segundos / static_cast<double>(state.iterations());
  state.counters["menor_s"] = menor;
}
BENCHMARK(BM_RitmoCompleto)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{30, 120}, {0, 1}});

}  // namespace
