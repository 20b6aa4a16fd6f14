/*
 * Shows the items of a DICOM worklist server above the exams in progress, and lets the user start
 * an exam from an item, tie an existing exam to one, drop an exam from the list or send them all.
 * Opening the window checks the server, queries it, filters the answer locally and fills the grid;
 * later actions read the item back from the grid's cells, including hidden ones. The Study
 * Instance UID links a worklist item to an exam. ServidorOnline must be set before a query, and
 * the list of exams in progress must be fresh before the grid is filled, since both decide what
 * the rows show.
 */
#include "frmExamesWorklist.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <thread>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "RegrasWorklist.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TPaciente.h"
#include "frmAguardeWorklist.h"
#include "frmDialogoConfigGerais.h"
#include "frmPaciente.h"

TpFrmExamesWorklist* pFrmExamesWorklist = nullptr;

namespace {
const QString UnidadeWorklist = "Frmexamesworklist";
// This text is also a marker: an exam without a worklist item carries it in DCM_STUDYINSTANCEUID,
// and associating and sending compare against it, so changing the wording here alone breaks both
// tests.
const QString SemWorklist = "Exame sem Worklist";
const QString MensagemEmAndamento =
    "Não é possível editar um exame a partir do worklist. Use a lista de exames em andamento";
// Nine columns are visible and six hidden. The order is that of the celulas array in
// ConsultaWorklist, and other methods use it by number: 0 name, 1 sex, 2 birth date, 3 UID, 4
// clinical record, 8 accession number, 12 procedure, 13 the name as DICOM sent it.
constexpr int ColunasWorklist = 15;
constexpr int ColunaEstado = 14;

void FrmExamesWorklistProcessa() { QApplication::processEvents(); }

// The birth date as the patient table's key reads it, whatever the locale.
QString FrmExamesWorklistNascimento(const TClientDataSet& andamento) {
  return ParaQDateTime(andamento.FieldByName("DATANASCIMENTO").AsDateTime()).toString("dd/MM/yyyy");
}

void FrmExamesWorklistAlerta(const QString& texto, QWidget* pai) {
  MostraMensagem(texto, "Alerta", MB_OK, IconeDialogo::Informacao, 0, pai);
}

// A DICOM call that may block until its time-out runs on a thread of its own; meanwhile the windows
// keep painting and the wait window shows, while the user's input waits for the answer.
template <typename F>
int FrmExamesWorklistAguarda(F chamada) {
  // Only the call that opens the wait window closes it. When a caller such as the search button
  // already shows it, mostra is false and the window stays up across several calls.
  const bool mostra = pFrmAguardeWorklist && !pFrmAguardeWorklist->isVisible();
  if (mostra) pFrmAguardeWorklist->show();
  int resultado = 0;
  QEventLoop espera;
  // chamada runs outside the GUI thread, so it must not touch widgets, and it must not throw,
  // because an exception leaving a std::thread ends the program. Callers copy the texts they need
  // beforehand.
  std::thread t([&] {
    resultado = chamada();
    // The quit is queued to the thread that owns espera. Even if the call ends before exec()
    // starts, the event waits there and stops the loop once it runs; a direct quit at that moment
    // would be lost.
    QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
  });
  espera.exec(QEventLoop::ExcludeUserInputEvents);
  // The join has to come before resultado is read and before the locals the thread refers to go
  // out of scope.
  t.join();
  if (mostra) pFrmAguardeWorklist->close();
  return resultado;
}

// One message for the items of a query left out because their character set cannot be converted,
// in the order of their accession numbers.
QString FrmExamesWorklistRecusados(QStringList accessions) {
  // The list is passed by value, so the caller's order is kept. Sorting is by text, not by number:
  // "10" comes before "9". The caller makes sure the list is not empty.
  accessions.sort();
  QStringList nomes;
  for (const QString& a : accessions) nomes << "\"" + a + "\"";
  if (nomes.size() == 1)
    return "O item do worklist com Accession Number " + nomes[0] +
           " usa um conjunto de caracteres que não pode ser convertido.\nO item não foi listado.";
  return "Os itens do worklist com Accession Number " + nomes.join(", ") +
         " usam um conjunto de caracteres que não pode ser convertido.\nOs itens não foram listados.";
}
}  // namespace

