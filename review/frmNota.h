#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Centres a dialog over the shown main window, else over its owner (or the
// screen without one).
void CentraNaJanela(QWidget* dialogo, QWidget* dono);

// The one-line note of the next record. The caller puts its note into
// pEditNota and takes the text back only when the dialog was accepted.
class TpFrmNota : public QDialog {
 public:
  explicit TpFrmNota(QWidget* pai = nullptr);
  QLineEdit* pEditNota;
  QPushButton* pBotaoOk;
  QPushButton* pBotaoCancelar;

 protected:
  void showEvent(QShowEvent* e) override;
};
