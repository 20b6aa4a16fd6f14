// The clinic page of the settings dialog.
#include <QBuffer>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TClientDataSet.h"
#include "TDBEdit.h"
#include "TDBImage.h"
#include "TDBLookupComboBox.h"
#include "TDataSource.h"
#include "frmDialogoConfigGerais.h"

namespace {
// Handed to MostraErroBD together with __LINE__, so an error report names the place that raised
// it.
const QString UnidadeUsuario = "frmDialogoConfigGerais";
}

// Builds the page once and leaves FonteUsuarios_ without a data set; MostraUsuario attaches the
// table later. It has to run before LigaUsuario and MostraUsuario, which use the widget pointers
// set here without checking them.
void TpFrmDialogoConfigGerais::CriaPaginaUsuario() {
  QWidget* p = pTabSheetUsuario;
  FonteUsuarios_ = new TDataSource(nullptr, this);
  auto* g = new QGridLayout(p);
  // Wraps one control in a titled box. The box becomes the control's parent, so Qt destroys the
  // control with the box and the box with the page.
  const auto grupo = [p](const QString& titulo, QWidget* controle) {
    auto* box = new QGroupBox(titulo, p);
    (new QVBoxLayout(box))->addWidget(controle);
    controle->setParent(box);
    return box;
  };
  pDBLookupComboBoxNomeClinica = new TDBLookupComboBox(p);
  pDBLookupComboBoxNomeClinica->setObjectName("pDBLookupComboBoxNomeClinica");
  pDBLookupComboBoxNomeClinica->DefineLista(FonteUsuarios_, "NUMERO", "NOME");
  pDBEditNome = new TDBEdit(p);
  pDBEditNome->setObjectName("pDBEditNome");
  pDBEditNome->DefineCampo(FonteUsuarios_, "NOME");
  pDBEditNome->setMaxLength(30);
  pDBEditEnderecoClinica = new TDBEdit(p);
  pDBEditEnderecoClinica->setObjectName("pDBEditEnderecoClinica");
  pDBEditEnderecoClinica->DefineCampo(FonteUsuarios_, "ENDERECO");
  pDBEditTelefoneClinica = new TDBEdit(p);
  pDBEditTelefoneClinica->setObjectName("pDBEditTelefoneClinica");
  pDBEditTelefoneClinica->DefineCampo(FonteUsuarios_, "TELEFONE");
  pDBImageClinicaLogotipo = new TDBImage(p);
  pDBImageClinicaLogotipo->setObjectName("pDBImageClinicaLogotipo");
  pDBImageClinicaLogotipo->DefineCampo(FonteUsuarios_, "LOGOTIPO");
  // Without a focus policy the image could not take keyboard focus, and the Delete key handled in
  // eventFilter would not reach it.
  pDBImageClinicaLogotipo->setFocusPolicy(Qt::StrongFocus);
  pDBImageClinicaLogotipo->setMinimumSize(240, 96);
  pGroupBoxLogotipo = grupo({}, pDBImageClinicaLogotipo);
  pGroupBoxLogotipo->setObjectName("pGroupBoxLogotipo");
  const auto botao = [p](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, p);
    b->setObjectName(nome);
    return b;
  };
  pBotaoInserir = botao("pBotaoInserir", "&Novo usuário");
  pBotaoDeletar = botao("pBotaoDeletar", "&Deletar usuário");
  pBotaoAlterarLogotipoClinica = botao("pBotaoAlterarLogotipoClinica", "Alterar &logotipo");
  pLabelDimIdeais = new QLabel(p);
  pLabelDimIdeais->setObjectName("pLabelDimIdeais");
  g->addWidget(grupo("No&me da clínica", pDBLookupComboBoxNomeClinica), 0, 0);
  g->addWidget(grupo("Nome", pDBEditNome), 1, 0);
  g->addWidget(grupo("&Endereço", pDBEditEnderecoClinica), 2, 0);
  g->addWidget(grupo("&Telefone", pDBEditTelefoneClinica), 3, 0);
  // The logo box covers rows 0 to 2 and columns 1 to 2, beside the first three text fields; its
  // button and the size hint share row 3 below it.
  g->addWidget(pGroupBoxLogotipo, 0, 1, 3, 2);
  g->addWidget(pBotaoAlterarLogotipoClinica, 3, 1);
  g->addWidget(pLabelDimIdeais, 3, 2);
  g->addWidget(pBotaoInserir, 4, 0);
  g->addWidget(pBotaoDeletar, 4, 1);
}

