#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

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