TpFrmExamesWorklist::TpFrmExamesWorklist(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, QWidget* dono)
    : QDialog(dono), dm_(dm), config_(config) {
  setObjectName("pFrmExamesWorklist");
  setWindowTitle("Worklist Dicom");
  resize(968, 648);
  auto* raiz = new QVBoxLayout(this);

  // Worklist.
  auto* grupoWorklist = new QGroupBox("Worklist");
  auto* gw = new QVBoxLayout(grupoWorklist);
  auto* status = new QHBoxLayout;
  status->addWidget(new QLabel("Status do Servidor:"));
  pLabelOnline = new QLabel("Online");
  pLabelOnline->setStyleSheet("color: green");
  pLabelOffline = new QLabel("Offline");
  pLabelOffline->setStyleSheet("color: red");
  pLabelOnline->hide();
  pLabelOffline->hide();
  status->addWidget(pLabelOnline);
  status->addWidget(pLabelOffline);
  status->addStretch();
  gw->addLayout(status);

  auto* titulos = new QHBoxLayout;
  // The same widths size the title labels and the grid columns, which keeps the titles above their
  // columns while the grid's own header is hidden.
  const struct {
    const char* texto;
    int largura;
  } colunas[] = {{"Nome", 161},  {"Sexo", 47},       {"Data Nascimento", 106},
                 {"Study Instance UID", 164}, {"Reg. Clínico", 90}, {"Modality", 54},
                 {"Start Date", 89}, {"Start Time", 85}, {"Accession Number", 126}};
  pStringGridWorklist = new QTableWidget(1, ColunasWorklist);
  pStringGridWorklist->setObjectName("pStringGridWorklist");
  for (int c = 0; c < 9; ++c) {
    auto* rotulo = new QLabel(colunas[c].texto);
    rotulo->setFixedWidth(colunas[c].largura);
    titulos->addWidget(rotulo);
    pStringGridWorklist->setColumnWidth(c, colunas[c].largura);
  }
  titulos->addStretch();
  gw->addLayout(titulos);
  // The hidden columns carry data for later steps, such as the untouched DICOM name and the
  // procedure, so a selected row is enough to associate an exam without querying again.
  for (int c = 9; c < ColunasWorklist; ++c) pStringGridWorklist->setColumnHidden(c, true);
  pStringGridWorklist->horizontalHeader()->hide();
  pStringGridWorklist->verticalHeader()->hide();
  pStringGridWorklist->verticalHeader()->setDefaultSectionSize(20);
  pStringGridWorklist->setSelectionBehavior(QAbstractItemView::SelectRows);
  pStringGridWorklist->setSelectionMode(QAbstractItemView::SingleSelection);
  pStringGridWorklist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A UID is one word with dots: it never wraps (a wrapped one shows only its first part).
  pStringGridWorklist->setWordWrap(false);
  pStringGridWorklist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gw->addWidget(pStringGridWorklist);

  auto* baixo = new QHBoxLayout;
  const auto legenda = [baixo](const QString& texto, const QColor& cor, const char* nome) {
    auto* painel = new QLabel(texto);
    painel->setObjectName(nome);
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    painel->setPalette(p);
    painel->setAlignment(Qt::AlignCenter);
    painel->setMinimumWidth(100);
    baixo->addWidget(painel);
    return painel;
  };
  panelColorPendente = legenda("A fazer", CorWorklistPendente, "panelColorPendente");
  panelColorEmAndamento = legenda("Em andamento", CorWorklistEmAndamento, "panelColorEmAndamento");
  panelColorRealizado = legenda("Realizado", CorWorklistRealizado, "panelColorRealizado");
  baixo->addStretch();
  pButtonAtualizarWorklist = new QPushButton("Pesquisar");
  baixo->addWidget(pButtonAtualizarWorklist);
  gw->addLayout(baixo);

  auto* filtros = new QGroupBox("Filtros");
  auto* gf = new QGridLayout(filtros);
  // Each call fills two grid cells, the label at coluna and the box at coluna + 1, so the start
  // columns 0, 2 and 4 leave room for three pairs in a row.
  const auto edit = [gf](const QString& legenda, int linha, int coluna) {
    auto* e = new QLineEdit;
    gf->addWidget(new QLabel(legenda), linha, coluna);
    gf->addWidget(e, linha, coluna + 1);
    return e;
  };
  pEditSearchName = edit("Nome", 0, 0);
  pEditSearchRegClinico = edit("Reg. Clínico:", 0, 2);
  pEditSearchStudyInstanceUID = edit("Study Instance UID:", 0, 4);
  pEditSearchModality = edit("Modality:", 1, 0);
  pEditSearchAccessionNumber = edit("Accession Number", 1, 4);
  pCheckBoxSearchStartDate = new QCheckBox("Start Date");
  pCheckBoxSearchStartDate->setChecked(true);
  pEditSearchStartDate = new QDateEdit;
  pEditSearchStartDate->setCalendarPopup(true);
  pEditSearchStartDate->setDisplayFormat("dd/MM/yyyy");
  gf->addWidget(pCheckBoxSearchStartDate, 1, 2);
  gf->addWidget(pEditSearchStartDate, 1, 3);
  gw->addWidget(filtros);
  raiz->addWidget(grupoWorklist, 3);

  // Exams in progress.
  auto* grupoAndamento = new QGroupBox("Exames em Andamento");
  auto* ga = new QVBoxLayout(grupoAndamento);
  pDataSourceAndamento = new TDataSource(&dm_.pClientDataSetAndamento, this);
  pDBGridAndamento = new TDBGrid;
  pDBGridAndamento->setObjectName("pDBGridAndamento");
  pDBGridAndamento->AdicionaColuna("NOME", "Nome", 207);
  pDBGridAndamento->AdicionaColuna("DATANASCIMENTO", "Data Nascimento", 105);
  pDBGridAndamento->AdicionaColuna("REGISTROCLINICO", "Registro Clínico", 122);
  pDBGridAndamento->AdicionaColuna("DCM_STUDYINSTANCEUID", "Study Instance UID", 196);
  pDBGridAndamento->AdicionaColuna("DATA", "Data Exame", 100);
  pDBGridAndamento->AdicionaColuna("HORA", "Hora Exame", 101);
  pDBGridAndamento->AdicionaColuna("DCM_STATUSEXAME", "Status Exame", 88);
  pDBGridAndamento->DefineFonte(pDataSourceAndamento);
  pDBGridAndamento->setSelectionBehavior(QAbstractItemView::SelectRows);
  pDBGridAndamento->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  ga->addWidget(pDBGridAndamento);
  auto* botoes = new QHBoxLayout;
  pButtonDesmarcarExame = new QPushButton("Retirar Exame");
  pButtonAssociarWorklist = new QPushButton("Associar Exames");
  pButtonEnviarTodos = new QPushButton("Enviar Todos");
  botoes->addStretch();
  botoes->addWidget(pButtonDesmarcarExame);
  botoes->addWidget(pButtonAssociarWorklist);
  botoes->addWidget(pButtonEnviarTodos);
  ga->addLayout(botoes);
  raiz->addWidget(grupoAndamento, 2);

  // Hidden labels naming the exam in progress an action works on.
  for (QLabel** rotulo : {&pLabelNumeroExame, &pLabelNumeroPaciente, &pLabelNomePaciente, &pLabelDataNascimento}) {
    *rotulo = new QLabel(this);
    (*rotulo)->hide();
  }

  // This click is not wrapped in Protege here as the button actions below are; the handler wraps
  // only its database and server steps, so that closing the wait window stays outside.
  connect(pButtonAtualizarWorklist, &QPushButton::clicked, this, [this] { pButtonAtualizarWorklistClick(); });
  connect(pStringGridWorklist, &QTableWidget::cellDoubleClicked, this, [this] {
    dm_.Protege(this, [this] { pStringGridWorklistDblClick(); });
  });
  connect(pDBGridAndamento, &QTableView::clicked, this, [this] { pDBGridAndamentoCellClick(); });
  connect(pDBGridAndamento, &TDBGrid::DuploClique, this, [this] {
    dm_.Protege(this, [this] { pDBGridAndamentoDblClick(); });
  });
  connect(pButtonAssociarWorklist, &QPushButton::clicked, this, [this] {
    dm_.Protege(this, [this] { pButtonAssociarWorklistClick(); });
  });
  connect(pButtonDesmarcarExame, &QPushButton::clicked, this, [this] {
    dm_.Protege(this, [this] { pButtonDesmarcarExameClick(); });
  });
  connect(pButtonEnviarTodos, &QPushButton::clicked, this, [this] {
    dm_.Protege(this, [this] { pButtonEnviarTodosClick(); });
  });
}

