/*
 * Lets the user choose between a local database file and a path on a server, try the connection
 * and store the choice in the DBC file. Showing the dialog loads the stored choice, and the radio
 * buttons then switch which edits are in use. OK starts disabled and is enabled by a successful
 * TestarConexao, so nothing can be saved before one test has connected. The button handlers run
 * through Protegido, except Cancel, which goes straight to reject().
 */
#include "frmConfigurarBaseDeDados.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "IniFile.h"
#include "TSQLConnection.h"

namespace {
const char* const FiltroBase = "Base de Dados Tolvex (FDB)|*.FDB";

// Runs a handler so that no exception leaves it into the event loop.
template <class F>
void Protegido(F&& manipulador) {
  try {
    manipulador();
  } catch (const std::exception& erro) {
    // A handler that throws is abandoned at that point, so a failed save in pBotaoOKClick never
    // reaches accept() and the dialog stays open after this message.
    MostraMensagem(QString::fromUtf8(erro.what()), "Atenção", MB_OK, IconeDialogo::Erro);
  }
}
}  // namespace

TpFrmConfigurarBaseDeDados::TpFrmConfigurarBaseDeDados(QWidget* pai) : QDialog(pai) {
  setWindowTitle("Configurar Base de Dados");
  setFont(QFont("Tahoma", 9));
  pGroupBoxPrincipal = new QGroupBox("Tipo de acesso a base de dados", this);
  pGroupBoxLocal = new QGroupBox(pGroupBoxPrincipal);
  pGroupBoxRede = new QGroupBox(pGroupBoxPrincipal);

  pRadioButtonLocal = new QRadioButton("Local", pGroupBoxLocal);
  // The two radio buttons have different parents, and Qt's auto-exclusion works only among
  // siblings. It is turned off here, and the code that checks one button unchecks the other.
  pRadioButtonLocal->setAutoExclusive(false);
  pRadioButtonLocal->setChecked(true);
  pEditCaminhoLocal = new QLineEdit(pGroupBoxLocal);
  pBotaoEscolherCaminho = new QPushButton("...", pGroupBoxLocal);
  auto* local = new QGridLayout(pGroupBoxLocal);
  local->addWidget(pRadioButtonLocal, 0, 0, 1, 3);
  local->addWidget(new QLabel("Caminho:", pGroupBoxLocal), 1, 0);
  local->addWidget(pEditCaminhoLocal, 1, 1);
  local->addWidget(pBotaoEscolherCaminho, 1, 2);

  pRadioButtonRede = new QRadioButton("Rede", pGroupBoxRede);
  pRadioButtonRede->setAutoExclusive(false);
  pEditNomeServidor = new QLineEdit(pGroupBoxRede);
  pEditCaminhoServidor = new QLineEdit(pGroupBoxRede);
  auto* rede = new QGridLayout(pGroupBoxRede);
  rede->addWidget(pRadioButtonRede, 0, 0, 1, 2);
  rede->addWidget(new QLabel("Nome ou IP do Servidor:", pGroupBoxRede), 1, 0);
  rede->addWidget(pEditNomeServidor, 1, 1);
  rede->addWidget(new QLabel("Caminho no Servidor:", pGroupBoxRede), 2, 0);
  rede->addWidget(pEditCaminhoServidor, 2, 1);

  auto* principal = new QVBoxLayout(pGroupBoxPrincipal);
  principal->addWidget(pGroupBoxLocal);
  principal->addWidget(pGroupBoxRede);

  pBotaoOK = new QPushButton("&OK", this);
  pBotaoOK->setEnabled(false);
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoTestar = new QPushButton("&Testar Conexão", this);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(pBotaoTestar);
  rodape->addStretch();
  rodape->addWidget(pBotaoOK);
  rodape->addWidget(pBotaoCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pGroupBoxPrincipal);
  layout->addLayout(rodape);
  // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter in an edit
  // from pressing one of these three.
  pBotaoOK->setAutoDefault(false);
  pBotaoCancelar->setAutoDefault(false);
  pBotaoTestar->setAutoDefault(false);

  // clicked comes from the user and not from setChecked(), so FormShow can set the buttons without
  // clearing edits or opening the file chooser.
  connect(pRadioButtonLocal, &QRadioButton::clicked, this,
          [this] { Protegido([this] { pRadioButtonLocalClick(); }); });
  connect(pRadioButtonRede, &QRadioButton::clicked, this,
          [this] { Protegido([this] { pRadioButtonRedeClick(); }); });
  connect(pBotaoEscolherCaminho, &QPushButton::clicked, this,
          [this] { Protegido([this] { pBotaoEscolherCaminhoClick(); }); });
  connect(pBotaoTestar, &QPushButton::clicked, this, [this] { Protegido([this] { TestarConexao(); }); });
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { Protegido([this] { pBotaoOKClick(); }); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Loading here and not in the constructor makes a dialog object that is shown again reread the DBC
// file.
void TpFrmConfigurarBaseDeDados::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  Protegido([this] { FormShow(); });
}

// The key Local holds the path for both types, and Ip is read only for Rede: Tipo=REDE, Ip=srv,
// Local=C:\b.fdb fills both server edits, as case is ignored. Any other Tipo, or none, changes
// nothing, so a first show keeps the constructor's state with Local checked.
void TpFrmConfigurarBaseDeDados::FormShow() {
  const TIniFile dbc(ArquivoDBC());
  const QString tipo = dbc.ReadString("DataBase", "Tipo");
  if (tipo.compare("Local", Qt::CaseInsensitive) == 0) {
    pRadioButtonLocal->setChecked(true);
    pRadioButtonRede->setChecked(false);
    pEditCaminhoLocal->setText(dbc.ReadString("DataBase", "Local"));
    pEditNomeServidor->clear();
    pEditCaminhoServidor->clear();
    pEditNomeServidor->setEnabled(false);
    pEditCaminhoServidor->setEnabled(false);
    pBotaoEscolherCaminho->setEnabled(true);
  } else if (tipo.compare("Rede", Qt::CaseInsensitive) == 0) {
    pRadioButtonRede->setChecked(true);
    pRadioButtonLocal->setChecked(false);
    pEditCaminhoServidor->setText(dbc.ReadString("DataBase", "Local"));
    pEditNomeServidor->setText(dbc.ReadString("DataBase", "Ip"));
    pEditCaminhoLocal->setEnabled(false);
    pBotaoEscolherCaminho->setEnabled(false);
  }
}

void TpFrmConfigurarBaseDeDados::pRadioButtonLocalClick() {
  // Without auto-exclusion, a click on the button already checked unchecks it, so it is checked
  // again before the other one is cleared.
  pRadioButtonLocal->setChecked(true);
  pRadioButtonRede->setChecked(false);
  pEditNomeServidor->clear();
  pEditCaminhoServidor->clear();
  pEditNomeServidor->setEnabled(false);
  pEditCaminhoServidor->setEnabled(false);
  // Choosing Local goes on to the file chooser at once; leaving that without a file still keeps
  // Local selected.
  pBotaoEscolherCaminhoClick();
}

void TpFrmConfigurarBaseDeDados::pRadioButtonRedeClick() {
  pRadioButtonRede->setChecked(true);
  pRadioButtonLocal->setChecked(false);
  // The local path is dropped on the change to Rede, so going back to Local needs it chosen again.
  pEditCaminhoLocal->clear();
  pBotaoEscolherCaminho->setEnabled(false);
  pEditNomeServidor->setEnabled(true);
  pEditCaminhoServidor->setEnabled(true);
}

void TpFrmConfigurarBaseDeDados::pBotaoEscolherCaminhoClick() {
  const QString arquivo = EscolheArquivoParaAbrir(windowTitle(), FiltroBase, {}, this);
  if (!arquivo.isEmpty()) pEditCaminhoLocal->setText(arquivo);
}

// Tests what the widgets hold now, saved or not. Only the password comes from the DBC file, which
// is why that file must exist first. Exceptions other than EDatabaseError pass to the caller; for
// the button that is Protegido.
void TpFrmConfigurarBaseDeDados::TestarConexao() {
  const QString caminhoDbc = ArquivoDBC();
  if (!QFile::exists(caminhoDbc)) {
    MostraMensagem("Parametros incorretos para realizar conexão. Por favor corrija.", "Atenção", MB_OK,
                   IconeDialogo::Aviso);
    return;
  }
  const TIniFile dbc(caminhoDbc);
  QString banco;
  if (pRadioButtonLocal->isChecked())
    banco = MapeiaCaminhoWindows(pEditCaminhoLocal->text(), PastaDadosVoran());
  else if (pRadioButtonRede->isChecked())
    banco = DsnServidor(pEditNomeServidor->text(), pEditCaminhoServidor->text());
  // The connection lives only inside this block, so it is destroyed before either message waits
  // for the user.
  try {
    TSQLConnection conexao;
    conexao.Params = ParametrosConexao(banco, dbc.ReadString("DataBase", "Senha"));
    conexao.Open();
  } catch (const EDatabaseError& erro) {
    // A failed test also takes back an OK that an earlier success had enabled.
    pBotaoOK->setEnabled(false);
    MostraMensagem(erro.Mensagem(), "Atenção", MB_OK, IconeDialogo::Erro);
    return;
  }
  MostraMensagem("Conexão com a base de dados realizada com sucesso.", tituloSucessoTeste_, MB_OK,
                 IconeDialogo::Informacao);
  pBotaoOK->setEnabled(true);
}

// Stores the path as typed, not the form that TestarConexao maps for the connection. The server
// name is passed for both types; choosing Local has emptied its edit.
void TpFrmConfigurarBaseDeDados::pBotaoOKClick() {
  TIniFile dbc(ArquivoDBC());
  const bool local = pRadioButtonLocal->isChecked();
  GravaLocalDBC(dbc, local, pEditNomeServidor->text(),
                local ? pEditCaminhoLocal->text() : pEditCaminhoServidor->text());
  accept();
}

// Any answer but IDYES returns without calling the base, which keeps the dialog open. Once the
// flag is false the question is skipped. OK closes through accept() and never comes here.
void TpFrmConfigurarBaseDeDados::reject() {
  if (naoConfigurado_ && MostraMensagem("O banco de dados não está configurado.\n"
                                        "Tem certeza que deseja cancelar sem configurar o banco de dados?",
                                        "Atenção", MB_YESNO, IconeDialogo::Pergunta, IDNO, this) != IDYES)
    return;
  QDialog::reject();
}
