// Treadmill command latency from a console action to the first byte at a simulated
// treadmill, per protocol family: a speed entry and "Veloc. de repouso" posted to the
// GUI thread, and a ramp tick on a timer thread (a wait is given up after 2 s).
// The GUI thread carries the console's own display load: the 13 live traces of a simulated
// acquisition module drawn by the console's display timer, a trend point every second
// (15 s of trend time each, so the trend graphs rescale and redraw), and every 10 s a gas
// sample plotted on the 16 metabolic graphs with a full redraw of the trends.
// Families that send on their own command tick (KT, EG700X, Kelvanor, Kelvanor 300) are
// also reported from the tick that was due after the command to the byte: the first
// figure holds the wait for the tick, which their protocol fixes.
// Reports p50 and p99 in ms.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AmbienteBase.h"
#include "AmbienteConsole.h"
#include "CronometroExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "SimuladoresEsteira.h"
#include "TErgometria.h"
#include "TEsteira.h"
#include "TGrafico.h"
#include "TestEnv.h"
#include "frmEsteira.h"
#include "main.h"

// The folders of the tests' helpers, under one temporary root.
namespace TestEnv {
QString Raiz() {
  static QTemporaryDir raiz;
  return raiz.path();
}
QString NovaPasta() {
  static int n = 0;
  const QString pasta = Raiz() + "/" + QString::number(++n);
  QDir().mkpath(pasta);
  return pasta;
}
QString PastaCurta() {
  static QTemporaryDir raiz("/tmp/vb-XXXXXX");
  static int n = 0;
  const QString pasta = raiz.path() + "/" + QString::number(++n);
  QDir().mkpath(pasta);
  return pasta;
}
}  // namespace TestEnv

