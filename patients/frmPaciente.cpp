/*
 * Runs the modal patient window: one tab picks a patient and an exam, the other edits the
 * patient's data. AbrirExame, NovoPaciente and PreencheDoWorklist prepare tabs and buttons and
 * then call exec, whose result tells the caller what was chosen. Grids and edits are bound to the
 * data module's tables through two data sources, whose signals run the enabling rules again.
 * Changing tabs drives the table's state: AbaMostrada starts an edit on the data tab and cancels
 * it on the selection tab. DadosGravados and the Salvar button together decide whether a new exam
 * may start.
 */
#include "frmPaciente.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "frmDialogoConfigGerais.h"

QPointer<TpFrmPaciente> pFrmPaciente;

namespace {

// What the masked birth date holds when no digit was typed: the slashes stay in the text, so Salva
// compares with this and not with an empty string.
const char* const DataVazia = "  /  /    ";
const char* const MensagemPreencher = "É necessário preencher o nome, a data de nascimento e o sexo do paciente!";
const char* const MensagemDataInvalida = "A data de nascimento informada não é válida.";

TpDataModuleTolvex& DMPaciente() { return *pDataModuleTolvex; }

// Typed text can only be written into the row in these two states, so Salva and Ok ask this before
// calling GravaDigitados.
bool PacienteEmEdicao() {
  const TDataSetState estado = DMPaciente().pTablePacientes.State();
  return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
}

// The focus given back to a field after a refusal, with the cursor where typing starts (a masked
// field's cursor left past its mask would take no digit).
void DevolveFoco(QLineEdit* campo) {
  campo->setFocus();
  campo->setCursorPosition(0);
}

}  // namespace

// Handlers that touch the tables are passed through here to the data module's Protege, together
// with this window.
template <class F>
void TpFrmPaciente::Protege(F&& manipulador) {
  DMPaciente().Protege(this, std::forward<F>(manipulador));
}

TpFrmPaciente::TpFrmPaciente(QWidget* dono) : QDialog(dono) {
  pFrmPaciente = this;
  MontaTela();
  CentraNaJanelaPrincipal(this);
}

TpFrmPaciente::~TpFrmPaciente() {
  // The data sources go before the edits and reload them on the way: nothing may reach this half-destroyed form.
  for (QObject* filho : findChildren<QObject*>()) filho->disconnect(this);
}

