// Printing during an exam and the whole rhythm's print.
// BM_ExameComImpressaoOnLine: phase 30 with 13 live traces fed at 600 samples/s by the simulated
// module, the treadmill simulator driven, a long record asked every 2 s and printed on line to a PDF
// print backend that counts its requests; each request to the print server may cost a round trip
// (the argument, in ms). Measured: the longest gap of a 5 ms event-loop probe (goal: 50 ms), overall
// and among the gaps an on-line print falls in (the longest, and the median of each print's longest);
// and the backend's requests per job.
// BM_TeclaDuranteImpressao (on an X server: xvfb-run with QT_QPA_PLATFORM=xcb): the same exam under a
// window manager; F1 typed through the X server (xdotool) once in each print, at a random moment of the
// whole job (as long as the one before), an on-line record print or the console's "Imprimir" with its
// sections dialog's "Imprimir" clicked through the X server once the dialog is active (first argument 0
// or 1), on the PDF printer or on one whose job end takes 200 ms (second argument 0 or 1). Measured: the
// time from the key in the server's queue to the console acting on it, its median, 90th percentile and
// worst (goal: the stall goal, 50 ms), a key the exam's clock did not answer counting as an endless wait;
// the keys that reached a window of the program, and those not acted on.
// BM_FimDoDocumentoComTela: documents of text (two pages) printed within a job on a printer whose hand-over
// takes 200 ms, while the screen draws text in the same font at each of the job's event passes. Under
// valgrind's helgrind it shows whether the job's end shares anything with the screen's drawing. Measured:
// the longest the GUI thread was away from its events during the job's end.
// BM_RitmoCompleto: the whole rhythm of a 30- or 120-minute exam (first argument) printed by the print
// centre with its progress window (second argument 1) or without (0); compare the two times (the
// shortest of the runs is the least disturbed by other work on the machine).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "EntradaVoran.h"
#include "ExameConsoleBench.h"
#include "ExameRitmoBench.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "JanelasX.h"
#include "SettingsStore.h"
#include "SimEsteiraKT.h"
#include "SimImpressoraFimLento.h"
#include "SimModuloUSB.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TrabalhoSaida.h"
#include "frmImpressao.h"
#include "main.h"

