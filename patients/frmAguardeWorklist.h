/*
 * Declares the frameless wait notice shown during a worklist query, and the global pointer its
 * destructor may clear.
 */
#pragma once

#include <QDialog>

class QLabel;

// "Aguarde..." while the worklist is queried.
class TpFrmAguardeWorklist : public QDialog {
  Q_OBJECT
 public:
  explicit TpFrmAguardeWorklist(QWidget* dono = nullptr);
  ~TpFrmAguardeWorklist() override;
  QLabel* pLabelCarregando;

 protected:
  void showEvent(QShowEvent* evento) override;
};

extern TpFrmAguardeWorklist* pFrmAguardeWorklist;