void TpFrmPaciente::MontaTela() {
  setWindowTitle("Paciente");
  resize(755, 438);
  TpDataModuleTolvex& dm = DMPaciente();
  pDataSourcePacientes = new TDataSource(&dm.pTablePacientes, this);
  pDataSourceExames = new TDataSource(&dm.pTableExames, this);

  auto* principal = new QVBoxLayout(this);
  pPageControlPaciente = new QTabWidget(this);
  principal->addWidget(pPageControlPaciente);

  // Selection tab.
  pTabSheetSelecaoPaciente = new QWidget;
  auto* selecao = new QHBoxLayout(pTabSheetSelecaoPaciente);
  auto* grupoPacientes = new QGroupBox("Pacientes");
  auto* pacientes = new QVBoxLayout(grupoPacientes);
  pDBGridSelecaoPaciente = new TDBGrid;
  pDBGridSelecaoPaciente->AdicionaColuna("NOME", "Nome", 260);
  pDBGridSelecaoPaciente->AdicionaColuna("DATANASCIMENTO", "Data de nasc.", 94);
  pDBGridSelecaoPaciente->DefineFonte(pDataSourcePacientes);
  pacientes->addWidget(pDBGridSelecaoPaciente);
  pacientes->addWidget(new QLabel("Paciente selecionado"));
  pEditNomePacienteSelecionado = new QLineEdit;
  pEditNomePacienteSelecionado->setMaxLength(60);
  // The filter marks real typing in DigitandoNome before the edit changes its text; BuscaNome
  // depends on that order.
  pEditNomePacienteSelecionado->installEventFilter(this);
  pacientes->addWidget(pEditNomePacienteSelecionado);
  pDBEditNomePacienteSelecionado = new TDBEdit;
  pDBEditNomePacienteSelecionado->setReadOnly(true);
  pDBEditNomePacienteSelecionado->DefineCampo(pDataSourcePacientes, "Nome");
  DBEdit1 = new TDBEdit;
  DBEdit1->setReadOnly(true);
  DBEdit1->DefineCampo(pDataSourcePacientes, "DataNascimento");
  // Never shown. Its Alterado signal is what brings the current row's name into the search field
  // through CopiaNome.
  DBEdit2 = new TDBEdit(this);
  DBEdit2->setReadOnly(true);
  DBEdit2->hide();
  DBEdit2->DefineCampo(pDataSourcePacientes, "Nome");
  auto* mostrado = new QHBoxLayout;
  mostrado->addWidget(pDBEditNomePacienteSelecionado, 3);
  mostrado->addWidget(DBEdit1, 1);
  pacientes->addLayout(mostrado);
  pBotaoNovoPaciente = new QPushButton("Novo paciente");
  pBotaoDeletarPaciente = new QPushButton("Deletar paciente");
  auto* botoesPacientes = new QHBoxLayout;
  botoesPacientes->addWidget(pBotaoNovoPaciente);
  botoesPacientes->addWidget(pBotaoDeletarPaciente);
  pacientes->addLayout(botoesPacientes);
  selecao->addWidget(grupoPacientes, 3);

  auto* grupoExames = new QGroupBox("Exames");
  auto* exames = new QVBoxLayout(grupoExames);
  pDBGridExames = new TDBGrid;
  pDBGridExames->AdicionaColuna("NUMEROEXAME", "Número", 106);
  pDBGridExames->AdicionaColuna("DATA", "Data", 79);
  pDBGridExames->DefineFonte(pDataSourceExames);
  exames->addWidget(pDBGridExames);
  pBotaoSelecionarExame = new QPushButton("Abrir exame");
  pBotaoDeletarExame = new QPushButton("Deletar exame");
  pBotaoNovoExame = new QPushButton("Novo exame");
  pBotaoECGRepouso = new QPushButton("ECG de repouso");
  // These start disabled and are switched by RegraPacientes; the pair on the data tab is switched
  // by HabilitaNovoExameDados.
  pBotaoNovoExame->setEnabled(false);
  pBotaoECGRepouso->setEnabled(false);
  for (QPushButton* b : {pBotaoSelecionarExame, pBotaoDeletarExame, pBotaoNovoExame, pBotaoECGRepouso})
    exames->addWidget(b);
  selecao->addWidget(grupoExames, 2);
  pPageControlPaciente->addTab(pTabSheetSelecaoPaciente, "Abrir");

  // Data tab.
  pTabSheetDadosPaciente = new QWidget;
  auto* dados = new QGridLayout(pTabSheetDadosPaciente);
  const auto edit = [&](const char* rotulo, const char* campo, int linha, int coluna) {
    auto* e = new TDBEdit;
    e->DefineCampo(pDataSourcePacientes, campo);
    dados->addWidget(new QLabel(rotulo), linha, coluna);
    dados->addWidget(e, linha, coluna + 1);
    return e;
  };
  pDBEditNome = edit("Nome", "NOME", 0, 0);
  pDBEditNome->setMaxLength(60);
  pDBEditDataNascimento = edit("Data de nasc.", "DATANASCIMENTO", 1, 0);
  // In this Delphi-style mask 9 takes an optional digit and 0 a required one, the 1 keeps the
  // slashes in the text and _ marks an empty position.
  pDBEditDataNascimento->DefineMascara("!99/99/0000;1;_");
  pDBEditRegistroClinico = edit("Prontuário", "REGISTROCLINICO", 2, 0);
  pDBEditEndereco = edit("Endereço", "ENDERECO", 3, 0);
  pDBEditCidade = edit("Cidade", "CIDADE", 4, 0);
  pDBEditCEP = edit("CEP", "CEP", 5, 0);
  pDBEditFoneResi = edit("Telefone (res.)", "FONERESI", 6, 0);
  pDBEditFoneTrab = edit("Telefone (trab.)", "FONETRAB", 7, 0);
  pDBEditEstado = edit("Estado", "ESTADO", 1, 2);
  pDBEditRG = edit("RG", "RG", 2, 2);
  pDBEditCPF = edit("CPF", "CPF", 3, 2);
  pDBComboBoxSexo = new TDBComboBox;
  pDBComboBoxSexo->addItems({"Masculino", "Feminino"});
  pDBComboBoxSexo->DefineCampo(pDataSourcePacientes, "Sexo");
  dados->addWidget(new QLabel("Sexo"), 0, 2);
  dados->addWidget(pDBComboBoxSexo, 0, 3);
  pBotaoSalvar = new QPushButton("&Salvar");
  pBotaoNovoExame2 = new QPushButton("&Novo exame");
  pBotaoECGRepouso2 = new QPushButton("&ECG de repouso");
  pBotaoNovoExame2->setEnabled(false);
  pBotaoECGRepouso2->setEnabled(false);
  auto* botoesDados = new QHBoxLayout;
  for (QPushButton* b : {pBotaoSalvar, pBotaoNovoExame2, pBotaoECGRepouso2}) botoesDados->addWidget(b);
  dados->addLayout(botoesDados, 8, 0, 1, 4);
  pPageControlPaciente->addTab(pTabSheetDadosPaciente, "Dados");

  pBotaoOk = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  MarcaBotaoCancelar(pBotaoCancelar);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  principal->addLayout(botoes);

  // Enabling rules and data changes.
  connect(pDataSourcePacientes, &TDataSource::DadosAlterados, this, &TpFrmPaciente::RegraPacientes);
  connect(pDataSourcePacientes, &TDataSource::RegistroAlterado, this, &TpFrmPaciente::RegraPacientes);
  connect(pDataSourceExames, &TDataSource::DadosAlterados, this, &TpFrmPaciente::RegraExames);
  connect(pDataSourceExames, &TDataSource::RegistroAlterado, this, &TpFrmPaciente::RegraExames);
  for (TDBEdit* e : {pDBEditNome, pDBEditDataNascimento, pDBEditEndereco, pDBEditCidade, pDBEditCEP,
                     pDBEditFoneResi, pDBEditFoneTrab, pDBEditEstado, pDBEditRG, pDBEditCPF})
    connect(e, &TDBEdit::Alterado, this, &TpFrmPaciente::AlteracaoNosDados);
  connect(pDBComboBoxSexo, &TDBComboBox::Alterado, this, &TpFrmPaciente::AlteracaoNosDados);
  connect(pPageControlPaciente, &QTabWidget::currentChanged, this, &TpFrmPaciente::AbaMostrada);

  // Name search.
  connect(pEditNomePacienteSelecionado, &QLineEdit::textChanged, this, &TpFrmPaciente::BuscaNome);
  // A search moves the current row while the user is still typing. Without the test, typing "Ma"
  // and landing on "Marcos" would replace the two letters with the whole name.
  connect(DBEdit2, &TDBEdit::Alterado, this, [this] {
    if (!DigitandoNome) CopiaNome();
  });
  connect(pDBGridSelecaoPaciente, &TDBGrid::DuploClique, this,
          [this] { pPageControlPaciente->setCurrentWidget(pTabSheetDadosPaciente); });

  // Buttons.
  connect(pBotaoNovoPaciente, &QPushButton::clicked, this, [this] {
    Protege([this] {
      // The insert must begin before the tabs change: showing the data tab runs AbaMostrada, which
      // goes by the table's state and would open the current patient for editing if the table were
      // still browsing.
      pPaciente->Novo();
      pPageControlPaciente->setTabVisible(0, false);
      pPageControlPaciente->setTabVisible(1, true);
      pPageControlPaciente->setCurrentWidget(pTabSheetDadosPaciente);
      // Ok stays off until Salva has stored the new patient.
      pBotaoOk->setEnabled(false);
      if (PermiteNovoExame) {
        pBotaoSalvar->setEnabled(true);
        HabilitaNovoExameDados(true);
      }
    });
  });
  connect(pBotaoDeletarPaciente, &QPushButton::clicked, this, [this] { Protege([] { pPaciente->Apaga(); }); });
  connect(pBotaoDeletarExame, &QPushButton::clicked, this, [this] { Protege([] { pErgometria->Apaga(); }); });
  connect(pBotaoSelecionarExame, &QPushButton::clicked, this, [this] { done(AbrirExameSelecionado); });
  connect(pDBGridExames, &TDBGrid::DuploClique, this, [this] { done(AbrirExameSelecionado); });
  connect(pBotaoNovoExame, &QPushButton::clicked, this, [this] { Protege([this] { NovoExame(pBotaoNovoExame); }); });
  connect(pBotaoECGRepouso, &QPushButton::clicked, this, [this] { Protege([this] { NovoExame(pBotaoECGRepouso); }); });
  connect(pBotaoNovoExame2, &QPushButton::clicked, this, [this] { NovoExameDosDados(pBotaoNovoExame2); });
  connect(pBotaoECGRepouso2, &QPushButton::clicked, this, [this] { NovoExameDosDados(pBotaoECGRepouso2); });
  connect(pBotaoSalvar, &QPushButton::clicked, this, [this] { Protege([this] { Salva(); }); });
  connect(pBotaoOk, &QPushButton::clicked, this, [this] { Protege([this] { Ok(); }); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, &TpFrmPaciente::reject);

  // The connections above only report later changes, so the rules run once for the tables as they
  // are now.
  RegraPacientes();
  RegraExames();
}

// ---------------------------------------------------------------- entry points

int TpFrmPaciente::AbrirExame() {
  pPageControlPaciente->setTabVisible(0, true);
  pPageControlPaciente->setCurrentWidget(pTabSheetSelecaoPaciente);
  pBotaoOk->setEnabled(true);
  return exec();
}

// Follows the same order as the "Novo paciente" button: insert first, then the tabs. The exam
// buttons are left to AbaMostrada, which enables them for a row being inserted when
// PermiteNovoExame is set.
int TpFrmPaciente::NovoPaciente() {
  Protege([] { pPaciente->Novo(); });
  pPageControlPaciente->setTabVisible(0, false);
  pPageControlPaciente->setTabVisible(1, true);
  pPageControlPaciente->setCurrentWidget(pTabSheetDadosPaciente);
  pBotaoOk->setEnabled(false);
  pBotaoSalvar->setEnabled(true);
  return exec();
}

// With achado the table's current row is taken as the patient and counts as saved; the other
// arguments are not used. Otherwise a new row is filled from them and must pass Salva before an
// exam can start. Returns the result of exec.
int TpFrmPaciente::PreencheDoWorklist(const QString& nome, const QString& dataNascimento, const QString& sexo,
                                      const QString& registroClinico, bool achado) {
  if (PermiteNovoExame) HabilitaNovoExameDados(true);
  if (achado) {
    pPageControlPaciente->setTabVisible(1, true);
    pPageControlPaciente->setCurrentWidget(pTabSheetDadosPaciente);
    pBotaoSalvar->setEnabled(false);
    DadosGravados = true;
  } else {
    Protege([&] {
      pPaciente->Novo();
      DadosGravados = false;
      pBotaoOk->setEnabled(false);
      pBotaoCancelar->setEnabled(true);
      pPaciente->SetNome(nome);
      // Day first, whatever the system's date format.
      const QDate data = QDate::fromString(dataNascimento.trimmed(), "dd/MM/yyyy");
      // A date that does not exist, such as 31/02/1980, or one in another layout is skipped, and
      // the birth date of the new row is not set from it.
      if (data.isValid()) pPaciente->SetDataNascimento(EncodeDate(data.year(), data.month(), data.day()));
      pPaciente->SetRegistroClinico(registroClinico);
      // Only an exact upper-case "M" or "F" is translated, "M" becoming "Masculino"; "m" or an
      // empty text takes the other branch. Both texts are items given to the combo box in
      // MontaTela, so findText finds them.
      if (sexo == "M" || sexo == "F") {
        const QString texto = sexo == "M" ? "Masculino" : "Feminino";
        pDBComboBoxSexo->setCurrentIndex(pDBComboBoxSexo->findText(texto));
        pPaciente->SetSexo(texto);
      } else {
        pPaciente->SetSexo({});  // unset, not the new row's default
      }
    });
  }
  // The data tab has to be visible before the selection tab goes: when the current tab is hidden,
  // Qt moves to another visible one.
  pPageControlPaciente->setTabVisible(1, true);
  pPageControlPaciente->setTabVisible(0, false);
  // Name, birth date, clinical record and sex are locked on this path, while RG and CPF can still
  // be completed.
  for (TDBEdit* e : {pDBEditNome, pDBEditDataNascimento, pDBEditRegistroClinico}) e->setReadOnly(true);
  pDBEditRG->setReadOnly(false);
  pDBEditCPF->setReadOnly(false);
  pDBComboBoxSexo->setEnabled(false);
  return exec();
}

// ---------------------------------------------------------------- rules

void TpFrmPaciente::RegraPacientes() {
  const TClientDataSet& pacientes = DMPaciente().pTablePacientes;
  const bool tem = pacientes.Active() && pacientes.RecordCount() > 0;
  pBotaoDeletarPaciente->setEnabled(tem);
  pDBGridSelecaoPaciente->setEnabled(tem);
  pBotaoNovoExame->setEnabled(tem && PermiteNovoExame);
  pBotaoECGRepouso->setEnabled(tem && PermiteNovoExame);
  // During an insert the tab keeps its visibility even with no records. On an empty table the
  // first new patient is not counted yet, and hiding the tab would take away the form being filled
  // in.
  if (tem || pacientes.State() != TDataSetState::dsInsert) pPageControlPaciente->setTabVisible(1, tem);
}

void TpFrmPaciente::RegraExames() {
  const TClientDataSet& exames = DMPaciente().pTableExames;
  const bool tem = exames.Active() && exames.RecordCount() > 0;
  // With no exam the grid is disabled too, so a double-click on it cannot end the dialog with
  // AbrirExameSelecionado.
  for (QWidget* w : {static_cast<QWidget*>(pBotaoDeletarExame), static_cast<QWidget*>(pBotaoSelecionarExame),
                     static_cast<QWidget*>(pDBGridExames)})
    w->setEnabled(tem);
}

void TpFrmPaciente::HabilitaNovoExameDados(bool habilita) {
  pBotaoNovoExame2->setEnabled(habilita);
  pBotaoECGRepouso2->setEnabled(habilita);
}

// An enabled Salvar doubles as the mark of unsaved changes: NovoExameDosDados reads it to decide
// whether to save first.
void TpFrmPaciente::AlteracaoNosDados() {
  pBotaoSalvar->setEnabled(true);
  if (PermiteNovoExame) HabilitaNovoExameDados(true);
}

// The current row may have changed while the window was hidden, so the search field and the
// buttons are brought up to date at each showing.
void TpFrmPaciente::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CopiaNome();
  DigitandoNome = false;
  RegraPacientes();
  RegraExames();
}

