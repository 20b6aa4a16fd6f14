#pragma once

#include "ServicosConsoleConfig.h"

class TpJanelaMonitorECG;

// What the settings dialog reads of the main window and does to it.
class TConsoleConfiguracao : public TServicosConsoleConfig {
 public:
  explicit TConsoleConfiguracao(TpJanelaMonitorECG& janela) : janela_(janela) {}
  QRect GeometriaJanelaPrincipal() override;
  int ModeloEsteira() override;
  void MostraMenuKelvanor300(bool visivel) override;

 private:
  TpJanelaMonitorECG& janela_;
};
