/*
 * Offers three exclusive targets for a change of trace colours and copies the checked one into
 * OndeAplicar as the dialog closes, with result 1 for OK and 2 for Cancelar.
 */
#include "frmCorDoTracado.h"

#include "CentraJanela.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TpFrmCorDoTracado::TpFrmCorDoTracado() : QDialog(nullptr) {
  setObjectName("pFrmCorDoTracado");
  setWindowTitle(QStringLiteral("Atenção:"));
  setFixedSize(343, 206);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(new QLabel(QStringLiteral("Você está prestes a alterar as cores dos traçados.")));
  raiz->addWidget(new QLabel("Deseja que estas cores sejam aplicadas :"));
  auto* grupo = new QGroupBox;
  auto* opcoes = new QVBoxLayout(grupo);
  pRadioGroupOndeAplicar = new QButtonGroup(this);
  const char* textos[3] = {"na tela somente", "no papel somente", "na tela e no papel"};
  for (int i = 0; i < 3; ++i) {
    auto* opcao = new QRadioButton(textos[i]);
    // The id is the index of the text, and checkedId hands it back as OndeAplicar, so reordering
    // the texts changes what the number means.
    pRadioGroupOndeAplicar->addButton(opcao, i);
    opcoes->addWidget(opcao);
  }
  pRadioGroupOndeAplicar->button(0)->setChecked(true);
  raiz->addWidget(grupo);
  auto* fundo = new QHBoxLayout;
  pBotaoOK = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  fundo->addStretch();
  fundo->addWidget(pBotaoOK);
  fundo->addWidget(pBotaoCancelar);
  raiz->addLayout(fundo);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  CentraNaJanelaPrincipal(this);
}

// Escape also ends here, through reject, so OndeAplicar changes on a cancelled dialog too; the
// result tells whether to use it.
void TpFrmCorDoTracado::done(int resultado) {
  OndeAplicar = pRadioGroupOndeAplicar->checkedId();
  QDialog::done(resultado);
}
