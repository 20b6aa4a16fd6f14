#pragma once

// Steps of an exam in the console, as a user takes them.

#include <QList>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>

#include "SimModuloUSB.h"

class RespondedorFila;
class QWidget;
class TpJanelaMonitorECG;

// The simulated module at ten times real time.
SimModuloUSB::Config ModuloRapido();

// One second of the exam clock, its timer handler fired directly, and the events it posts.
void Tica(TpJanelaMonitorECG& janela);

// The phase key (F5), its question answered "Sim"; the windows the new phase opens (the ramp dialog)
// are served by the steps given, in order.
void ConfirmaFaseExame(TpJanelaMonitorECG& janela, const QList<std::function<void(QWidget*)>>& depois = {});

// A new exam from "Novo", taken to the next phase with the phase key (its windows served as above);
// the exam clock's timer is stopped, the test fires its ticks (Tica).
void ComecaExame(TpJanelaMonitorECG& janela, const QList<std::function<void(QWidget*)>>& depois = {});

// The same with the real anamnesis of the new exam (JanelasConsole().Anamnese cleared): its weight and
// height set, left by OK.
void ComecaExameComAnamnese(TpJanelaMonitorECG& janela, double peso);

// The closing steps below fail the test on a notice (a message with only OK, which the responder
// answers itself) shown while they run, unless its text holds one of avisosPrevistos.

// Closes the exam without saving it ("Não" to the question).
void DescartaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos = {});

// Closes the exam without saving it and leaves the program ("Sim" to the exit question).
void DescartaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas,
                       const QStringList& avisosPrevistos = {});

// Closes the exam saving it ("Sim" to "O exame atual não foi salvo!").
void SalvaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos = {});

// Closes the exam saving it and leaves the program ("Sim" to the exit question).
void SalvaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos = {});

// The baseline strip asked on leaving rest, stored once the module has sent a whole strip since it
// started. Waited for before a test silences the module, so that the strip is neither stored nor
// refused at a moment the machine's load decides.
void EsperaRegistroDeRepouso(TpJanelaMonitorECG& janela);

// The ECG module, once it has sent samples, falls silent until the console shows it (its watchdog
// fired directly) and comes back until the notice is gone.
void SilencioERetornoDoEletro(TpJanelaMonitorECG& janela, SimModuloUSB& modulo);

// A long record (F9's button) stored: the console's record counter reaches n.
void GravaRegistroLongo(TpJanelaMonitorECG& janela, int n);

// Holds the acquisition's "record complete" messages to the console while it lives and posts them
// again when it goes: a record asked meanwhile stays pending (its row inserted, not posted), whatever
// the machine's load.
class RegistroRetido : public QObject {
 public:
  explicit RegistroRetido(QObject* console);
  ~RegistroRetido() override;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  QObject* console_;
  QList<std::pair<std::intptr_t, std::intptr_t>> retidos_;
};
