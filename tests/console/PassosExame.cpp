/*
 * Walks the exam console through its own menu actions, buttons and key events, so that a test runs
 * the handlers a user would reach. Steps that open modal windows set up their answers first and
 * then trigger, because the trigger does not return until those windows are gone. The closing
 * steps share one helper that queues an answer, runs the action and then looks through the notices
 * it added. Steps that depend on the module wait on a condition with a time limit.
 */
#include "PassosExame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "Espera.h"
#include "RespostaModal.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TSinalEletro.h"
#include "WindowMessages.h"
#include "frmAnamnese.h"
#include "main.h"

SimModuloUSB::Config ModuloRapido() {
  SimModuloUSB::Config c;
  c.Velocidade = 10;
  return c;
}

void Tica(TpJanelaMonitorECG& janela) {
  janela.OnTimerCronometro();
  QCoreApplication::processEvents();
}

void ConfirmaFaseExame(TpJanelaMonitorECG& janela, const QList<std::function<void(QWidget*)>>& depois) {
  const QList<std::function<void(QWidget*)>> sim{[](QWidget* w) { w->findChild<QPushButton*>("pBotaoSim")->click(); }};
  // The script lives until the end of this function, which covers the question and the windows
  // opened inside the key click. The answer to the question comes first in the list, before the
  // caller's steps.
  RoteiroModal roteiro(sim + depois);
  QTest::keyClick(&janela, Qt::Key_F5);
}

void ComecaExame(TpJanelaMonitorECG& janela, const QList<std::function<void(QWidget*)>>& depois) {
  // The timer gets a very long interval, set before the exam begins, so that its own ticks do not
  // mix with those the test fires.
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  janela.Acao("pMenuItemNovo")->trigger();
  ConfirmaFaseExame(janela, depois);
}

void ComecaExameComAnamnese(TpJanelaMonitorECG& janela, double peso) {
  // This script serves the anamnesis opened by "Novo", while ConfirmaFaseExame sets up its own for
  // the phase question. The fields are written straight to the table, past the form's controls, so
  // the change flag is raised by hand before OK.
  RoteiroModal novoExame({[peso](QWidget* w) {
    auto* a = dynamic_cast<TpFrmAnamnese*>(w);
    ASSERT_NE(a, nullptr);
    TClientDataSet& ergometrias = pDataModuleTolvex->pTableErgometrias;
    ergometrias.FieldByName("PESO").SetAsFloat(peso);
    ergometrias.FieldByName("ESTATURA").SetAsFloat(170);
    a->AnamneseAlterada = true;
    a->pBotaoOk->click();
  }});
  ComecaExame(janela);
}

namespace {
// Answers the question of a closing step and takes it: a notice the responder answered itself
// meanwhile fails the test unless it is foreseen.
void PassoDeFechamento(RespondedorFila& respostas, int resposta, const QStringList& previstos,
                       const std::function<void()>& fecha) {
  // The responder's list grows over its whole life; the count taken here limits the check to this
  // step. With two notices already there, the loop starts at index 2.
  const qsizetype antes = respostas.Avisos().size();
  respostas.Responde(resposta);
  fecha();
  const QList<PerguntaDialogo>& avisos = respostas.Avisos();
  // With an empty previstos, none_of is true and each new notice fails the test. The failure is
  // not fatal, so the remaining notices are reported too.
  for (qsizetype i = antes; i < avisos.size(); ++i)
    if (std::none_of(previstos.cbegin(), previstos.cend(),
                     [&](const QString& previsto) { return avisos[i].texto.contains(previsto); }))
      ADD_FAILURE() << "a notice not foreseen while closing: " << avisos[i].titulo.toStdString() << ": "
                    << avisos[i].texto.toStdString();
}
}  // namespace

void DescartaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos) {
  PassoDeFechamento(respostas, IDNO, avisosPrevistos, [&] { janela.Acao("pMenuItemFechar")->trigger(); });
}

void DescartaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas,
                       const QStringList& avisosPrevistos) {
  // The exam goes first, so that closing the window meets the exit question rather than the one
  // about saving.
  DescartaExame(janela, respostas, avisosPrevistos);
  PassoDeFechamento(respostas, IDYES, avisosPrevistos, [&] { janela.close(); });
}

void SalvaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos) {
  PassoDeFechamento(respostas, IDYES, avisosPrevistos, [&] { janela.Acao("pMenuItemFechar")->trigger(); });
}

void SalvaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas, const QStringList& avisosPrevistos) {
  SalvaExame(janela, respostas, avisosPrevistos);
  PassoDeFechamento(respostas, IDYES, avisosPrevistos, [&] { janela.close(); });
}

void EsperaRegistroDeRepouso(TpJanelaMonitorECG& janela) {
  auto* registros = janela.findChild<QLabel*>("pPanelNumRegistros");
  // The counter must read exactly 1, so this fits an exam with no earlier record. A failure leaves
  // only this function; the caller goes on.
  ASSERT_TRUE(EsperaAte([&] { return registros->text() == "1"; }, 30000)) << "the baseline record was not stored";
}

void SilencioERetornoDoEletro(TpJanelaMonitorECG& janela, SimModuloUSB& modulo) {
  ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
  ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 600; }, 15000));
  // Each poll fires the watchdog before it reads the label, both for the notice to appear and for
  // it to go. isVisibleTo also works when the console window itself is not shown.
  const auto aviso = [&] {
    janela.pWatchdogTimer();
    return janela.Controle("pLabelEletroSemDados")->isVisibleTo(&janela);
  };
  modulo.Trava(true);
  ASSERT_TRUE(EsperaAte(aviso, 10000));
  modulo.Trava(false);
  ASSERT_TRUE(EsperaAte([&] { return !aviso(); }, 10000));
}

void GravaRegistroLongo(TpJanelaMonitorECG& janela, int n) {
  janela.findChild<QPushButton*>("pBotaoRegistroLongo")->click();
  auto* contagem = janela.findChild<QLabel*>("pPanelNumRegistros");
  EXPECT_TRUE(EsperaAte([&] { return contagem->text() == QString::number(n); }, 15000)) << "record " << n;
}

RegistroRetido::RegistroRetido(QObject* console) : console_(console) { console_->installEventFilter(this); }

// The console must outlive this object. The messages are queued in the order they came and handled
// once the console's events are next processed.
RegistroRetido::~RegistroRetido() {
  console_->removeEventFilter(this);
  for (const auto& [wparam, lparam] : retidos_)
    QCoreApplication::postEvent(console_, new MensagemJanela(WM_EVENTO_ELETRO, wparam, lparam));
}

bool RegistroRetido::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != console_ || evento->type() != MensagemJanela::TipoEvento()) return false;
  const auto* m = static_cast<MensagemJanela*>(evento);
  if (m->Msg != WM_EVENTO_ELETRO || m->WParam != EventoRegistro) return false;
  // Qt deletes a posted event after its delivery, so the two values are kept, not the event.
  // Returning true then stops it from reaching the console.
  retidos_.append({m->WParam, m->LParam});
  return true;
}