namespace {
constexpr double MetaEstagnacaoMs = 50;
constexpr int DuracaoExameMs = 20000;
// Long enough for some tens of keys during the prints.
constexpr int DuracaoTeclasMs = 60000;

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
      bool imprimindo = false;
      double estaImpressao = 0;
      TJanelasConsole& j = JanelasConsole();
      const auto imprime = j.ImprimeRegistroOnLine;
      j.ImprimeRegistroOnLine = [&, imprime](QWidget* dono, int secao, const QString& titulo, int n) {
        imprimindo = true;
        imprime(dono, secao, titulo, n);
        imprimindo = false;
        ++impressoes;
      };
      QElapsedTimer relogio;
      QTimer sonda;
      sonda.setInterval(5);
      QObject::connect(&sonda, &QTimer::timeout, [&] {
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

// The F1 presses that reached a window of the program, and the wait of each that the exam's clock
// answered: from the X server's time stamp on the key (its milliseconds of the monotonic clock, when the
// server queued it) to its delivery, where the console acts on it.
class TeclasDoExame : public QObject {
 public:
  explicit TeclasDoExame(TpJanelaMonitorECG& console) : console_(console) { qApp->installEventFilter(this); }
  ~TeclasDoExame() override { qApp->removeEventFilter(this); }
  int Recebidas() const { return recebidas_; }
  // The waits of those the clock answered; read once the keys are over.
  const std::vector<double>& Esperas() const { return esperas_; }

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !alvo->isWidgetType()) return false;
    const auto* tecla = static_cast<QKeyEvent*>(e);
    // A key the focused control leaves goes on to its parents: counted once.
    if (tecla->key() != Qt::Key_F1 || tecla->isAutoRepeat() || tecla->timestamp() == ultima_) return false;
    ultima_ = tecla->timestamp();
    timespec agora{};
    clock_gettime(CLOCK_MONOTONIC, &agora);
    const auto ms = static_cast<quint32>(static_cast<quint64>(agora.tv_sec) * 1000 + agora.tv_nsec / 1000000);
    const double espera = static_cast<qint32>(ms - static_cast<quint32>(tecla->timestamp()));
    const bool rodando = console_.CronometroRodando();
    QTimer::singleShot(0, this, [this, rodando, espera] {
      if (console_.CronometroRodando() != rodando) esperas_.push_back(espera);
    });
    ++recebidas_;
    return false;
  }

 private:
  TpJanelaMonitorECG& console_;
  std::vector<double> esperas_;
  quint64 ultima_ = 0;
  std::atomic<int> recebidas_{0};
};

// A value of the sorted list at that fraction of it.
double Percentil(const std::vector<double>& ordenados, double fracao) {
  if (ordenados.empty()) return 0.0;
  const auto i = static_cast<std::size_t>(fracao * static_cast<double>(ordenados.size() - 1) + 0.5);
  return ordenados[std::min(i, ordenados.size() - 1)];
}

void BM_TeclaDuranteImpressao(benchmark::State& state) {
  if (QGuiApplication::platformName() != "xcb")
    return state.SkipWithError("needs an X server: xvfb-run with QT_QPA_PLATFORM=xcb");
  const bool imprimir = state.range(0) != 0;
  const int fimMs = state.range(1) != 0 ? 200 : 0;
  for (auto _ : state) {
    QProcess gerente;
    gerente.start("openbox", {"--sm-disable"});
    if (!gerente.waitForStarted(20000)) return state.SkipWithError("openbox did not start");
    PreparaExameConsole();
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteBool("Registro", "ImpressaoOnLine", !imprimir);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
    // The console's report prints the exam's records too.
    registro.WriteBool("Impressao", "Registros", true);
    SimEsteiraKT esteira(3);
    esteira.LigaPorta(3);
    SimModuloUSB modulo;
    QTemporaryDir pasta;
    auto backend = std::make_unique<SimImpressoraFimLento>(
        pasta.path(), [fimMs] { QThread::msleep(static_cast<unsigned long>(fimMs)); });
    const SimImpressoraFimLento& impressora = *backend;
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    std::vector<double> teclaAcao;  // ms from each key in the server's queue to the console's action
    int teclas = 0, recebidasNoPrograma = 0, trabalhos = 0;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      ProtocoloLongoAtivo(janela);
      janela.Acao("pMenuItemNovo")->trigger();
      janela.findChild<QPushButton*>("pBotaoFase")->click();
      janela.findChild<QPushButton*>("pBotaoIniciaParaCrono")->click();
      janela.activateWindow();
      const QString idConsole = QString::number(janela.winId());
      // A print runs: sampled at every turn of the event loop and at each of the job's event passes; and
      // how long the last one ran, from its first event pass.
      std::atomic<bool> imprimindo{false}, fim{false}, saiu{false};
      std::atomic<int> duracaoMs{500};
      QElapsedTimer desdeInicio;
      const auto amostra = [&](bool agora) {
        if (agora && !imprimindo) desdeInicio.start();
        if (!agora && imprimindo) duracaoMs = static_cast<int>(desdeInicio.elapsed());
        imprimindo = agora;
      };
      QTimer sonda;
      sonda.setInterval(1);
      QObject::connect(&sonda, &QTimer::timeout, [&] { amostra(TTrabalhoSaida::EmAndamento()); });
      TTrabalhoSaida::AoDeixarEventos = [&] { amostra(true); };
      // The prints: a long record every 2 s printed on line, or the console's "Imprimir" of the exam's
      // data and records, its sections dialog's "Imprimir" clicked through the X server once the window
      // manager has made the dialog active, as a user does.
      bool clicado = false;
      QTimer dialogo;
      dialogo.setInterval(10);
      QObject::connect(&dialogo, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<TpFrmImpressao*>(QApplication::activeModalWidget());
        if (!d || clicado || !d->isActiveWindow()) return;
        clicado = true;
        CliqueNoControle(d->pBotaoImprimir);
      });
      QTimer pedido;
      pedido.setInterval(2000);
      QObject::connect(&pedido, &QTimer::timeout, [&] {
        if (TTrabalhoSaida::EmAndamento() || QApplication::activeModalWidget()) return;
        if (imprimir) {
          clicado = false;
          dialogo.start();
          janela.Acao("pMenuItemImprimir")->trigger();
          dialogo.stop();
        } else if (auto* longo = janela.findChild<QPushButton*>("pBotaoRegistroLongo"); longo->isEnabled()) {
          longo->click();
        }
      });
      const TeclasDoExame recebidas(janela);
      // The user: once in each print, at a random moment of a job as long as the one before, F1 through
      // the X server to the window that has the keyboard (the console, given it back by the manager before
      // the moment when it had lost it), then its wait.
      std::thread usuario([&] {
        std::mt19937 aleatorio(12345);
        const auto xdotool = [](const QStringList& argumentos) {
          return SaidaFerramentaX("xdotool", argumentos);
        };
        while (!fim) {
          if (!imprimindo) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
          }
          const auto momento =
              std::chrono::steady_clock::now() +
              std::chrono::milliseconds(std::uniform_int_distribution<int>(0, duracaoMs)(aleatorio));
          if (xdotool({"getactivewindow"}).trimmed() != idConsole) xdotool({"windowactivate", idConsole});
          std::this_thread::sleep_until(momento);
          if (imprimindo && !fim) {
            const int antes = recebidas.Recebidas();
            xdotool({"key", "F1"});
            ++teclas;
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (recebidas.Recebidas() == antes && std::chrono::steady_clock::now() < limite)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          // The next key in the next print.
          while (imprimindo && !fim) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        saiu = true;
      });
      QEventLoop laco;
      QTimer::singleShot(DuracaoTeclasMs, &laco, &QEventLoop::quit);
      sonda.start();
      pedido.start();
      laco.exec();
      pedido.stop();
      fim = true;
      // The user's last key is taken by the event loop.
      while (!saiu) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      usuario.join();
      QCoreApplication::processEvents();
      teclaAcao = recebidas.Esperas();
      recebidasNoPrograma = recebidas.Recebidas();
      sonda.stop();
      TTrabalhoSaida::AoDeixarEventos = {};
      trabalhos = impressora.Trabalhos();
      janela.close();
    };
    EntradaVoran(opcoes);
    FimExameConsole();
    TImpressora::Instancia().InstalaBackend(nullptr);
    gerente.terminate();
    gerente.waitForFinished(20000);
    state.counters["teclas"] = teclas;
    state.counters["teclas_recebidas"] = recebidasNoPrograma;
    state.counters["teclas_sem_acao"] = teclas - static_cast<double>(teclaAcao.size());
    state.counters["trabalhos"] = trabalhos;
    if (teclas == 0) return state.SkipWithError("no key during a print");
    // A key not acted on is a failure: an endless wait.
    teclaAcao.resize(static_cast<std::size_t>(std::max(teclas, static_cast<int>(teclaAcao.size()))),
                     std::numeric_limits<double>::infinity());
    std::sort(teclaAcao.begin(), teclaAcao.end());
    state.SetIterationTime(teclaAcao.back() / 1000.0);
    state.counters["tecla_acao_mediana_ms"] = Percentil(teclaAcao, 0.5);
    state.counters["tecla_acao_p90_ms"] = Percentil(teclaAcao, 0.9);
    state.counters["tecla_acao_max_ms"] = teclaAcao.back();
    state.counters["tecla_acao_max/meta"] = teclaAcao.back() / MetaEstagnacaoMs;
  }
}
BENCHMARK(BM_TeclaDuranteImpressao)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{0, 1}, {0, 1}});