TpFrmExamesWorklist::~TpFrmExamesWorklist() {
  // The patient window may have been created without an owner, in which case Qt would not delete
  // it along with this dialog. Deleting a null pointer does nothing.
  delete pFrmPaciente.data();
  // The global is cleared only if it points to this dialog, so destroying one instance does not
  // erase a pointer to another.
  if (pFrmExamesWorklist == this) pFrmExamesWorklist = nullptr;
}

void TpFrmExamesWorklist::showEvent(QShowEvent* evento) {
  CentraNaJanelaPrincipal(this);
  QDialog::showEvent(evento);
  // A spontaneous show comes from the window system, for example on restoring a minimized window.
  // Skipping it keeps the list and filters the user had instead of starting over.
  if (!evento->spontaneous()) dm_.Protege(this, [this] { FormShow(); });
}

void TpFrmExamesWorklist::FormShow() {
  // Each opening starts from nothing: the patient window, its result and both server flags are
  // reset before anything is loaded, so no answer from an earlier visit remains.
  delete pFrmPaciente.data();
  ResultadoPaciente = 0;
  pButtonAssociarWorklist->setVisible(config_.AssociarWorklist);
  pButtonAssociarWorklist->setEnabled(config_.AssociarWorklist);
  ServidorOnline = false;
  listaDoServidor_ = false;
  // The exams in progress are reopened before the query because the state and colour of each
  // worklist row depend on them. The date filter is likewise set to today first, as the query
  // reads it.
  ReabreAndamento();
  pEditSearchStartDate->setDateTime(QDateTime::currentDateTime());
  // The check must come before the query, which contacts the server only when ServidorOnline is
  // true. Until the query succeeds the label reads Offline, because listaDoServidor_ is still
  // false.
  VerificaServidorWorklist();
  ConsultaWorklist();
  if (pFrmAguardeWorklist) pFrmAguardeWorklist->close();
  FrmExamesWorklistProcessa();
}

