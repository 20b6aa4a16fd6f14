#pragma once

#include <QDialog>

#include "ComandosEsteira.h"

class QPushButton;

// Treadmill command panel of the console's "Comandos": hold, rest speed, next stage and
// distance reset, through the console's operations.
class TpFrmEsteira : public QDialog {
  Q_OBJECT
 public:
  TpFrmEsteira(TServicosEsteira& servicos, QWidget* dono = nullptr);

  QPushButton *pBotaoAvancaEstagio, *pBotaoZeraDistancia, *pSpeedButtonLimitacao, *pSpeedButtonVelRepouso;
  QPushButton* pBotaoOK;
  TComandosEsteira Comandos;

  // The toggles show the console's holds, without commanding anything.
  void MostraSeguras();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TServicosEsteira& servicos_;
};

extern TpFrmEsteira* pFrmEsteira;