void TpFrmPaciente::AbaMostrada(int indice) {
  // Qt reports -1 when no tab is current.
  if (indice < 0) return;
  Protege([&] {
    TpDataModuleTolvex& dm = DMPaciente();
    if (pPageControlPaciente->widget(indice) == pTabSheetSelecaoPaciente) {
      // Going back to the selection tab gives up the edit in progress; data meant to be kept must
      // go through Salva first.
      pPaciente->Cancela();
      pDBGridSelecaoPaciente->viewport()->update();
      pDBGridExames->viewport()->update();
      pEditNomePacienteSelecionado->setFocus();
      return;
    }
    switch (dm.pTablePacientes.State()) {
      case TDataSetState::dsBrowse:
        pPaciente->Edita();
        // Comes after Edita, so that a change signal raised by entering edit mode cannot leave the
        // button enabled.
        pBotaoSalvar->setEnabled(false);
        DadosGravados = true;
        if (PermiteNovoExame) HabilitaNovoExameDados(true);
        break;
      case TDataSetState::dsInsert:
        pBotaoSalvar->setEnabled(true);
        DadosGravados = false;
        if (PermiteNovoExame) HabilitaNovoExameDados(true);
        break;
      // A row already being edited, or a closed table, keeps its buttons and DadosGravados
      // unchanged.
      default:
        break;
    }
    pDBEditNome->setFocus();
  });
}

