#pragma once

// What the storage classes ask of the exam console. The main window implements
// it and sets pServicosConsole; while none is set these steps are skipped.
class TServicosConsole {
 public:
  virtual ~TServicosConsole() = default;

  // Closes the exam open in the console (the "Fechar" menu item).
  virtual void FechaExame() = 0;
};

extern TServicosConsole* pServicosConsole;
