#pragma once

#include <QDialog>

class QButtonGroup;
class QPushButton;

// Where new trace colours apply: 0 on screen only, 1 on paper only, 2 both.
class TpFrmCorDoTracado : public QDialog {
 public:
  explicit TpFrmCorDoTracado();

  int OndeAplicar = 0;

  QButtonGroup* pRadioGroupOndeAplicar;
  QPushButton* pBotaoOK;
  QPushButton* pBotaoCancelar;

  void done(int resultado) override;
};