// ---------------------------------------------------------------- name search

bool TpFrmPaciente::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == pEditNomePacienteSelecionado) {
    // Arrows and similar keys carry no text and start no search; letters and Backspace do.
    if (evento->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(evento)->text().isEmpty())
      DigitandoNome = true;
    else if (evento->type() == QEvent::FocusOut)
      CopiaNome();
    else if (evento->type() == QEvent::MouseButtonRelease)
      pEditNomePacienteSelecionado->selectAll();
  }
  return QDialog::eventFilter(alvo, evento);
}

// Runs once for each typed change. DigitandoNome stays true while FindNearest moves the row, which
// keeps CopiaNome away from the typed text, and is cleared afterwards so that later row changes
// update the field.
void TpFrmPaciente::BuscaNome() {
  if (!DigitandoNome) return;
  Protege([this] {
    TClientDataSet& pacientes = DMPaciente().pTablePacientes;
    if (pacientes.Active()) pacientes.FindNearest({pEditNomePacienteSelecionado->text()});
  });
  DigitandoNome = false;
}

void TpFrmPaciente::CopiaNome() {
  const TClientDataSet& pacientes = DMPaciente().pTablePacientes;
  const QString nome = pacientes.Active() ? pacientes.FieldByName("NOME").AsString() : QString();
  if (pEditNomePacienteSelecionado->text() == nome) return;
  // A key such as Tab can set DigitandoNome without changing the text. If the signal were not
  // blocked, the name written here would then start a search of its own.
  const QSignalBlocker bloqueio(pEditNomePacienteSelecionado);
  pEditNomePacienteSelecionado->setText(nome);
}

