#pragma once

#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <vector>

#include "frmProgresso.h"

// The console's progress form during a calibration, as the user sees it: the gauge positions it went through.
class ProgressoVisto {
 public:
  ProgressoVisto() {
    form_.MostrarProgresso(30, "Inciando o eletrocardiógrafo...");
    form_.show();
    pFrmProgresso = &form_;
    QObject::connect(form_.pProgressBar, &QProgressBar::valueChanged,
                     [this](int v) { Posicoes.push_back(v); });
  }
  ~ProgressoVisto() { pFrmProgresso = nullptr; }
  QString Texto() const { return form_.pLabel->text(); }
  std::vector<int> Posicoes;

 private:
  TpFrmProgresso form_;
};
