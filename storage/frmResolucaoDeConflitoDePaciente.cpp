/*
 * Builds a fixed-size dialog with two options and keeps the user's decision for the caller to read
 * after it closes. The radio buttons' clicks run SelecionaRelacionar or SelecionaAlterarNome,
 * which keep Escolha, the checked button and the name field in step. OkClick stores the typed name
 * and ends with Accepted, and CancelarClick ends with Rejected. The choice and name therefore mean
 * something only after Accepted.
 */
#include "frmResolucaoDeConflitoDePaciente.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

TfrmResolucaoDeConflitoDePaciente::TfrmResolucaoDeConflitoDePaciente(QWidget* dono, const QString& nomeProposto)
    : QDialog(dono), NomeProposto(nomeProposto) {
  setObjectName("frmResolucaoDeConflitoDePaciente");
  setWindowTitle("Resolução de Conflitos");
  // CustomizeWindowHint drops the default decorations, so only the hints named here are requested.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont fonte("Tahoma");
  fonte.setPixelSize(12);
  setFont(fonte);
  setFixedSize(326, 234);

  Label1 = new QLabel("O paciente do exame sendo importado já existe na base de dados", this);
  Label1->setWordWrap(true);
  Label1->setGeometry(16, 10, 289, 37);
  GroupBox1 = new QGroupBox("Selecione uma opção", this);
  GroupBox1->setGeometry(16, 60, 297, 121);
  pRadioButtonRelacionarAoExistente = new QRadioButton("Relacionar o exame ao paciente existente", GroupBox1);
  pRadioButtonRelacionarAoExistente->setGeometry(16, 24, 273, 17);
  pRadioButtonAlteraNomeDoPaciente = new QRadioButton("Alterar o nome do paciente", GroupBox1);
  pRadioButtonAlteraNomeDoPaciente->setGeometry(16, 53, 273, 17);
  EditNovoNomePaciente = new QLineEdit(GroupBox1);
  EditNovoNomePaciente->setGeometry(16, 80, 265, 22);
  Ok = new QPushButton("&Ok", this);
  Ok->setGeometry(16, 189, 75, 25);
  Cancelar = new QPushButton("&Cancelar", this);
  Cancelar->setGeometry(238, 189, 75, 25);
  setTabOrder(GroupBox1, Ok);
  setTabOrder(Ok, Cancelar);
  setTabOrder(pRadioButtonRelacionarAoExistente, pRadioButtonAlteraNomeDoPaciente);
  setTabOrder(pRadioButtonAlteraNomeDoPaciente, EditNovoNomePaciente);

  // Connected to clicked, which setChecked does not emit, so the handlers can set both buttons
  // without calling themselves again.
  connect(pRadioButtonRelacionarAoExistente, &QRadioButton::clicked, this, [this] { SelecionaRelacionar(); });
  connect(pRadioButtonAlteraNomeDoPaciente, &QRadioButton::clicked, this, [this] { SelecionaAlterarNome(); });
  connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(Cancelar, &QPushButton::clicked, this, [this] { CancelarClick(); });

  // Centres on the first visible main window found, whatever dono is; with none, the position is
  // left to the window system.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!qobject_cast<QMainWindow*>(w) || !w->isVisible()) continue;
    const QRect principal = w->geometry();
    move(principal.left() + principal.width() / 2 - width() / 2,
         principal.top() + principal.height() / 2 - height() / 2);
    break;
  }
  EditNovoNomePaciente->setText(NomeProposto);
  // Must come after the widgets are created, since it sets their state; the dialog opens on choice
  // 0 with the name field disabled.
  SelecionaRelacionar();
}

void TfrmResolucaoDeConflitoDePaciente::SelecionaRelacionar() {
  Escolha = 0;
  pRadioButtonRelacionarAoExistente->setChecked(true);
  pRadioButtonAlteraNomeDoPaciente->setChecked(false);
  EditNovoNomePaciente->setEnabled(false);
}

void TfrmResolucaoDeConflitoDePaciente::SelecionaAlterarNome() {
  Escolha = 1;
  pRadioButtonAlteraNomeDoPaciente->setChecked(true);
  pRadioButtonRelacionarAoExistente->setChecked(false);
  EditNovoNomePaciente->setEnabled(true);
}

void TfrmResolucaoDeConflitoDePaciente::OkClick() {
  // Read only here, so NovoNome stays empty after a cancel. With choice 0 the disabled field still
  // yields its text, so callers must check Escolha first.
  NovoNome = EditNovoNomePaciente->text();
  done(QDialog::Accepted);
}

void TfrmResolucaoDeConflitoDePaciente::CancelarClick() { done(QDialog::Rejected); }

// QDialog's own handler would reject on Escape and click a default button on Enter. Accepting the
// event also keeps it from going on to a parent.
void TfrmResolucaoDeConflitoDePaciente::keyPressEvent(QKeyEvent* evento) {
  // Neither button is the default nor the cancel button.
  if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    evento->accept();
    return;
  }
  QDialog::keyPressEvent(evento);
}