namespace {
using BenchRelogio = std::chrono::steady_clock;

double BenchMs(BenchRelogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times at which bytes reached the simulator, taken by a thread that watches it.
class BenchChegadas {
 public:
  explicit BenchChegadas(const SimEsteira& sim) : sim_(sim), observador_([this] { Observa(); }) {}
  ~BenchChegadas() {
    fim_ = true;
    observador_.join();
  }
  // Arrival of the first byte after t (max() when none came).
  BenchRelogio::time_point Primeira(BenchRelogio::time_point t) const {
    std::lock_guard trava(trava_);
    for (auto c : chegadas_)
      if (c > t) return c;
    return BenchRelogio::time_point::max();
  }
  // Arrivals up to t.
  std::vector<BenchRelogio::time_point> Ate(BenchRelogio::time_point t) const {
    std::lock_guard trava(trava_);
    std::vector<BenchRelogio::time_point> r;
    for (auto c : chegadas_)
      if (c <= t) r.push_back(c);
    return r;
  }

 private:
  void Observa() {
    qsizetype visto = sim_.Recebidos().size();
    while (!fim_) {
      const qsizetype agora = sim_.Recebidos().size();
      if (agora != visto) {
        visto = agora;
        std::lock_guard trava(trava_);
        chegadas_.push_back(BenchRelogio::now());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  const SimEsteira& sim_;
  mutable std::mutex trava_;
  std::vector<BenchRelogio::time_point> chegadas_;
  std::atomic<bool> fim_{false};
  std::thread observador_;
};

// The command tick due at or after t, from the arrivals of the earlier ticks' frames: the
// latest arrival before t is a tick plus its transmission, so the tick is at most that early.
BenchRelogio::time_point BenchTickDevido(const std::vector<BenchRelogio::time_point>& antes,
                                         BenchRelogio::time_point t, int periodoMs) {
  if (antes.empty()) return t;
  const auto periodo = std::chrono::milliseconds(periodoMs);
  auto tick = antes.back();
  while (tick < t) tick += periodo;
  return tick;
}

// Keeps the GUI loop running until a byte came after inicio or 2 s passed.
void BenchEsperaByte(const BenchChegadas& chegadas, BenchRelogio::time_point inicio) {
  const auto fim = inicio + std::chrono::seconds(2);
  while (chegadas.Primeira(inicio) == BenchRelogio::time_point::max() && BenchRelogio::now() < fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BenchEspera(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct BenchAmostras {
  std::vector<double> Acao, Tick;
};

// One action: its latency to the first byte and, for a ticking family, from the due tick.
void BenchMede(const BenchChegadas& chegadas, BenchRelogio::time_point inicio, int periodoMs, BenchAmostras& a) {
  BenchEsperaByte(chegadas, inicio);
  const auto byte = chegadas.Primeira(inicio);
  const auto fim = byte == BenchRelogio::time_point::max() ? BenchRelogio::now() : byte;
  a.Acao.push_back(BenchMs(fim - inicio));
  if (periodoMs > 0) a.Tick.push_back(BenchMs(fim - BenchTickDevido(chegadas.Ate(inicio), inicio, periodoMs)));
}

void BenchImprime(const char* nome, const BenchAmostras& a) {
  std::printf(" | %s p50 %7.2f p99 %7.2f", nome, Percentil(a.Acao, 0.5), Percentil(a.Acao, 0.99));
  if (!a.Tick.empty()) std::printf(" (tick %5.2f/%5.2f)", Percentil(a.Tick, 0.5), Percentil(a.Tick, 0.99));
}

void BenchFamilia(TpJanelaMonitorECG& janela, int modelo, int repeticoes) {
  std::unique_ptr<SimEsteira> sim = CriaSimulador(modelo);
  sim->LigaPorta(3);
  TEsteira* e = janela.Esteira();
  e->SetModelo(modelo);
  e->Abre();
  e->Habilita(true);
  e->SetVelocidade(5);
  BenchEspera(modelo == ESTEIRA_TRACKMASTER ? 1500 : 2500);
  const int periodo = TabelaModelosEsteira[modelo].PeriodoComandos;
  BenchChegadas chegadas(*sim);
  BenchAmostras entrada, repouso, rampa;
  auto* edit = qobject_cast<QLineEdit*>(janela.Controle("pEditVelocidade"));
  for (int i = 0; i < repeticoes; ++i) {
    auto inicio = BenchRelogio::now();
    edit->setText(i % 2 ? "5,0" : "5,2");
    QMetaObject::invokeMethod(&janela, [&janela] { janela.pEditVelocidadeExit(); }, Qt::QueuedConnection);
    BenchMede(chegadas, inicio, periodo, entrada);
    BenchEspera(20);

    inicio = BenchRelogio::now();
    QMetaObject::invokeMethod(&janela, [] { pFrmEsteira->pSpeedButtonVelRepouso->setChecked(true); },
                              Qt::QueuedConnection);
    BenchMede(chegadas, inicio, periodo, repouso);
    pFrmEsteira->pSpeedButtonVelRepouso->setChecked(false);
    BenchEspera(20);

    inicio = BenchRelogio::now();
    std::thread tick([&janela] { janela.OnTimerRampaVelocidade(); });
    BenchMede(chegadas, inicio, periodo, rampa);
    tick.join();
    BenchEspera(20);
  }
  e->Habilita(false);
  std::printf("%-13s", TabelaModelosEsteira[modelo].Nome);
  BenchImprime("entrada", entrada);
  BenchImprime("repouso", repouso);
  BenchImprime("rampa", rampa);
  std::printf(" ms\n");
  std::fflush(stdout);
}

// Gas sample k of the exam, plotted on the 16 graphs as the analyzer's result is.
void BenchAmostraGas(TpJanelaMonitorECG& janela, int k) {
  TClientDataSet& a = pDataModuleTolvex->pTableAmostrasGas;
  a.Append();
  a.FieldByName("NUMEROEXAME").SetAsInteger(pErgometria->GetNumeroExame());
  a.FieldByName("NUMEROAMOSTRA").SetAsInteger(k);
  a.FieldByName("TEMPO").SetAsFloat(k / 6.0);
  a.FieldByName("TEMPOMINUTOS").SetAsDateTime(k * 10 / 86400.0);
  a.FieldByName("FC").SetAsFloat(90 + k % 60);
  a.FieldByName("VO2").SetAsFloat(1 + 0.01 * k);
  a.FieldByName("VO2REL").SetAsFloat(10 + 0.1 * k);
  a.FieldByName("POTENCIA").SetAsFloat(2 * k);
  a.FieldByName("POTENCIAREL").SetAsFloat(0.03 * k);
  a.FieldByName("VE").SetAsFloat(20 + 0.2 * k);
  a.Post();
  for (int i = 0; i <= TpJanelaMonitorECG::GraficoCentral; ++i) janela.Grafico(i)->AdicionaPonto(false);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PastasNovas pastas;
  GravaDBCLocal(NovaBaseVoran());
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Ergometro", "Modelo", ESTEIRA_KT_ATL);
    registro.WriteInteger("Ergometro", "PortaSerial", 3);
    registro.WriteBool("Ergometro", "ControleAutomatico", true);
    registro.WriteInteger("Unidades", "UnidadeVelocidade", 1);
    registro.WriteInteger("Geral", "Tipo Analisador", 0);
    registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
    registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  }
  SimModuloUSB modulo;
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Bench", 70);
  RespondedorFila respostas;  // start-up messages are answered with their default
  int segundos = 0;
  QTimer carga;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    if (janela.ModoDoExame() != MODO_EXAME || janela.SemEletro) {
      std::fprintf(stderr, "the exam or the acquisition module did not start\n");
      QCoreApplication::exit(1);
      return;
    }
    QObject::connect(&carga, &QTimer::timeout, [&janela, &segundos] {
      if (!janela.StreamFC || !janela.StreamST) return;
      ++segundos;
      AnexaInt32(*janela.StreamFC, 100 + segundos % 50);
      AnexaFloat32(*janela.StreamST, 0.1f);
      janela.ContadorTendencia = 15 * segundos;
      janela.FCAtual = 100 + segundos % 50;
      janela.AdicionaPontoTendencia(false);
      if (segundos % 10 == 0) {
        BenchAmostraGas(janela, segundos / 10);
        janela.RedesenhaTendencias();
      }
    });
    janela.TimerCronometro()->Habilitar();
    janela.Fase = 30;
    janela.ParametrosRampa.VelocidadeFinal = 20;
    janela.ParametrosRampa.PassosVelocidade = 1;
    janela.VelocidadeRampa = 5;
    // The belt held ("Limitar"): releasing the rest speed then moves no phase of the console.
    pFrmEsteira->pSpeedButtonLimitacao->setChecked(true);
    carga.start(1000);
    const int repeticoes = argc > 1 ? std::max(5, atoi(argv[1])) : 50;
    for (int modelo : {ESTEIRA_KT_ATL, ESTEIRA_EG700X, ESTEIRA_TRACKMASTER, ESTEIRA_KELVANOR, ESTEIRA_KELVANOR_300,
                       ESTEIRA_RT300, ESTEIRA_KR320})
      BenchFamilia(janela, modelo, repeticoes);
    carga.stop();
    std::printf("display load: %d trend points, %d gas samples\n", segundos, segundos / 10);
    janela.TimerCronometro()->Desabilitar();
    janela.Fase = 0;
    QCoreApplication::exit(0);
  };
  return EntradaVoran(opcoes);
}
