/*
 * Asks a yes/no question with two buttons; the answer is the dialog's own accept or reject result.
 */
#include "frmConfirmacao.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "CentraJanela.h"

TpFrmConfirmacao::TpFrmConfirmacao(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmConfirmacao");
  setWindowTitle("Tem certeza?");
  // CustomizeWindowHint plus the title hint alone gives a title bar without close button or system
  // menu, leaving the buttons and the keyboard to answer.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* botoes = new QHBoxLayout(this);
  pBotaoSim = new QPushButton("&Sim", this);
  pBotaoSim->setObjectName("pBotaoSim");
  pBotaoNao = new QPushButton("&Não", this);
  pBotaoNao->setObjectName("pBotaoNao");
  botoes->addWidget(pBotaoSim);
  botoes->addWidget(pBotaoNao);
  pBotaoSim->setDefault(true);
  pBotaoSim->setFocus();
  connect(pBotaoSim, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoNao, &QPushButton::clicked, this, &QDialog::reject);
  adjustSize();
  CentraNaJanela(this, pai);
}
