/*
 * Connects the treadmill dialogs to the console. The constructor publishes them through global
 * pointers and through callbacks in JanelasConsole(), which the console calls to run each one
 * modally; the destructor withdraws both. The callbacks hold references to janela, config and this
 * object, so janela and config must outlive it.
 */
#include "JanelasEsteira.h"

#include <QButtonGroup>
#include <QCheckBox>

#include "ServicosJanelas.h"
#include "TEsteira.h"
#include "frmAjusteDaRampa.h"
#include "frmDialogoConfigGerais.h"
#include "frmParametrosRampa.h"
#include "main.h"

// servicos_ is declared before comandos_ in the class, so it exists when comandos_ receives it and
// is destroyed after it.
TJanelasEsteira::TJanelasEsteira(TpJanelaMonitorECG& janela, TpFrmDialogoConfigGerais& config)
    : controles_(&janela), k300_(config, &janela), servicos_(janela), comandos_(servicos_, &janela) {
  pFrmControles = &controles_;
  pFrmK300 = &k300_;
  pFrmEsteira = &comandos_;
  controles_.ReiniciarEsteira = [&janela] { janela.ReiniciarEsteira(); };
  // The treadmill is looked up at each call, so no pointer to it is kept here.
  k300_.Esteira = [&janela] { return janela.Esteira(); };
  TJanelasConsole& j = JanelasConsole();
  j.Controles = [this](QWidget*, bool beepLigado) {
    controles_.pCheckBoxBeep->setChecked(beepLigado);
    TResultadoControles r;
    r.Resultado = controles_.exec();
    // The box is read whatever the result, so the caller gets its state even when the form was not
    // accepted.
    r.Beep = controles_.pCheckBoxBeep->isChecked();
    return r;
  };
  j.AjusteDaRampa = [&janela, &config](QWidget* dono, float& velocidade, float& inclinacao, float& carga) {
    TDadosAjusteRampa d;
    // The ramp dialog may not exist; exercise type 0 is then used.
    d.TipoExercicio = pFrmProtocoloRampa ? pFrmProtocoloRampa->pBotoesTipoExercicio->checkedId() : 0;
    d.Bicicleta = config.TipoErgometro != 0;
    d.Mph = config.UnidadeVelocidade == 0;
    // Without a treadmill, the current and maximum values stay as TDadosAjusteRampa creates them.
    if (const TEsteira* e = janela.Esteira()) {
      d.VelocidadeAtual = e->VelocidadeAtual();
      d.InclinacaoAtual = e->InclinacaoAtual();
      d.VelocidadeMaxima = e->VelocidadeMaxima();
      d.InclinacaoMaxima = e->InclinacaoMaxima();
    }
    d.InclinacaoMaximaEsteira = config.InclinacaoMaximaEsteira;
    d.CargaAtual = carga;
    TpFrmAjusteDaRampa ajuste(d, dono);
    // The three references are written only after acceptance; before that, only carga is read.
    if (ajuste.exec() != 1) return false;
    velocidade = ajuste.VelocidadeDesejada;
    inclinacao = ajuste.InclinacaoDesejada;
    carga = ajuste.CargaDesejada;
    return true;
  };
  j.Kelvanor300 = [this](QWidget*) { k300_.exec(); };
  j.ComandosEsteira = [this](QWidget*) { comandos_.exec(); };
}

// This body runs before the members are destroyed, so no callback or global pointer is left aimed
// at a dead dialog.
TJanelasEsteira::~TJanelasEsteira() {
  TJanelasConsole& j = JanelasConsole();
  j.Controles = {};
  j.AjusteDaRampa = {};
  j.Kelvanor300 = {};
  j.ComandosEsteira = {};
  pFrmEsteira = nullptr;
  pFrmControles = nullptr;
  pFrmK300 = nullptr;
}
