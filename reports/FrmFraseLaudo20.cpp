/*
 * Edits the text of the phrase the table stands on. Showing the dialog puts the table into edit
 * mode, the formatting controls work on the data-bound editor, and Ok posts the row before
 * accepting. Accepting and rejecting both end in done, which cancels whatever is still pending.
 */
#include "FrmFraseLaudo20.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
#include "FormatacaoTexto.h"

// Becomes null by itself when the dialog is destroyed.
QPointer<TpFrmFraseLaudo> pFrmFraseLaudo;

namespace {
constexpr const char* UnidadeFraseLaudo = "FrmFraseLaudo20";
}  // namespace

TpFrmFraseLaudo::TpFrmFraseLaudo(QWidget* dono) : QDialog(dono) {
  setObjectName("pFrmFraseLaudo");
  setWindowTitle("[Grupo]Frase");
  // The data module must exist before the dialog is built, as it is dereferenced here.
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  pDataSourceFrases = new TDataSource(&dm.pTableFrases, this);
  pDBRichEditFrase = new TDBRichEditDVL(this);
  pDBRichEditFrase->setObjectName("pDBRichEditFrase");
  pDBRichEditFrase->DefineCampo(pDataSourceFrases, "TEXTO");
  pFormatacao = new TFormatacaoTexto(pDBRichEditFrase, this);
  pBotaoOk = new QPushButton("&OK", this);
  pBotaoCancelar = new QPushButton("&Cancelar", this);

  auto* barra = new QHBoxLayout;
  for (QWidget* controle : pFormatacao->Controles()) barra->addWidget(controle);
  barra->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(barra);
  layout->addWidget(pDBRichEditFrase, 1);
  layout->addLayout(botoes);
  resize(620, 360);
  CentraNaJanelaPrincipal(this);

  connect(pFormatacao->pBotaoFonte, &QToolButton::clicked, this, [this] { pFormatacao->EscolheFonte(); });
  connect(pBotaoOk, &QPushButton::clicked, this, &TpFrmFraseLaudo::Ok);
  connect(pBotaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TpFrmFraseLaudo::~TpFrmFraseLaudo() {
  // The data source goes first at teardown and reloads the editor: the controls no longer follow it.
  disconnect(pDBRichEditFrase, nullptr, pFormatacao, nullptr);
}

void TpFrmFraseLaudo::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  pFormatacao->Sincroniza();
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  // A failure to enter edit mode is reported, but the dialog stays open.
  try {
    frases.Edit();
  } catch (const std::exception& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &frases, UnidadeFraseLaudo, __LINE__);
  }
  pDBRichEditFrase->setFocus();
}

void TpFrmFraseLaudo::Ok() {
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  // accept is reached only after a successful post. An abort returns silently and any other error
  // is reported first; both keep the dialog open with the text still in the editor.
  try {
    frases.Post();
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &frases, UnidadeFraseLaudo, __LINE__);
    return;
  }
  accept();
}

void TpFrmFraseLaudo::done(int resultado) {
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  try {
    // After Ok the row is already posted, so this has nothing left to discard.
    frases.Cancel();
  } catch (const std::exception& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &frases, UnidadeFraseLaudo, __LINE__);
  }
  // Runs even if the cancel failed, so an error cannot keep the dialog open.
  QDialog::done(resultado);
}
