#pragma once

#include <QRect>
#include <memory>

// What the display reports about itself: resolution in pixels, physical size in
// millimetres (0 when unknown) and the work area left for windows.
struct TMedidasTela {
  int LarguraPx = 0;
  int AlturaPx = 0;
  double LarguraMm = 0;
  double AlturaMm = 0;
  QRect AreaDeTrabalho;
};

// The screen as the monitor calibration sees it; tests supply their own.
class TTelaMonitor {
 public:
  virtual ~TTelaMonitor() = default;
  virtual TMedidasTela Medidas() const = 0;
};

// The primary screen of the running application.
std::shared_ptr<TTelaMonitor> TelaDoSistema();