void TpFrmExamesWorklist::ReabreAndamento() {
  TClientDataSet& andamento = dm_.pClientDataSetAndamento;
  andamento.Close();
  andamento.Open();
}

void TpFrmExamesWorklist::VerificaServidorWorklist() {
  const auto s = config_.ServidorDicomEditado(false);
  ServidorOnline = false;
  // With any of the four settings blank no connection is tried and the server counts as offline.
  // Otherwise an echo result of 0 means that it answered.
  if (!s.Servidor.isEmpty() && !s.Porta.isEmpty() && !s.LocalAE.isEmpty() && !s.CalledAE.isEmpty()) {
    const int porta = StrToInt(s.Porta);
    ServidorOnline = FrmExamesWorklistAguarda([&] {
                       return dvlDcmEchoServer(s.Servidor, porta, s.LocalAE, s.CalledAE);
                     }) == 0;
  }
  MostraStatusServidor();
}

// "Online" only while the list shown came from a server that answers.
void TpFrmExamesWorklist::MostraStatusServidor() {
  const bool online = ServidorOnline && listaDoServidor_;
  pLabelOnline->setVisible(online);
  pLabelOffline->setVisible(!online);
}

// The sense is inverted: true means that sending is not possible, either because the server or
// port is blank or because the echo returned something other than 0.
bool TpFrmExamesWorklist::VerificaServidorEnvio() {
  const auto s = config_.ServidorDicomEditado(true);
  if (s.Servidor.isEmpty() || s.Porta.isEmpty()) return true;
  return dvlDcmEchoServer(s.Servidor, StrToInt(s.Porta), s.LocalAE, s.CalledAE) != 0;
}

bool TpFrmExamesWorklist::ExameEmAndamento(const QString& studyInstanceUID) {
  TClientDataSet& andamento = dm_.pClientDataSetAndamento;
  // A closed dataset counts as having no exam in progress, so the caller goes on to look in the
  // database.
  if (!andamento.Active()) return false;
  // A cursor of its own: the row the user picked stays where it is.
  TClientDataSet copia{"pClientDataSetAndamentoBusca"};
  copia.CloneCursor(andamento);
  for (copia.First(); !copia.Eof(); copia.Next())
    if (copia.FieldByName("DCM_STUDYINSTANCEUID").AsString() == studyInstanceUID) return true;
  return false;
}

void TpFrmExamesWorklist::LimpaLinha(int linha) {
  // setItem hands each new item to the table, which deletes the one it replaces, so nothing has to
  // be freed here.
  for (int c = 0; c < ColunasWorklist; ++c) pStringGridWorklist->setItem(linha, c, new QTableWidgetItem);
}