// ---------------------------------------------------------------- save, OK, exams

void TpFrmPaciente::Salva() {
  const bool semNome = pDBEditNome->text().trimmed().isEmpty();
  if (semNome || pDBEditDataNascimento->Texto() == DataVazia || pDBComboBoxSexo->currentIndex() < 0) {
    MostraMensagem(MensagemPreencher, "Tolvex", MB_OK, IconeDialogo::Erro);
    DadosGravados = false;
    HabilitaNovoExameDados(false);
    DevolveFoco(semNome ? pDBEditNome : pDBEditDataNascimento);
    return;
  }
  // The clinical record is required only while the AssociarWorklist setting is off; without a
  // settings window the check is skipped.
  if (pFrmDialogoConfigGerais && !pFrmDialogoConfigGerais->AssociarWorklist &&
      pDBEditRegistroClinico->text().trimmed().isEmpty()) {
    MostraMensagem("É necessário preencher o Prontuário do paciente!", "Tolvex", MB_OK, IconeDialogo::Erro);
    DadosGravados = false;
    HabilitaNovoExameDados(false);
    pDBEditRegistroClinico->setFocus();
    return;
  }
  // Outside an edit or insert there is nothing to write, but the buttons below are still set as
  // after a save.
  if (PacienteEmEdicao()) {
    // What is typed goes into the row first; a text the field refuses ends here, on that field.
    if (!TDBEdit::GravaDigitados(this, false)) return;
    // Must follow GravaDigitados, so that the date just typed is the one tested. trunc drops any
    // time of day, leaving whole days: with today at 45000, a birth at 44999.5 becomes 44999 and
    // passes, while 45000.5 becomes 45000 and is refused.
    if (!(Date() > std::trunc(pPaciente->GetDataNascimento()))) {
      MostraMensagem(MensagemDataInvalida, "Tolvex", MB_OK, IconeDialogo::Erro);
      return;
    }
    pPaciente->Grava();
  }
  pBotaoSalvar->setEnabled(false);
  // Once the row is stored Cancelar is switched off and Ok, off for a new patient until now,
  // becomes available.
  pBotaoCancelar->setEnabled(false);
  pBotaoOk->setEnabled(true);
  DadosGravados = true;
  if (PermiteNovoExame) HabilitaNovoExameDados(true);
}

