#pragma once

#include <QDialog>

class QPushButton;

// "Tem certeza?": "&Sim" accepts, "&Não" (and Escape) cancels.
class TpFrmConfirmacao : public QDialog {
 public:
  explicit TpFrmConfirmacao(QWidget* pai = nullptr);
  QPushButton* pBotaoSim;
  QPushButton* pBotaoNao;
};
