#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

// The splash form while it is shown (set by the program entry); the progress
// form sits at its bottom centre.
extern QPointer<QWidget> pFrmSplashTolvex;

// Small progress form of long operations.
class TpFrmProgresso : public QDialog {
 public:
  explicit TpFrmProgresso(QWidget* pai = nullptr);

  QLabel* pLabel;
  QProgressBar* pProgressBar;

  // Gauge to posicao; a non-empty texto replaces the label at once.
  void MostrarProgresso(int posicao, const QString& texto);

 protected:
  void showEvent(QShowEvent* evento) override;
};

extern TpFrmProgresso* pFrmProgresso;