// Writes the typed text and tests the date again, because the fields can still be changed after
// Salva. A refusal keeps the window open with the cursor in the birth date.
void TpFrmPaciente::Ok() {
  if (PacienteEmEdicao() && !TDBEdit::GravaDigitados(this, false)) return;
  if (Date() > std::trunc(pPaciente->GetDataNascimento())) {
    pPaciente->Grava();
    done(PacienteAceito);
    return;
  }
  MostraMensagem(MensagemDataInvalida, "Voran", MB_OK, IconeDialogo::Erro);
  DevolveFoco(pDBEditDataNascimento);
}

void TpFrmPaciente::NovoExame(QPushButton* botao) {
  // A worklist item can arrive without a sex, so it is checked before either kind of exam.
  if (pPaciente->GetSexo().isEmpty()) {
    MostraMensagem("Favor informar o sexo do paciente.", "Tolvex", MB_OK, IconeDialogo::Erro);
    return;
  }
  pPaciente->Grava();  // the row leaves in browse state (already saved when it was changed)
  // Both tabs have their own pair of buttons; either rest ECG button gives NovoExameRepouso and
  // the others give NovoExameErgometrico.
  done(botao == pBotaoECGRepouso || botao == pBotaoECGRepouso2 ? NovoExameRepouso : NovoExameErgometrico);
}

void TpFrmPaciente::NovoExameDosDados(QPushButton* botao) {
  Protege([&] {
    // When Salva refuses a missing name, for example, it leaves DadosGravados false and the next
    // line starts no exam.
    if (pBotaoSalvar->isEnabled()) Salva();
    if (DadosGravados) NovoExame(botao);
  });
}

// Esc and closing the window also arrive here through QDialog, so they cancel the pending edit
// just like the button. The edit is cancelled before done, and the caller gets SelecaoCancelada
// instead of Qt's own rejected code.
void TpFrmPaciente::reject() {
  Protege([] { pPaciente->Cancela(); });
  done(SelecaoCancelada);
}
