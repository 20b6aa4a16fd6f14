#pragma once

#include "DVLCalibradorMonitor.h"

// A 1920 x 1080 monitor of 510 x 287 mm for the settings dialog's tests.
class TelaDialogoTeste : public TTelaMonitor {
 public:
  TMedidasTela Medidas() const override {
    TMedidasTela m;
    m.LarguraPx = 1920;
    m.AlturaPx = 1080;
    m.LarguraMm = 510;
    m.AlturaMm = 287;
    m.AreaDeTrabalho = QRect(0, 0, 1920, 1040);
    return m;
  }
};
