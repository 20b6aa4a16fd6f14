/*
 * Shows a waiting text until the calibration result arrives: zero closes the dialog, while an
 * error replaces the text and leaves closing to the user.
 */
#include "TpFrmCalMetasoft.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TpFrmCalMetasoft> pFrmCalMetasoft;

TpFrmCalMetasoft::TpFrmCalMetasoft(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("MetaSoft"));
  pLabelMensagem = new QLabel(QStringLiteral("Aguardando o final do processo de calibração..."), this);
  pLabelMensagem->setObjectName("pLabelMensagem");
  pBotaoCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pLabelMensagem);
  layout->addWidget(pBotaoCancelar, 0, Qt::AlignHCenter);
  // Cancelling also ends in accept(), so the dialog's return code does not tell a cancel from a
  // successful calibration.
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::accept);
  pFrmCalMetasoft = this;
}

TpFrmCalMetasoft::~TpFrmCalMetasoft() = default;

void TpFrmCalMetasoft::ResultadoCalibracao(int iResultado) {
  if (iResultado != 0)
    pLabelMensagem->setText(QStringLiteral("Ocorreu um erro durante o processo de calibração."));
  else
    accept();
}
