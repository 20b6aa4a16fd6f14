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
};
