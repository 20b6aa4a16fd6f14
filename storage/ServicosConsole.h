#pragma once

#include <QString>

// What the storage classes ask of the exam console. The main window implements
// it and sets pServicosConsole; while none is set these steps are skipped.
class TServicosConsole {
 public:
  virtual ~TServicosConsole() = default;

  // Closes the exam open in the console (the "Fechar" menu item).
  virtual void FechaExame() = 0;

  // What the current exam reads of the console; by default an idle console
  // without an acquisition module.
  // 0 idle, 10 live exam, 20 stored exam open for review, 30 exam finished and not yet closed.
  virtual int ModoDoExame() const { return 0; }
  // Serial number of the connected acquisition module; empty without one.
  virtual QString NumeroDeSerieEletro() const { return {}; }
  // Temporary folder of the rhythm recorders, ending with a separator.
  virtual QString PastaTemporaria() const;
};

extern TServicosConsole* pServicosConsole;
