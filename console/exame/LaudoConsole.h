#pragma once

#include <memory>

class TSettingsStore;
class TpFrmLaudo;
class TpJanelaMonitorECG;

// The report editor for the program's whole run: created with the console, it
// answers the console's report commands (show, visible, close, tree refresh)
// and enables the console's save commands when it closes leaving changes of the
// user's (not only the defaults a stored exam is shown with). Its
// geometry lives in section "Laudo" of the settings key: read at the main
// window's first activation, written when the program ends.
class TLaudoConsole {
 public:
  TLaudoConsole(TpJanelaMonitorECG& janela, TSettingsStore* registro);
  ~TLaudoConsole();
  TLaudoConsole(const TLaudoConsole&) = delete;
  TLaudoConsole& operator=(const TLaudoConsole&) = delete;

  void RestauraGeometria();
  void GravaGeometria();

 private:
  std::unique_ptr<TpFrmLaudo> laudo_;
  TSettingsStore* registro_;
};
