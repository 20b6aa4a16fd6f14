/*
 * Asks whether to print the stored records or the current one and passes the answer to Lote, which
 * decides what is printed now and what is kept back. The caller sets the current record and its
 * type in Lote before running the dialog, and calls ImprimePendentes when the viewer closes. Lote
 * lives as long as this object, so kept records survive from one opening of the dialog to the
 * next.
 */
#include "frmImpressaoRegistros.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"

TpFrmImpressaoRegistros::TpFrmImpressaoRegistros(TImpressaoRevisao& impressao, QWidget* pai)
    : QDialog(pai), impressao_(impressao) {
  setObjectName("pFrmImpressaoRegistros");
  setWindowTitle("Impressão de Registros");
  // Naming the hints one by one leaves a title bar with the system menu and close button, without
  // minimize or maximize.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  pRadioGroupImpressaoRegistros = new QGroupBox("Deseja Imprimir", this);
  pRadioGroupImpressaoRegistros->setObjectName("pRadioGroupImpressaoRegistros");
  auto* lg = new QVBoxLayout(pRadioGroupImpressaoRegistros);
  pRadioTodos = new QRadioButton("Todos os registros", pRadioGroupImpressaoRegistros);
  pRadioAtual = new QRadioButton("Apenas o registro atual", pRadioGroupImpressaoRegistros);
  pRadioTodos->setChecked(true);
  lg->addWidget(pRadioTodos);
  lg->addWidget(pRadioAtual);
  layout->addWidget(pRadioGroupImpressaoRegistros);
  auto* botoes = new QHBoxLayout;
  pBotaoOK = new QPushButton("&Ok", this);
  pBotaoOK->setObjectName("pBotaoOK");
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  botoes->addWidget(pBotaoOK);
  botoes->addWidget(pBotaoCancelar);
  layout->addLayout(botoes);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { pBotaoOKClick(); });
  // Cancelling does not touch Lote, so records kept back earlier stay waiting.
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TpFrmImpressaoRegistros::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentraNaJanelaPrincipal(this);
}

int TpFrmImpressaoRegistros::Derivacoes() const {
  return pDataModuleTolvex->pTableErgometrias.FieldByName("NUMERODERIVACOES").AsInteger();
}

// A closed table counts as 0 records instead of being asked for its count.
int TpFrmImpressaoRegistros::Registros() const {
  const TClientDataSet& r = pDataModuleTolvex->pTableRegistros;
  return r.Active() ? r.RecordCount() : 0;
}

void TpFrmImpressaoRegistros::pBotaoOKClick() {
  // Hides the dialog before printing or the message below. The caller's exec returns after this
  // handler ends, so Lote is up to date by then.
  accept();
  if (Lote.Confirma(impressao_, Derivacoes(), Registros(), pRadioAtual->isChecked()))
    MostraMensagem(
        "Este registro só será impresso quando a página estiver inteiramente\npreenchida ou quando se sair da Tela de "
        "Registros.",
        "Atenção!", MB_OK, IconeDialogo::Aviso);
}

void TpFrmImpressaoRegistros::ImprimePendentes() { Lote.ImprimePendentes(impressao_, Derivacoes(), Registros()); }
