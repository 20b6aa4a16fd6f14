#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class TImpressaoRevisao;

// What of the rhythm to print: the flagged section, the whole rhythm, the
// rhythm-strip records.
class TpFrmImpressaoRitmo : public QDialog {
 public:
  TpFrmImpressaoRitmo(TImpressaoRevisao& impressao, QWidget* pai = nullptr);

  QCheckBox *pCheckBoxTrechoRitmo, *pCheckBoxRitmo, *pCheckBoxRegistrosRitmo;
  QPushButton *pBotaoImprimir, *pBotaoCancelar;

  void pBotaoImprimirClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
  TImpressaoRevisao& impressao_;
};
