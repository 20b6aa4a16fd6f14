/*
 * Dialog that edits the current record of the responsible physicians' table: name, CRM and a
 * scanned signature. The fields are bound to the table through one data source, so the dialog
 * holds no copy of its own. Showing it puts the record into edit mode, Ok posts it and closes with
 * 1, and every other way out cancels the edit and closes with 2. The data module must exist before
 * the dialog is built.
 */
#include "Frmalteracaoresponsavel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TDBEdit.h"
#include "TDBImage.h"
#include "TDataSource.h"

// A QPointer turns null by itself when the dialog is destroyed.
QPointer<TpFrmAlteracaoResponsavel> pFrmAlteracaoResponsavel;

TpFrmAlteracaoResponsavel::TpFrmAlteracaoResponsavel(QWidget* dono) : QDialog(dono) {
  pFrmAlteracaoResponsavel = this;
  setWindowTitle("Cadastro de Médicos Responsáveis");
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  pDataSourceResponsaveis = new TDataSource(&dm.pTableResponsaveis, this);
  auto* principal = new QVBoxLayout(this);
  auto* dados = new QFormLayout;
  pDBEditNome = new TDBEdit;
  pDBEditNome->DefineCampo(pDataSourceResponsaveis, "NOME");
  pDBEditCRM = new TDBEdit;
  pDBEditCRM->DefineCampo(pDataSourceResponsaveis, "CRM");
  dados->addRow("Nome", pDBEditNome);
  dados->addRow("CRM", pDBEditCRM);
  principal->addLayout(dados);
  principal->addWidget(new QLabel("Assinatura Digital do Responsável"));
  auto* grupo = new QGroupBox("Assinatura digitalizada do responsável  (400 x 100  pontos)");
  auto* imagem = new QVBoxLayout(grupo);
  pDBImageAssinatura = new TDBImage;
  // Same size as the largest image AlteraAssinatura accepts.
  pDBImageAssinatura->setFixedSize(400, 100);
  pDBImageAssinatura->DefineCampo(pDataSourceResponsaveis, "ASSINATURA");
  imagem->addWidget(pDBImageAssinatura);
  principal->addWidget(grupo);
  pBotaoOk = new QPushButton("Ok");
  pBotaoCancelar = new QPushButton("Cancelar");
  pBotaoAlterarAssinatura = new QPushButton("Alterar Assinatura");
  auto* botoes = new QHBoxLayout;
  for (QPushButton* b : {pBotaoAlterarAssinatura, pBotaoOk, pBotaoCancelar}) botoes->addWidget(b);
  principal->addLayout(botoes);
  connect(pBotaoAlterarAssinatura, &QPushButton::clicked, this,
          [this] { pDataModuleTolvex->Protege(this, [this] { AlteraAssinatura(); }); });
  connect(pBotaoOk, &QPushButton::clicked, this, [this] {
    pDataModuleTolvex->Protege(this, [this] {
      // Post comes before done, so an exception from it leaves the dialog open with the edit still
      // pending.
      pDataModuleTolvex->pTableResponsaveis.Post();
      done(1);
    });
  });
  connect(pBotaoCancelar, &QPushButton::clicked, this, &TpFrmAlteracaoResponsavel::reject);
}

void TpFrmAlteracaoResponsavel::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // The record has to be in edit mode before the user changes a field or Ok posts it.
  pDataModuleTolvex->Protege(this, [] { pDataModuleTolvex->pTableResponsaveis.Edit(); });
}

void TpFrmAlteracaoResponsavel::AlteraAssinatura() {
  const QString arquivo = EscolheArquivoParaAbrir({}, "Arquivos BMP|*.bmp", {}, this);
  // An empty name means the file chooser was cancelled; the signature then stays as it was.
  if (arquivo.isEmpty() || !pDBImageAssinatura->CarregaArquivo(arquivo)) return;
  const QImage imagem = pDBImageAssinatura->Imagem();
  // The size is checked after loading, on the image the control now holds. 400 x 100 passes, while
  // 401 x 100 is refused.
  if (imagem.height() <= 100 && imagem.width() <= 400) return;
  MostraMensagem("O tamanho máximo permitido da imagem é de 400x100 pixels", "Tolvex", MB_OK, IconeDialogo::Erro);
  // Empties the signature field and then makes the control show that. The former signature is not
  // put back here; cancelling the dialog drops the whole edit.
  pDataModuleTolvex->pTableResponsaveis.FieldByName("ASSINATURA").Clear();
  pDBImageAssinatura->Recarrega();
}

// Qt also calls this for Escape and the window's close button, so those discard the edit just like
// Cancelar.
void TpFrmAlteracaoResponsavel::reject() {
  pDataModuleTolvex->Protege(this, [] { pDataModuleTolvex->pTableResponsaveis.Cancel(); });
  // Calls done directly because QDialog::reject would close with 0 instead of 2.
  QDialog::done(2);
}
