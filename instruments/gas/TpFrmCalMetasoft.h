#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// Waits while the analyzer program calibrates its sensors; closes on its result.
class TpFrmCalMetasoft : public QDialog {
 public:
  explicit TpFrmCalMetasoft(QWidget* pai = nullptr);
  ~TpFrmCalMetasoft() override;

  // The program's calibration result: non-zero shows the error and keeps the dialog open.
  void ResultadoCalibracao(int iResultado);

  QLabel* pLabelMensagem;
  QPushButton* pBotaoCancelar;
};

// The dialog while it exists (empty otherwise).
extern QPointer<TpFrmCalMetasoft> pFrmCalMetasoft;
