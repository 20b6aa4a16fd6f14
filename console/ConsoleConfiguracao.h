#pragma once

#include <functional>

#include "ServicosConsoleConfig.h"

class TpJanelaMonitorECG;

// What the settings dialog reads of the main window and does to it.
class TConsoleConfiguracao : public TServicosConsoleConfig {
 public:
  explicit TConsoleConfiguracao(TpJanelaMonitorECG& janela) : janela_(janela) {}
  QRect GeometriaJanelaPrincipal() override;
  int ModeloEsteira() override;
  void MostraMenuKelvanor300(bool visivel) override;
  void EnviaAnalisador(char byte) override;
  void OpcoesPadraoImpressao() override;
  void ConfiguraRecuperacao() override;
  void AjustaControlesDialogo() override;
  // The print-selection dialog in save-defaults mode, registered by the program entry.
  std::function<void()> ImpressaoPadrao;
  // The recovery form, registered by the program entry.
  std::function<void()> Recuperacao;

 private:
  TpJanelaMonitorECG& janela_;
};