// The button and a double click on the image lead to the same slot, the first through a signal and
// the second through eventFilter. The title has to follow both a change of clinic and a change of
// image, hence its two connections.
void TpFrmDialogoConfigGerais::LigaUsuario() {
  connect(pBotaoInserir, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoInserirClick);
  connect(pBotaoDeletar, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoDeletarClick);
  connect(pBotaoAlterarLogotipoClinica, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pDBImageClinicaLogotipoDblClick);
  connect(pDBLookupComboBoxNomeClinica, &TDBLookupComboBox::Escolhido, this,
          &TpFrmDialogoConfigGerais::AtualizaTituloLogotipo);
  connect(pDBImageClinicaLogotipo, &TDBImage::Alterado, this, &TpFrmDialogoConfigGerais::AtualizaTituloLogotipo);
  pDBImageClinicaLogotipo->installEventFilter(this);
}

// Takes the double click and the Delete key on the logo and returns true so that they go no
// further. Other events, and events of other objects, get the normal QDialog treatment.
bool TpFrmDialogoConfigGerais::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == pDBImageClinicaLogotipo) {
    if (evento->type() == QEvent::MouseButtonDblClick) {
      pDBImageClinicaLogotipoDblClick();
      return true;
    }
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
      ExcluiLogotipo();
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// Reads the size from the image control and not from the table, so the control must already show
// the new picture. A null QImage gives 0 x 0.
void TpFrmDialogoConfigGerais::AtualizaTituloLogotipo() {
  const QImage imagem = pDBImageClinicaLogotipo->Imagem();
  pGroupBoxLogotipo->setTitle(QString("   Logotipo   (%1 x %2 pontos) ").arg(imagem.width()).arg(imagem.height()));
}

// Attaches the table to the controls and leaves a record open for editing: the active clinic, or a
// new one numbered 1 when the table is empty. GravaUsuario or CancelaTabelas later closes that
// pending state.
void TpFrmDialogoConfigGerais::MostraUsuario() {
  pLabelDimIdeais->clear();
  if (!BaseDeDados) return;
  // Converts 6 cm by 2.4 cm to printer dots, dropping the fraction. A resolution of 300 on both
  // axes gives 300 * 6 / 2.54 = 708 by 300 * 2.4 / 2.54 = 283. With no resolution available the
  // hint stays blank.
  if (const auto dpi = BaseDeDados->ResolucaoImpressora())
    pLabelDimIdeais->setText(QString("Obs: dimensões ideais = %1 x %2  pontos")
                                 .arg(static_cast<int>(std::trunc(dpi->first * 6.0 / 2.54)))
                                 .arg(static_cast<int>(std::trunc(dpi->second * 2.4 / 2.54))));
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  if (FonteUsuarios_->DataSet() != &usuarios) FonteUsuarios_->SetDataSet(&usuarios);
  AtualizaTituloLogotipo();
  try {
    if (!usuarios.IsEmpty()) {
      usuarios.Locate("NUMERO", static_cast<int>(UsuarioAtivo));
      usuarios.Edit();
    } else {
      usuarios.Append();
      UsuarioAtivo = 1;
      usuarios.FieldByName("NUMERO").SetAsInteger(1);
    }
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  pBotaoDeletar->setEnabled(usuarios.RecordCount() > 0);
  // Repeated because the record, and with it the logo, may have changed since the first call.
  AtualizaTituloLogotipo();
}

// Posts the pending record. False comes back only when Post throws EAbort; having no database, a
// closed table or nothing pending counts as success.
bool TpFrmDialogoConfigGerais::GravaUsuario() {
  if (!BaseDeDados) return true;
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  if (!usuarios.Active()) return true;
  // Runs before the dsBrowse exit, so the selected clinic becomes the active one even if nothing
  // was edited. The condition avoids reading NUMERO when there is neither a stored record nor one
  // being inserted.
  if (usuarios.RecordCount() > 0 || usuarios.State() == TDataSetState::dsInsert)
    UsuarioAtivo = usuarios.FieldByName("NUMERO").AsInteger();
  if (usuarios.State() == TDataSetState::dsBrowse) return true;
  try {
    usuarios.Post();
  } catch (const EAbort&) {
    return false;
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  return true;
}

// Drops pending changes in the stage, protocol and clinic tables. The try block sits inside the
// loop so that a failed Cancel on one table does not keep the others from being cancelled.
void TpFrmDialogoConfigGerais::CancelaTabelas() {
  if (!BaseDeDados) return;
  for (TClientDataSet* ds :
       {&BaseDeDados->TabelaEstagios(), &BaseDeDados->TabelaProtocolos(), &BaseDeDados->TabelaUsuarios()}) {
    if (!ds->Active() || ds->State() == TDataSetState::dsBrowse) continue;
    try {
      ds->Cancel();
    } catch (const EDatabaseError& erro) {
      BaseDeDados->MostraErroBD(erro, ds, UnidadeUsuario, __LINE__);
    }
  }
}

void TpFrmDialogoConfigGerais::pBotaoInserirClick() {
  if (!BaseDeDados) return;
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  try {
    // After the highest number in use, so a deleted clinic's number is not given twice.
    int maior = 0;
    // Blank or non-numeric text converts to 0 and cannot raise the maximum. Rows numbered 1, 2 and
    // 5 give the new clinic number 6.
    for (int linha = 0; linha < usuarios.RecordCount(); ++linha)
      maior = std::max(maior, usuarios.TextoNaLinha(linha, "NUMERO").toInt());
    // Counts the number of a clinic still being inserted as well. If 6 is pending and the stored
    // maximum is 5, the next one gets 7.
    if (usuarios.State() == TDataSetState::dsInsert) maior = std::max(maior, usuarios.FieldByName("NUMERO").AsInteger());
    usuarios.Append();
    usuarios.FieldByName("NUMERO").SetAsInteger(maior + 1);
  } catch (const EAbort&) {
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  AtualizaTituloLogotipo();
  pBotaoDeletar->setEnabled(true);
  pDBEditNome->setFocus();
}

// Asks first, then deletes the current record and refreshes the logo title. The button goes off
// once the table is empty; pBotaoInserirClick turns it on again.
void TpFrmDialogoConfigGerais::pBotaoDeletarClick() {
  if (!BaseDeDados) return;
  if (MostraMensagem("Você deseja realmente descadastrar este usuário?", "Atenção!", MB_OKCANCEL,
                     IconeDialogo::Aviso) != IDOK)
    return;
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  if (usuarios.State() == TDataSetState::dsInsert) return;
  try {
    // MostraUsuario leaves the record in edit state, so the pending edit is dropped before the
    // record itself is deleted.
    if (usuarios.State() == TDataSetState::dsEdit) usuarios.Cancel();
    usuarios.Delete();
  } catch (const EAbort&) {
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  AtualizaTituloLogotipo();
  if (usuarios.IsEmpty()) pBotaoDeletar->setEnabled(false);
}

// Replaces the logo in the current record, without posting it. Cancelling the file choice, or
// picking a file that cannot be decoded, leaves the field as it was.
void TpFrmDialogoConfigGerais::pDBImageClinicaLogotipoDblClick() {
  if (!BaseDeDados) return;
  const QString arquivo = EscolheArquivoParaAbrir("Abrir Arquivo Logotipo", "Arquivos BMP|*.bmp", {}, this);
  if (arquivo.isEmpty()) return;
  QImageReader leitor(arquivo);
  const QImage imagem = leitor.read();
  if (imagem.isNull()) {
    MostraMensagem("O arquivo \"" + arquivo + "\" não é uma imagem válida.", "Erro", MB_OK, IconeDialogo::Erro);
    return;
  }
  // The decoded picture is encoded again in memory, so the field receives BMP data produced by Qt
  // and not a copy of the file's bytes.
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  imagem.save(&buffer, "BMP");
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  try {
    // Only a browsed record needs Edit; one being edited or inserted already accepts the new
    // value.
    if (usuarios.State() == TDataSetState::dsBrowse) usuarios.Edit();
    usuarios.FieldByName("LOGOTIPO").SetAsBytes(bmp);
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  // The control has to reload first, because the title takes its numbers from the image shown.
  pDBImageClinicaLogotipo->Recarrega();
  AtualizaTituloLogotipo();
}

// Clears the logo after a confirmation; any answer but IDYES keeps it. An empty table is accepted
// only while a new record is being inserted, since otherwise there is no field to clear.
void TpFrmDialogoConfigGerais::ExcluiLogotipo() {
  if (!BaseDeDados) return;
  TClientDataSet& usuarios = BaseDeDados->TabelaUsuarios();
  if (usuarios.IsEmpty() && usuarios.State() != TDataSetState::dsInsert) return;
  if (MostraMensagem("Deseja excluir o logotipo atual?", "Atenção!", MB_YESNO, IconeDialogo::Nenhum, IDNO) != IDYES)
    return;
  try {
    if (usuarios.State() == TDataSetState::dsBrowse) usuarios.Edit();
    usuarios.FieldByName("LOGOTIPO").Clear();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &usuarios, UnidadeUsuario, __LINE__);
  }
  pDBImageClinicaLogotipo->Recarrega();
  AtualizaTituloLogotipo();
}
