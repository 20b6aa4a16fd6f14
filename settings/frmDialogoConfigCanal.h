#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class TAmostraCor;

// Set-up of one ECG channel of the monitor: screen and paper trace colours,
// sensitivity, rhythm and mean-heart-rate channel. The console fills it, shows
// it modally and reads it back on OK; the dialog itself only picks the colours.
class TpFrmDialogoConfigCanal : public QDialog {
  Q_OBJECT
 public:
  // Centred on the owner's window.
  explicit TpFrmDialogoConfigCanal(QWidget* owner = nullptr);

  TAmostraCor *pShapeCorTracadoTela, *pShapeCorTracadoPapel;
  QPushButton *pBotaoAlterarCorTela, *pBotaoAlterarCorPapel;
  QComboBox* pComboBoxSensibilidade;  // 0: 5, 1: 10, 2: 20 mm/mV
  QCheckBox *pCheckBoxRitmo, *pCheckBoxFCMedia;
  QPushButton *pBotaoOK, *pBotaoCancelar;

  void pBotaoAlterarCorTelaClick();
  void pBotaoAlterarCorPapelClick();

 private:
  void EscolheCorDaAmostra(TAmostraCor* amostra);
};
