// Treadmill command latency from a console action to the first byte at a simulated
// treadmill, per protocol family: a speed entry and "Veloc. de repouso" posted to the
// GUI thread, and a ramp tick on a timer thread (a wait is given up after 2 s). The GUI
// thread runs a display-like load (busy 5 ms out of every 10 ms). Reports p50 and p99 in ms.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "AmbienteBase.h"
#include "AmbienteConsole.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimuladoresEsteira.h"
#include "TEsteira.h"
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
}  // namespace TestEnv

namespace {
using BenchRelogio = std::chrono::steady_clock;

// Keeps the GUI loop running until the simulator has more than `antes` bytes; ms elapsed.
double BenchEsperaByte(const SimEsteira& sim, qsizetype antes, BenchRelogio::time_point inicio) {
  const auto fim = inicio + std::chrono::seconds(2);
  while (sim.Recebidos().size() <= antes && BenchRelogio::now() < fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return std::chrono::duration<double, std::milli>(BenchRelogio::now() - inicio).count();
}

void BenchEspera(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
  std::vector<double> entrada, repouso, rampa;
  auto* edit = qobject_cast<QLineEdit*>(janela.Controle("pEditVelocidade"));
  for (int i = 0; i < repeticoes; ++i) {
    qsizetype antes = sim->Recebidos().size();
    auto inicio = BenchRelogio::now();
    edit->setText(i % 2 ? "5,0" : "5,2");
    QMetaObject::invokeMethod(&janela, [&janela] { janela.pEditVelocidadeExit(); }, Qt::QueuedConnection);
    entrada.push_back(BenchEsperaByte(*sim, antes, inicio));
    BenchEspera(20);

    antes = sim->Recebidos().size();
    inicio = BenchRelogio::now();
    QMetaObject::invokeMethod(&janela, [] { pFrmEsteira->pSpeedButtonVelRepouso->setChecked(true); },
                              Qt::QueuedConnection);
    repouso.push_back(BenchEsperaByte(*sim, antes, inicio));
    pFrmEsteira->pSpeedButtonVelRepouso->setChecked(false);
    BenchEspera(20);

    antes = sim->Recebidos().size();
    inicio = BenchRelogio::now();
    std::thread tick([&janela] { janela.OnTimerRampaVelocidade(); });
    rampa.push_back(BenchEsperaByte(*sim, antes, inicio));
    tick.join();
    BenchEspera(20);
  }
  e->Habilita(false);
  std::printf("%-14s entrada p50 %7.2f p99 %7.2f | repouso p50 %7.2f p99 %7.2f | rampa p50 %7.2f p99 %7.2f ms\n",
              TabelaModelosEsteira[modelo].Nome, Percentil(entrada, 0.5), Percentil(entrada, 0.99),
              Percentil(repouso, 0.5), Percentil(repouso, 0.99), Percentil(rampa, 0.5),
              Percentil(rampa, 0.99));
  std::fflush(stdout);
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
  }
  RespondedorFila respostas;  // start-up messages (no ECG module) are answered with their default
  QTimer carga;
  QObject::connect(&carga, &QTimer::timeout, [] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5) {
    }
  });
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.TimerCronometro()->Habilitar();
    janela.Fase = 30;
    janela.ParametrosRampa.VelocidadeFinal = 20;
    janela.ParametrosRampa.PassosVelocidade = 1;
    janela.VelocidadeRampa = 5;
    // The belt held ("Limitar"): releasing the rest speed then moves no phase of the console.
    pFrmEsteira->pSpeedButtonLimitacao->setChecked(true);
    carga.start(10);
    const int repeticoes = argc > 1 ? std::max(5, atoi(argv[1])) : 50;
    for (int modelo : {ESTEIRA_KT_ATL, ESTEIRA_EG700X, ESTEIRA_TRACKMASTER, ESTEIRA_KELVANOR, ESTEIRA_KELVANOR_300,
                       ESTEIRA_RT300, ESTEIRA_KR320})
      BenchFamilia(janela, modelo, repeticoes);
    carga.stop();
    janela.TimerCronometro()->Desabilitar();
    janela.Fase = 0;
    QCoreApplication::exit(0);
  };
  return EntradaVoran(opcoes);
}