void BM_FimDoDocumentoComTela(benchmark::State& state) {
  QTemporaryDir pasta;
  TImpressora& impressora = TImpressora::Instancia();
  impressora.InstalaBackend(
      std::make_unique<SimImpressoraFimLento>(pasta.path(), [] { QThread::msleep(200); }));
  const QString familia = QApplication::font().family();
  QImage tela(800, 200, QImage::Format_RGB32);
  double maiorMs = 0;
  int pinturas = 0;
  for (auto _ : state) {
    const TTrabalhoSaida trabalho;
    impressora.Titulo = "Texto";
    impressora.BeginDoc();
    for (int pagina = 1; pagina <= 2; ++pagina) {
      if (pagina > 1) impressora.NewPage();
      TCanvas* canvas = impressora.Canvas();
      canvas->Font.Name = familia;
      canvas->Font.Size = 10;
      for (int linha = 0; linha < 40; ++linha)
        canvas->TextOut(100, 100 + linha * 70,
                        QString("Linha %1 da página %2: FC 130 bpm, PAS 120 mmHg").arg(linha).arg(pagina));
    }
    // The screen's text, drawn at each event pass of the job's end.
    QElapsedTimer desde;
    double maior = 0;
    QTimer pinta;
    pinta.setInterval(1);
    QObject::connect(&pinta, &QTimer::timeout, [&] {
      maior = std::max(maior, desde.nsecsElapsed() / 1e6);
      QPainter p(&tela);
      QFont fonte(familia);
      fonte.setPixelSize(14);
      p.setFont(fonte);
      p.drawText(10, 50, QString("Tempo %1: FC 130 bpm, PAS 120 mmHg").arg(++pinturas));
      desde.restart();
    });
    pinta.start();
    desde.start();
    if (!impressora.EndDoc()) return state.SkipWithError("the document was not finished");
    pinta.stop();
    maiorMs = std::max(maiorMs, maior);
    state.SetIterationTime(maior / 1000.0);
  }
  impressora.InstalaBackend(nullptr);
  state.counters["maior_ausencia_ms"] = maiorMs;
  state.counters["pinturas"] = pinturas;
}
BENCHMARK(BM_FimDoDocumentoComTela)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
