#pragma once

#include <QDialog>

class QLabel;

// The product picture of the splash and the about box.
class TQuadroProduto : public QWidget {
 public:
  explicit TQuadroProduto(QWidget* pai);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// About box: product picture, version, module serial number and firmware.
class TpFrmSobreTolvex : public QDialog {
 public:
  explicit TpFrmSobreTolvex(QWidget* pai = nullptr);
  // Serial number empty: no module; firmware empty: a module without a firmware report.
  void MostraEletro(const QString& numeroDeSerie, const QString& firmware);

  QLabel* pLabelEletro;
  QLabel* pLabelFWVersion;
};

// Splash shown while the program starts.
class TpFrmSplashTolvex : public QWidget {
 public:
  TpFrmSplashTolvex();
};
