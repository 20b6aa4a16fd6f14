#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;

// The treadmill controls form: its modal result tells the console what to do (600 adjust
// the ramp, 700 change it, 9 end the exam, 500 choose a protocol, 1 nothing).
class TpFrmControles : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmControles(QWidget* dono = nullptr);

  QPushButton *pBotaoAjustaRampa, *pBotaoMudaRampa, *pBotaoFimExame, *pBotaoEscolheProtocolo;
  QPushButton *pButtonReiniciarEsteira, *pBotaoOK;
  QCheckBox* pCheckBoxBeep;
  // The console's treadmill restart ("&Reiniciar Esteira").
  std::function<void()> ReiniciarEsteira;

  void FormShow();

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TpFrmControles* pFrmControles;
