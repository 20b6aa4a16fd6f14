#include "PassosExame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Dialogs.h"
#include "DvlTimer.h"
#include "Espera.h"
#include "RespostaModal.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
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

void EsperaRegistroDeRepouso(TpJanelaMonitorECG& janela) {
  auto* registros = janela.findChild<QLabel*>("pPanelNumRegistros");
  ASSERT_TRUE(EsperaAte([&] { return registros->text() == "1"; }, 30000)) << "the baseline record was not stored";
}

void SilencioERetornoDoEletro(TpJanelaMonitorECG& janela, SimModuloUSB& modulo) {
  ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
  ASSERT_TRUE(EsperaAte([&] { return janela.Eletro()->AmostrasProcessadas() >= 600; }, 15000));
  const auto aviso = [&] {
    janela.pWatchdogTimer();
    return janela.Controle("pLabelEletroSemDados")->isVisibleTo(&janela);
  };
  modulo.Trava(true);
  ASSERT_TRUE(EsperaAte(aviso, 10000));
  modulo.Trava(false);
  ASSERT_TRUE(EsperaAte([&] { return !aviso(); }, 10000));
}