QStringList TpFrmExamesWorklist::LinhaSelecionada() const {
  QStringList celulas;
  // With no current row currentRow() is -1, and the first row is read instead. Cells without an
  // item become empty strings, so the result has ColunasWorklist entries and fixed indexes such as
  // c[13] stay in range.
  const int linha = qMax(0, pStringGridWorklist->currentRow());
  for (int c = 0; c < ColunasWorklist; ++c) {
    const QTableWidgetItem* item = pStringGridWorklist->item(linha, c);
    celulas << (item ? item->text() : QString());
  }
  return celulas;
}

void TpFrmExamesWorklist::ConsultaWorklist() {
  QList<TItemWorklist> itens;
  QStringList recusados;
  const bool usaData = pCheckBoxSearchStartDate->isChecked();
  listaDoServidor_ = false;
  if (ServidorOnline) {
    const int porta = StrToInt(config_.PortaServidorWorklist);
    // Settings and filter texts are copied here, in the GUI thread, because the query below runs
    // in another one. The date is sent as eight digits, year first, or as an empty string when the
    // box is unchecked.
    const QString servidor = config_.ServidorWorklist, local = config_.LocalAEWorklist,
                  chamado = config_.CalledAEWorklist, modalidade = pEditSearchModality->text(),
                  accession = pEditSearchAccessionNumber->text(),
                  data = usaData ? pEditSearchStartDate->date().toString("yyyyMMdd") : QString();
    // A query that fails (refused, aborted, timed out) lists nothing, as a server that is not answering.
    listaDoServidor_ = FrmExamesWorklistAguarda([&] {
                         // Only modality, date and accession number go to the server. Name,
                         // clinical record and UID are applied afterwards by
                         // SelecionaItensWorklist, which receives the whole set of filters.
                         return dvlDcmWorklist(itens, servidor, porta, local, chamado, modalidade, data, accession,
                                               &recusados);
                       }) == 0;
  }
  MostraStatusServidor();
  if (!recusados.isEmpty())
    MostraMensagem(FrmExamesWorklistRecusados(recusados), "Atenção", MB_OK, IconeDialogo::Aviso, 0, this);
  // Shrinking to one cleared row removes the previous list. That row remains when nothing matches,
  // so the grid has a row 0 even with an empty answer.
  pStringGridWorklist->setRowCount(1);
  LimpaLinha(0);
  const TFiltrosWorklist filtros{pEditSearchName->text(),
                                 pEditSearchRegClinico->text(),
                                 pEditSearchStudyInstanceUID->text(),
                                 pEditSearchModality->text(),
                                 pEditSearchAccessionNumber->text(),
                                 usaData,
                                 pEditSearchStartDate->date()};
  const QList<TItemWorklist> lista = SelecionaItensWorklist(itens, filtros);
  pStringGridWorklist->setRowCount(qMax(1, static_cast<int>(lista.size())));
  for (int r = 0; r < lista.size(); ++r) {
    const TItemWorklist& i = lista[r];
    const QString uid = i[cwStudyInstanceUID];
    // An exam in progress takes precedence and is not looked up further. Otherwise the state
    // depends on the exam number stored for this UID, where 0 means that none was found.
    const QString estado =
        ExameEmAndamento(uid) ? EstadoItemWorklist(true, 0) : EstadoItemWorklist(false, dm_.ProcuraExamePorStudyUID(uid));
    // The name is stored twice: converted for display in column 0 and as received in column 13,
    // which is the form written to DICOMDATA on association. Reordering these entries changes the
    // meaning of the indexes used elsewhere.
    const QString celulas[ColunasWorklist] = {ConverteNomeDicom(i[cwNome]),
                                              i[cwSexo],
                                              ConverteDataDicom(i[cwDataNascimento]),
                                              uid,
                                              i[cwRegistroClinico],
                                              i[cwModalidade],
                                              ConverteDataDicom(i[cwDataInicio]),
                                              ConverteHoraDicom(i[cwHoraInicio]),
                                              i[cwAccessionNumber],
                                              i[cwEstatura],
                                              i[cwPeso],
                                              i[cwSolicitante],
                                              i[cwProcedimento],
                                              i[cwNome],
                                              estado};
    const QColor cor = CorEstadoWorklist(estado);
    for (int c = 0; c < ColunasWorklist; ++c) {
      auto* item = new QTableWidgetItem(celulas[c]);
      item->setBackground(cor);
      pStringGridWorklist->setItem(r, c, item);
    }
  }
}

