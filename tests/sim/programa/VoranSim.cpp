// voran-sim: an ECG acquisition module of the chosen kind with a synthetic patient, one
// treadmill model on a pseudo-terminal linked as COMn and a TEEM 100 gas analyzer
// on another that measures while the belt moves, for running Voran without hardware. Prints one line when the devices are up and one per belt change;
// ends on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include "SimEletro.h"
#include "SimEsteiraEG700X.h"
#include "SimEsteiraKR320.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "SimEsteiraRT300.h"
#include "SimEsteiraTrackmaster.h"
#include "SimTeem.h"
#include "UsbXpress.h"

namespace {
// The signal handler only sets this flag, since Qt and stdio calls are not allowed there; the
// vigia timer polls it and ends the event loop.
volatile std::sig_atomic_t terminarSimulador = 0;
void PedeFim(int) { terminarSimulador = 1; }

// Returns null for a number outside 0 to 10, which main reports as unavailable. Text that is not a
// number reads as 0 through toInt, so it selects model 0.
std::unique_ptr<SimEsteira> CriaSimEsteira(int modelo) {
  switch (modelo) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return std::make_unique<SimEsteiraKT>(modelo);
    case 5:
      return std::make_unique<SimEsteiraEG700X>();
    case 6:
      return std::make_unique<SimEsteiraTrackmaster>();
    case 7:
    case 9:
      return std::make_unique<SimEsteiraKelvanor>(modelo);
    case 8:
      return std::make_unique<SimEsteiraRT300>();
    case 10:
      return std::make_unique<SimEsteiraKR320>();
    default:
      return nullptr;
  }
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser opcoes;
  opcoes.setApplicationDescription("Simulated ECG module and treadmill for Voran.");
  opcoes.addHelpOption();
  opcoes.addOption({"modelo", "Treadmill model 0 to 10 (the settings' \"Modelo\").", "n", "9"});
  opcoes.addOption({"porta", "COM port number the treadmill is linked as.", "n", "1"});
  opcoes.addOption({"porta-analisador", "COM port number the gas analyzer (TEEM 100) is linked as.", "n", "2"});
  opcoes.addOption({"bpm", "Heart rate of the synthetic patient.", "n", "75"});
  opcoes.addOption({"eletro",
                    "ECG module kind as the settings' \"Versao Eletro\": 1 USB, 2 USB R2, 3 Bluetooth, 4 Skyvane.", "n",
                    "1"});
  opcoes.addOption({"porta-eletro", "COM port number the Bluetooth module (kind 3) is linked as.", "n", "3"});
  opcoes.addOption({"serie", "Serial number of the module, in place of its own.", "texto"});
  opcoes.addOption({"velocidade", "The module's signal as a multiple of real time.", "x", "1"});
  opcoes.process(app);

  const int modelo = opcoes.value("modelo").toInt(), porta = opcoes.value("porta").toInt();
  std::unique_ptr<SimEsteira> esteira = CriaSimEsteira(modelo);
  if (!esteira || !esteira->LigaPorta(porta)) {
    std::fprintf(stderr, "voran-sim: esteira modelo %d em COM%d indisponível\n", modelo, porta);
    return 2;
  }
  const int portaAnalisador = opcoes.value("porta-analisador").toInt();
  SimTeem analisador(false);
  // The numbers are compared before linking, so the analyzer never tries to take the COM number
  // the treadmill already holds.
  if (portaAnalisador == porta || !analisador.LigaPorta(portaAnalisador)) {
    std::fprintf(stderr, "voran-sim: analisador em COM%d indisponível\n", portaAnalisador);
    return 2;
  }
  bool velocidadeOk = false;
  const double velocidade = opcoes.value("velocidade").toDouble(&velocidadeOk);
  TParametrosEcg paciente;
  paciente.Bpm = opcoes.value("bpm").toDouble();
  const int tipoEletro = opcoes.value("eletro").toInt(), portaEletro = opcoes.value("porta-eletro").toInt();
  // The module's port matters for kind 3 alone. With --eletro 3 --porta-eletro 2 and the other
  // defaults it clashes with the analyzer, modulo stays null and the program returns 2.
  const bool portaLivre = tipoEletro != 3 || (portaEletro != porta && portaEletro != portaAnalisador);
  // After the null test nothing uses modulo again; holding it keeps the simulated module alive
  // until main returns.
  const std::shared_ptr<void> modulo =
      portaLivre ? CriaSimEletro(tipoEletro, portaEletro, opcoes.value("serie"),
                                 velocidadeOk && velocidade > 0 ? velocidade : 1.0, paciente)
                 : nullptr;
  if (!modulo) {
    std::fprintf(stderr, "voran-sim: eletro tipo %d indisponível\n", tipoEletro);
    return 2;
  }

  // Installed once the devices are up; until then either signal has its default effect and ends
  // the process without running destructors.
  std::signal(SIGINT, PedeFim);
  std::signal(SIGTERM, PedeFim);
  std::printf("voran-sim: eletro tipo %d em %s; esteira modelo %d em COM%d; analisador em COM%d\n", tipoEletro,
              qPrintable(tipoEletro == 3 ? QString("COM%1").arg(portaEletro) : PastaUsbXpress()), modelo, porta,
              portaAnalisador);
  // Output to a pipe is buffered in blocks, so without the flush a script waiting for this line
  // would not see it.
  std::fflush(stdout);

  // Both start at zero, so a belt at rest prints nothing until its first change.
  float velocidadeEsteira = 0, inclinacao = 0;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (terminarSimulador) {
      app.quit();
      return;
    }
    if (esteira->Velocidade() == velocidadeEsteira && esteira->Inclinacao() == inclinacao) return;
    velocidadeEsteira = esteira->Velocidade();
    inclinacao = esteira->Inclinacao();
    std::printf("esteira %.1f km/h %.1f %%\n", velocidadeEsteira, inclinacao);
    std::fflush(stdout);
  });
  // Polling every 50 ms limits how late a signal or a belt change is noticed while the event loop
  // is free.
  vigia.start(50);
  // The analyzer's frames, every 5 s, follow the belt.
  QTimer medidor;
  // Mede is called with the belt stopped too, but then sends its stop frame just once. A start or
  // stop can take up to 5 s to reach the analyzer.
  QObject::connect(&medidor, &QTimer::timeout, [&] { analisador.Mede(esteira->Velocidade(), esteira->Inclinacao()); });
  medidor.start(5000);
  // On return the locals go in reverse order, so both timers are destroyed before the devices
  // their lambdas refer to.
  return app.exec();
}
