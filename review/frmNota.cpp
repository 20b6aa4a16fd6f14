/*
 * Builds a dialog of one text line with OK and Cancelar, and centres it over its parent window
 * each time it is shown.
 */
#include "frmNota.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CentraJanela.h"

TpFrmNota::TpFrmNota(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmNota");
  setWindowTitle("Nota");
  auto* layout = new QVBoxLayout(this);
  pEditNota = new QLineEdit(this);
  pEditNota->setObjectName("pEditNota");
  // The limit also cuts text set by code: a note of 70 characters put here keeps its first 60.
  pEditNota->setMaxLength(60);
  layout->addWidget(pEditNota);
  auto* botoes = new QHBoxLayout;
  pBotaoOk = new QPushButton("&OK", this);
  pBotaoOk->setObjectName("pBotaoOk");
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  layout->addLayout(botoes);
  connect(pBotaoOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TpFrmNota::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Done on each showing, since the parent may have moved.
  CentraNaJanela(this, parentWidget());
  pEditNota->setFocus();
}
