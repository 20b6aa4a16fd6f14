#include "frmDialogoConfigCanal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "TAmostraCor.h"

TpFrmDialogoConfigCanal::TpFrmDialogoConfigCanal(QWidget* owner) : QDialog(owner) {
  setObjectName("pFrmDialogoConfigCanal");
  setWindowTitle("Canal DI");
  const auto grupoCor = [this](const QString& titulo, TAmostraCor*& amostra, QPushButton*& botao,
                               const char* nomeAmostra, const char* nomeBotao, const QString& textoBotao) {
    auto* box = new QGroupBox(titulo, this);
    auto* l = new QHBoxLayout(box);
    amostra = new TAmostraCor({}, box);
    amostra->setObjectName(nomeAmostra);
    amostra->setMinimumSize(60, 24);
    botao = new QPushButton(textoBotao, box);
    botao->setObjectName(nomeBotao);
    l->addWidget(amostra, 1);
    l->addWidget(botao);
    return box;
  };
  auto* v = new QVBoxLayout(this);
  v->addWidget(grupoCor("Cor do traçado na tela", pShapeCorTracadoTela, pBotaoAlterarCorTela,
                        "pShapeCorTracadoTela", "pBotaoAlterarCorTela", "&Alterar"));
  auto* sensibilidade = new QGroupBox("Sensibilidade", this);
  pComboBoxSensibilidade = new QComboBox(sensibilidade);
  pComboBoxSensibilidade->setObjectName("pComboBoxSensibilidade");
  pComboBoxSensibilidade->addItems({"5 mm/mV", "10 mm/mV", "20 mm/mV"});
  (new QVBoxLayout(sensibilidade))->addWidget(pComboBoxSensibilidade);
  v->addWidget(sensibilidade);
  pCheckBoxRitmo = new QCheckBox("Definir como canal de &ritmo", this);
  pCheckBoxRitmo->setObjectName("pCheckBoxRitmo");
  pCheckBoxFCMedia = new QCheckBox("Definir como canal básico para medida de &FC média", this);
  pCheckBoxFCMedia->setObjectName("pCheckBoxFCMedia");
  v->addWidget(pCheckBoxRitmo);
  v->addWidget(pCheckBoxFCMedia);
  v->addWidget(grupoCor("Cor do traçado na impressão", pShapeCorTracadoPapel, pBotaoAlterarCorPapel,
                        "pShapeCorTracadoPapel", "pBotaoAlterarCorPapel", "Al&terar"));
  pShapeCorTracadoPapel->DefineCor(clBlack);
  auto* botoes = new QHBoxLayout;
  pBotaoOK = new QPushButton("&OK", this);
  pBotaoOK->setObjectName("pBotaoOK");
  pBotaoOK->setDefault(true);
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  botoes->addStretch();
  botoes->addWidget(pBotaoOK);
  botoes->addWidget(pBotaoCancelar);
  v->addLayout(botoes);
  setFixedSize(sizeHint());

  connect(pBotaoAlterarCorTela, &QPushButton::clicked, this, &TpFrmDialogoConfigCanal::pBotaoAlterarCorTelaClick);
  connect(pBotaoAlterarCorPapel, &QPushButton::clicked, this,
          &TpFrmDialogoConfigCanal::pBotaoAlterarCorPapelClick);
  connect(pBotaoOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);

  if (owner) {
    const QRect principal = owner->window()->frameGeometry();
    move(principal.left() + principal.width() / 2 - width() / 2,
         principal.top() + principal.height() / 2 - height() / 2);
  }
}

void TpFrmDialogoConfigCanal::pBotaoAlterarCorTelaClick() { EscolheCorDaAmostra(pShapeCorTracadoTela); }

void TpFrmDialogoConfigCanal::pBotaoAlterarCorPapelClick() { EscolheCorDaAmostra(pShapeCorTracadoPapel); }

void TpFrmDialogoConfigCanal::EscolheCorDaAmostra(TAmostraCor* amostra) {
  TColor cor = amostra->Cor();
  if (EscolheCor(cor, this)) amostra->DefineCor(cor);
}
