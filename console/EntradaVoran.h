#pragma once

#include <functional>

class TpJanelaMonitorECG;

struct OpcoesEntradaVoran {
  // How long a second start waits for the first one to answer or release its lock.
  int EsperaInstanciaMs = 5000;
  // Run on the GUI thread once the first activation is done (tests drive the window here).
  std::function<void(TpJanelaMonitorECG&)> AoIniciar;
  // The pause after a DICOM send's last file, before its final message.
  int PausaFinalEnvioMs = 400;
};

// The program: single instance, data module, windows, message loop. Needs a
// QApplication. Returns the program's exit code.
int EntradaVoran(const OpcoesEntradaVoran& opcoes = {});