void TpFrmExamesWorklist::pButtonAtualizarWorklistClick() {
  // Showing the window here and processing events paints it before the work starts. It also makes
  // the waits inside both steps leave it open, instead of closing and reopening it between them.
  if (pFrmAguardeWorklist) pFrmAguardeWorklist->show();
  FrmExamesWorklistProcessa();
  dm_.Protege(this, [this] {
    ConsultaWorklist();
    VerificaServidorWorklist();
  });
  if (pFrmAguardeWorklist) pFrmAguardeWorklist->close();
  FrmExamesWorklistProcessa();
}

bool TpFrmExamesWorklist::UIDValidoOuAvisa(const QString& uid) {
  if (StudyInstanceUIDValido(uid)) return true;
  FrmExamesWorklistAlerta("O Study Instance UID deste item do Worklist não é válido.", this);
  return false;
}

// Returns -1 when the item is refused, after telling the user why; otherwise it returns the
// patient window's own result. Callers therefore show no further message for a negative value.
int TpFrmExamesWorklist::PreenchePacienteDoItem(const QStringList& c, bool novoExame) {
  // The checks run before the patient search, so a finished exam or an invalid UID stops here
  // without opening a patient window.
  if (dm_.ProcuraExamePorStudyUID(c[3]) != 0) {
    MostraMensagem("Exame já foi realizado", "Tolvex", MB_OK, IconeDialogo::Nenhum, 0, this);
    return -1;
  }
  if (!UIDValidoOuAvisa(c[3])) return -1;
  bool achado = false;
  try {
    achado = dm_.LocalizaPaciente(c[0], c[2]);
  } catch (const EDatabaseError&) {
    // A birth date that is not a date finds nobody.
  }
  // pFrmPaciente is a single shared pointer, so the previous window is destroyed before its
  // replacement is stored; otherwise it would be left with nothing pointing to it.
  delete pFrmPaciente.data();
  // A new exam's patient window belongs to this window; an association's has no owner.
  pFrmPaciente = new TpFrmPaciente(novoExame ? this : nullptr);
  pFrmPaciente->PermiteNovoExame = novoExame;
  return pFrmPaciente->PreencheDoWorklist(c[0], c[2], c[1], c[4], achado);
}

void TpFrmExamesWorklist::pStringGridWorklistDblClick() {
  const QStringList c = LinhaSelecionada();
  if (PressionaMonitor) PressionaMonitor();
  // An unset callback counts as no electrocardiograph, just like one that returns false, so a new
  // exam needs a positive answer.
  if (!EletroConectado || !EletroConectado()) {
    FrmExamesWorklistAlerta("Não é possível iniciar novo exame. Eletro Ausente.", this);
    return;
  }
  if (ExameEmAndamento(c[3])) {
    FrmExamesWorklistAlerta(MensagemEmAndamento, this);
    return;
  }
  // The result is kept in ResultadoPaciente as well as locally. The three accepted codes also
  // close this dialog with the same value, so its caller sees which choice was made; the others
  // leave it open.
  const int resultado = ResultadoPaciente = PreenchePacienteDoItem(c, true);
  if (resultado == PacienteAceito || resultado == NovoExameErgometrico || resultado == NovoExameRepouso)
    done(resultado);
  else if (resultado == AbrirExameSelecionado)
    FrmExamesWorklistAlerta(MensagemEmAndamento, this);
}

void TpFrmExamesWorklist::CopiaParaRotulos() {
  TClientDataSet& a = dm_.pClientDataSetAndamento;
  // With no exam in the list the labels keep their earlier texts, so callers that depend on them
  // test for an empty list themselves.
  if (!a.Active() || a.IsEmpty()) return;
  pLabelNumeroExame->setText(a.FieldByName("NUMEROEXAME").AsString());
  pLabelNumeroPaciente->setText(a.FieldByName("IDPACIENTE").AsString());
  pLabelNomePaciente->setText(a.FieldByName("NOME").AsString());
  pLabelDataNascimento->setText(FrmExamesWorklistNascimento(a));
}

void TpFrmExamesWorklist::pDBGridAndamentoCellClick() { CopiaParaRotulos(); }

