#include "PassosExame.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "Dialogs.h"
#include "DvlTimer.h"
#include "RespostaModal.h"
#include "main.h"

void Tica(TpJanelaMonitorECG& janela) {
  janela.OnTimerCronometro();
  QCoreApplication::processEvents();
}

void ConfirmaFaseExame(TpJanelaMonitorECG& janela) {
  RoteiroModal sim({[](QWidget* w) { w->findChild<QPushButton*>("pBotaoSim")->click(); }});
  QTest::keyClick(&janela, Qt::Key_F5);
}

void ComecaExame(TpJanelaMonitorECG& janela) {
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  janela.Acao("pMenuItemNovo")->trigger();
  ConfirmaFaseExame(janela);
}

void DescartaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  respostas.Responde(IDNO);
  janela.Acao("pMenuItemFechar")->trigger();
}

void DescartaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  DescartaExame(janela, respostas);
  respostas.Responde(IDYES);
  janela.close();
}

void SalvaExame(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  respostas.Responde(IDYES);
  janela.Acao("pMenuItemFechar")->trigger();
}

void SalvaExameESai(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  SalvaExame(janela, respostas);
  respostas.Responde(IDYES);
  janela.close();
}
