#pragma once

#include "ServicosEsteiraJanela.h"
#include "frmControles.h"
#include "frmEsteira.h"
#include "frmK300.h"

class TpFrmDialogoConfigGerais;
class TpJanelaMonitorECG;

// The treadmill dialogs of the console (controls, ramp adjustment, Kelvanor 300
// maintenance, command panel), registered with the console while they live.
class TJanelasEsteira {
 public:
  TJanelasEsteira(TpJanelaMonitorECG& janela, TpFrmDialogoConfigGerais& config);
  ~TJanelasEsteira();
  TJanelasEsteira(const TJanelasEsteira&) = delete;
  TJanelasEsteira& operator=(const TJanelasEsteira&) = delete;

 private:
  TpFrmControles controles_;
  TpFrmK300 k300_;
  TServicosEsteiraJanela servicos_;
  TpFrmEsteira comandos_;
};