void TpFrmExamesWorklist::pDBGridAndamentoDblClick() {
  CopiaParaRotulos();
  TClientDataSet& exames = dm_.pTableExames;
  // The exam tables are opened only if they are closed, with a filter that leaves the chosen exam
  // alone: for exam 57 it ends in NUMEROEXAME=57. Tables already open keep their filter.
  if (!exames.Active()) {
    exames.SetFilter("TipoExame = 'ERGOMETRIA' AND NUMEROEXAME=" +
                     dm_.pClientDataSetAndamento.FieldByName("NUMEROEXAME").AsString());
    exames.Open();
    dm_.AbreTabelasDoExame();
  }
  done(10);
}

void TpFrmExamesWorklist::pButtonAssociarWorklistClick() {
  TClientDataSet& andamento = dm_.pClientDataSetAndamento;
  if (!andamento.Active() || andamento.IsEmpty()) return;
  CopiaParaRotulos();
  // Only an exam that still carries the marker may be associated; one that already has a UID keeps
  // it.
  if (andamento.FieldByName("DCM_STUDYINSTANCEUID").AsString() != SemWorklist) {
    FrmExamesWorklistAlerta("Este exame não pode ser associado a um novo Worklist.", this);
    return;
  }
  const QStringList c = LinhaSelecionada();
  if (c[0].isEmpty()) {
    FrmExamesWorklistAlerta("É necessário escolher algum exame do Worklist para associar.", this);
    return;
  }
  // false means that no new exam may be started from the patient window and that the window has no
  // owner, so it is deleted right after its result is known.
  const int resultado = PreenchePacienteDoItem(c, false);
  delete pFrmPaciente.data();
  if (resultado < 0) return;
  if (resultado == SelecaoCancelada) {
    FrmExamesWorklistAlerta("É necessário cadastrar novo paciente para poder associar exame.", this);
    return;
  }
  if (resultado == AbrirExameSelecionado) {
    FrmExamesWorklistAlerta(MensagemEmAndamento, this);
    return;
  }
  // Number and birth date come from the shared pPaciente, not from the patient window, which is
  // already gone.
  const int numeroPaciente = pPaciente->GetNumero();
  const TDateTime nascimento = pPaciente->GetDataNascimento();
  if (MostraMensagem("Deseja realmente associar " + pLabelNomePaciente->text() + " com " + c[0] + "?", "Atenção!",
                     MB_YESNO, IconeDialogo::Pergunta, IDNO, this) != IDYES)
    return;

  // The exam moves to the patient with its DICOM data and age in one transaction.
  const int id = StrToInt(pLabelNumeroExame->text());
  TSQLConnection& banco = *dm_.pDatabaseTolvex;
  // passo records how far the work got and is passed to the error report: 1 for the two updates, 2
  // for reading the exam date, 3 for the age update and the commit.
  int passo = 1;
  try {
    banco.StartTransaction();
    banco.ExecSQL("UPDATE EXAMES SET NUMEROPACIENTE=? WHERE NUMEROEXAME=?", {numeroPaciente, id});
    banco.ExecSQL(
        "UPDATE DICOMDATA SET DCM_STUDYINSTANCEUID=?, DCM_ACCESSIONNUMBER=?, DCM_PATIENTNAME=?, DCM_PROCEDIMENTO=? "
        "WHERE NUMEROEXAME=?",
        {c[3], c[8], c[13], c[12], id});
    passo = 2;
    // value(0) returns an empty value when the row or column does not exist, so a missing exam
    // gives an invalid date instead of an access out of range.
    const QList<QVariantList> linhas = banco.Consulta("SELECT DATA FROM EXAMES WHERE NUMEROEXAME=?", {id});
    const QDate data = linhas.value(0).value(0).toDate();
    passo = 3;
    // The age is counted on the day of the exam, not today. An age of 40 stores 220 - 40 = 180 as
    // the predicted maximum heart rate; an invalid exam date gives age 0 and therefore 220.
    const int idade = data.isValid() ? IdadeEmAnos(nascimento, DeQDateTime(QDateTime(data, QTime()))) : 0;
    banco.ExecSQL("UPDATE ERGOMETRIAS SET IDADE=?, FCMAXPREV=? WHERE NUMEROEXAME=?", {idade, 220 - idade, id});
    banco.Commit();
  } catch (const EDatabaseError& erro) {
    // If StartTransaction itself failed there is nothing to roll back, hence the test. Otherwise
    // the rollback undoes all the updates, so the exam is never moved without its DICOM data.
    if (banco.InTransaction()) banco.Rollback();
    dm_.MostraErroBD(erro, nullptr, UnidadeWorklist, passo);
  }
  if (dm_.pTableExames.Active()) {
    dm_.pTableExames.Close();
    dm_.pTableExames.Open();
  }
  // The exams in progress are reopened before the query so that ExameEmAndamento finds the UID
  // just stored and the worklist row gets its new state.
  ReabreAndamento();
  ConsultaWorklist();
}

