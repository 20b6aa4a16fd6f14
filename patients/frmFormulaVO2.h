#pragma once

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Choice of the correction applied to the ACSM VO2 of the ramp:
// VO2 = T1 × VO2(ACSM) + T2, fixed for ACSM and the two Foster formulas, typed for "Outra".
class TpFrmConfigurarVO2Rampa : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmConfigurarVO2Rampa(QWidget* dono = nullptr);

  int FormulaAtual = 0;
  float TermoOutra1 = 1, TermoOutra2 = 0;

  QButtonGroup* pRadioGroupFormula;
  QStackedWidget* pNotebook;  // page 0 "ACSM", page 1 "Outra"
  QLineEdit* pEditCorrecaoVO2Termo1;
  QLineEdit* pEditCorrecaoVO2Termo2;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

  // Selects a formula as a click would (page and terms follow).
  void EscolheFormula(int indice);

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void TermoDigitado();
  void Ok();
};

extern QPointer<TpFrmConfigurarVO2Rampa> pFrmConfigurarVO2Rampa;
