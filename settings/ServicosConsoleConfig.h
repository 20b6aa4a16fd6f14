#pragma once

#include <QRect>

// What the settings dialog needs of the console; the main window implements it and
// sets TpFrmDialogoConfigGerais::Console.
class TServicosConsoleConfig {
 public:
  virtual ~TServicosConsoleConfig() = default;
  virtual QRect GeometriaJanelaPrincipal() = 0;
  // Model number of the treadmill driver in force.
  virtual int ModeloEsteira() = 0;
  virtual void MostraMenuKelvanor300(bool visivel) = 0;
  // One byte through the analyzer port; nothing unless a VO 2000 is in force and its port open.
  virtual void EnviaAnalisador(char byte) = 0;
  // The print-selection dialog in its save-defaults mode.
  virtual void OpcoesPadraoImpressao() = 0;
  // The recovery form, shown modally.
  virtual void ConfiguraRecuperacao() = 0;
  // The console's mode rules for the dialog's pages and controls, after the dialog
  // filled its controls.
  virtual void AjustaControlesDialogo() = 0;
};