void TpFrmExamesWorklist::pButtonDesmarcarExameClick() {
  TClientDataSet& andamento = dm_.pClientDataSetAndamento;
  if (!andamento.Active() || andamento.IsEmpty()) return;
  // Number and name are read from the dataset's current row, not from labels left by an earlier
  // click, so the question names the exam that will be removed.
  pLabelNumeroExame->setText(andamento.FieldByName("NUMEROEXAME").AsString());
  pLabelNomePaciente->setText(andamento.FieldByName("NOME").AsString());
  if (pLabelNumeroExame->text().isEmpty() || pLabelNomePaciente->text().isEmpty()) return;
  if (MostraMensagem("Deseja realmente retirar " + pLabelNomePaciente->text() +
                         " da lista de exames pendentes? Após essa ação, o exame não poderá ser mais enviado para o "
                         "servidor Dicom.",
                     "Atenção!", MB_YESNO, IconeDialogo::Pergunta, IDNO, this) != IDYES)
    return;
  try {
    // Only the DICOM record is deleted; the exam itself stays in EXAMES. The list is reopened
    // afterwards even if the delete failed, so it shows what the database holds.
    dm_.pDatabaseTolvex->ExecSQL("DELETE FROM DICOMDATA WHERE NUMEROEXAME=?", {StrToInt(pLabelNumeroExame->text())});
  } catch (const EDatabaseError& erro) {
    dm_.MostraErroBD(erro, nullptr, UnidadeWorklist, 10);
  }
  ReabreAndamento();
}

void TpFrmExamesWorklist::pButtonEnviarTodosClick() {
  if (VerificaServidorEnvio()) {
    FrmExamesWorklistAlerta("Não foi possível acessar o Servidor de Envio.", this);
    return;
  }
  // The rows are read first: every send closes its exam and may reopen the list.
  struct Linha {
    QString numeroExame, idPaciente, nome, nascimento, uid;
  };
  // Each row is copied as text, so the loop below does not depend on the position of andamento,
  // nor on the dataset staying open.
  QList<Linha> linhas;
  TClientDataSet& andamento = dm_.pClientDataSetAndamento;
  for (andamento.First(); !andamento.Eof(); andamento.Next())
    linhas.push_back({andamento.FieldByName("NUMEROEXAME").AsString(), andamento.FieldByName("IDPACIENTE").AsString(),
                      andamento.FieldByName("NOME").AsString(), FrmExamesWorklistNascimento(andamento),
                      andamento.FieldByName("DCM_STUDYINSTANCEUID").AsString()});
  EnviandoTodos = true;
  bool naoEnviados = false;
  TClientDataSet& exames = dm_.pTableExames;
  for (const Linha& l : linhas) {
    // The filter narrows the tables to one exam at a time and is set before they are opened. Each
    // pass closes them again, including for an exam that is not sent.
    exames.SetFilter("TipoExame = 'ERGOMETRIA' AND NUMEROEXAME=" + l.numeroExame);
    dm_.AbreTabelasDoExame();
    if (l.uid != SemWorklist) {
      pLabelNumeroExame->setText(l.numeroExame);
      pLabelNumeroPaciente->setText(l.idPaciente);
      pLabelNomePaciente->setText(l.nome);
      pLabelDataNascimento->setText(l.nascimento);
      // The labels are filled before the callback so that they name the exam being sent. A missing
      // callback or a false result marks the batch as incomplete, but the loop goes on to the next
      // exam.
      if (!EnviaExameDaWorklist || !EnviaExameDaWorklist()) naoEnviados = true;
    } else {
      naoEnviados = true;
    }
    dm_.FechaTabelasDoExame();
  }
  EnviandoTodos = false;
  // The last exam's number is taken out of the filter, and an open table is closed and reopened so
  // that it holds every ergometry exam again.
  exames.SetFilter("TipoExame = 'ERGOMETRIA'");
  if (exames.Active()) {
    exames.Close();
    exames.Open();
  }
  ReabreAndamento();
  if (naoEnviados)
    FrmExamesWorklistAlerta("Existem exames não enviados por não estarem associados a um item do Worklist.", this);
}
