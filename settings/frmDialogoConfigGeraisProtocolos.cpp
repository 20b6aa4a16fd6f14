// The protocol and stage editor of the settings dialog.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TClientDataSet.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "frmDialogoConfigGerais.h"

namespace {
// Passed to MostraErroBD with __LINE__, so an error report points to the place that raised it.
const QString UnidadeProtocolos = "frmDialogoConfigGerais";

// Builds one grid as a child of pai. The order of colunas fixes the column indexes: NOME, TIPO,
// TIPO_VELOCIDADE become 0, 1, 2, and DefineListaColuna and DefineTituloColuna are called with
// these numbers, so reordering a list means changing those calls too.
TDBGrid* GradeProtocolos(const char* nome, TDataSource* fonte, QWidget* pai,
                         std::initializer_list<std::pair<const char*, const char*>> colunas) {
  auto* g = new TDBGrid(pai);
  g->setObjectName(nome);
  g->DefineFonte(fonte);
  for (const auto& [campo, titulo] : colunas) g->AdicionaColuna(campo, titulo);
  // Each column at least as wide as its title.
  g->resizeColumnsToContents();
  g->DefineEditavel(true);
  g->DefineEditorAoFocar(true);
  return g;
}

// True only while a row holds unposted input. Active is tested first, so a closed table counts as
// not editing.
bool EditandoProtocolos(const TClientDataSet& ds) {
  return ds.Active() && (ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert);
}

void AvisoProtocolos(const QString& texto) { MostraMensagem(texto, "Atenção!", MB_OK); }
}  // namespace

// Builds the page once: two data sources, two name grids, four stage grids, the active protocol
// box and the buttons. The grids of each group are stacked in one layout, and MostraProtocoloAtual
// shows one per group. It has to run before LigaProtocolos, which connects these objects.
void TpFrmDialogoConfigGerais::CriaPaginaProtocolos() {
  QWidget* p = pTabSheetProtocolos;
  // Both sources start without a dataset and AtualizaProtocolos attaches the tables later. Until
  // then DataSet() is null, which is why the handlers test it.
  FonteProtocolos_ = new TDataSource(nullptr, this);
  FonteEstagios_ = new TDataSource(nullptr, this);
  pGroupBoxTabelaNomesProtocolos = new QGroupBox(p);
  pGroupBoxTabelaNomesProtocolos->setObjectName("pGroupBoxTabelaNomesProtocolos");
  auto* nomes = new QVBoxLayout(pGroupBoxTabelaNomesProtocolos);
  // Both name grids read the same source and so the same rows. Only the treadmill one has the
  // speed unit column.
  pDBGridNomesProtocolosEsteira =
      GradeProtocolos("pDBGridNomesProtocolosEsteira", FonteProtocolos_, pGroupBoxTabelaNomesProtocolos,
                      {{"NOME", "NOME"}, {"TIPO", "TIPO"}, {"TIPO_VELOCIDADE", "Velocidade"}});
  pDBGridNomesProtocolosBicicleta = GradeProtocolos("pDBGridNomesProtocolosBicicleta", FonteProtocolos_,
                                                    pGroupBoxTabelaNomesProtocolos,
                                                    {{"NOME", "NOME"}, {"TIPO", "TIPO"}});
  // The protocol names take the room the other columns leave: names that differ only at the end
  // ("Balke (feminino)", "Balke (masculino)") are told apart.
  for (TDBGrid* g : {pDBGridNomesProtocolosEsteira, pDBGridNomesProtocolosBicicleta})
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  nomes->addWidget(pDBGridNomesProtocolosEsteira);
  nomes->addWidget(pDBGridNomesProtocolosBicicleta);
  auto* estagios = new QWidget(p);
  auto* le = new QVBoxLayout(estagios);
  // The four stage grids share FonteEstagios_ and differ only in columns and titles. For the
  // treadmill VELOCIDADE is a speed; the bicycle grids show the same field as a load in watts.
  pDBGridProtocoloEsteira =
      GradeProtocolos("pDBGridProtocoloEsteira", FonteEstagios_, estagios,
                      {{"TEMPO", "TEMPO"}, {"VELOCIDADE", "Velocidade (mph)"}, {"ELEVACAO", "Elevação (%)"}});
  pDBGridProtocoloEsteiraRampa = GradeProtocolos("pDBGridProtocoloEsteiraRampa", FonteEstagios_, estagios,
                                                 {{"VELOCIDADE", "Vel Ini (km/h)"},
                                                  {"ELEVACAO", "El Ini (%)"},
                                                  {"TEMPO", "Tempo Reg"},
                                                  {"TEMPORAMPAPROVA", "Tempo Prova"}});
  pDBGridProtocoloBicicleta = GradeProtocolos("pDBGridProtocoloBicicleta", FonteEstagios_, estagios,
                                              {{"TEMPO", "TEMPO"}, {"VELOCIDADE", "Carga (W)"}});
  pDBGridProtocoloBicicletaRampa =
      GradeProtocolos("pDBGridProtocoloBicicletaRampa", FonteEstagios_, estagios,
                      {{"VELOCIDADE", "Carga Ini (W)"}, {"TEMPO", "Tempo Reg"}, {"TEMPORAMPAPROVA", "Tempo Prova"}});
  for (TDBGrid* g : {pDBGridProtocoloEsteira, pDBGridProtocoloEsteiraRampa, pDBGridProtocoloBicicleta,
                     pDBGridProtocoloBicicletaRampa})
    le->addWidget(g);
  // "Rampa" is compared literally with the TIPO field throughout this code. Changing the text here
  // alone would make every ramp be treated as a staged protocol.
  const QStringList tipos{"Estágios", "Rampa"};
  pDBGridNomesProtocolosEsteira->DefineListaColuna(1, tipos);
  // The chosen unit text is also copied into the speed column title by MostraProtocoloAtual.
  pDBGridNomesProtocolosEsteira->DefineListaColuna(2, {"mph", "km/h"});
  pDBGridNomesProtocolosBicicleta->DefineListaColuna(1, tipos);
  // Down and Enter as in lists; the treadmill ramp's single row has no such keys.
  for (TDBGrid* g : {pDBGridNomesProtocolosBicicleta, pDBGridNomesProtocolosEsteira, pDBGridProtocoloBicicleta,
                     pDBGridProtocoloBicicletaRampa, pDBGridProtocoloEsteira})
    g->DefineTeclasDeLista(true);
  auto* ativo = new QGroupBox("Protocolo ativo", p);
  auto* la = new QHBoxLayout(ativo);
  pEditProtocoloDefault = new QLineEdit(ativo);
  pEditProtocoloDefault->setObjectName("pEditProtocoloDefault");
  pEditProtocoloDefault->setReadOnly(true);
  la->addWidget(pEditProtocoloDefault);
  const auto botao = [p](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, p);
    b->setObjectName(nome);
    return b;
  };
  pBotaoAdicionaProtocolo = botao("pBotaoAdicionaProtocolo", "&Adicionar protocolo");
  pBotaoApagaProtocolo = botao("pBotaoApagaProtocolo", "&Deletar  protocolo");
  pBotaoAdicionaEstagio = botao("pBotaoAdicionaEstagio", "Adicio&nar estágio");
  pBotaoApagaEstagio = botao("pBotaoApagaEstagio", "Deletar estági&o");
  pBotaoDefineProtocoloDefault = botao("pBotaoDefineProtocoloDefault", "&Marcar como protocolo padrão");
  pBotaoDefaultProtocolos = botao("pBotaoDefaultProtocolos", "&Restaurar protocolos de fábrica");
  auto* grade = new QGridLayout;
  grade->addWidget(pGroupBoxTabelaNomesProtocolos, 0, 0);
  grade->addWidget(estagios, 0, 1);
  grade->addWidget(ativo, 1, 0, 1, 2);
  int i = 0;
  for (QPushButton* b : {pBotaoAdicionaProtocolo, pBotaoApagaProtocolo, pBotaoAdicionaEstagio, pBotaoApagaEstagio,
                         pBotaoDefineProtocoloDefault, pBotaoDefaultProtocolos}) {
    // Rows 0 and 1 are taken, so the buttons fill two columns from row 2: i = 0 goes to (2, 0), i
    // = 1 to (2, 1) and i = 5 to (4, 1).
    grade->addWidget(b, 2 + i / 2, i % 2);
    ++i;
  }
  // The cast is unchecked: the page must already have a QVBoxLayout when this runs. Index 0 puts
  // the editor above whatever that layout already holds.
  static_cast<QVBoxLayout*>(p->layout())->insertLayout(0, grade);
}

// Call once, after CriaPaginaProtocolos; a second call would connect every handler twice. Qt runs
// slots in connection order, so on a change of protocol row AtualizaBotoesProtocolo runs before
// MostraProtocoloAtual.
void TpFrmDialogoConfigGerais::LigaProtocolos() {
  connect(pBotaoAdicionaProtocolo, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoAdicionaProtocoloClick);
  connect(pBotaoApagaProtocolo, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoApagaProtocoloClick);
  connect(pBotaoAdicionaEstagio, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoAdicionaEstagioClick);
  connect(pBotaoApagaEstagio, &QPushButton::clicked, this, &TpFrmDialogoConfigGerais::pBotaoApagaEstagioClick);
  connect(pBotaoDefineProtocoloDefault, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoDefineProtocoloDefaultClick);
  connect(pBotaoDefaultProtocolos, &QPushButton::clicked, this,
          &TpFrmDialogoConfigGerais::pBotaoDefaultProtocolosClick);
  // Buttons follow the rows and states of both tables.
  for (TDataSource* f : {FonteProtocolos_, FonteEstagios_}) {
    connect(f, &TDataSource::DadosAlterados, this, &TpFrmDialogoConfigGerais::AtualizaBotoesProtocolo);
    connect(f, &TDataSource::RegistroAlterado, this, &TpFrmDialogoConfigGerais::AtualizaBotoesProtocolo);
    connect(f, &TDataSource::EstadoAlterado, this, &TpFrmDialogoConfigGerais::AtualizaBotoesProtocolo);
  }
  for (TDBGrid* g : {pDBGridNomesProtocolosEsteira, pDBGridNomesProtocolosBicicleta}) {
    // Saiu carries only the widget that gains focus. The lambda adds the grid that lost it,
    // because the handler gives focus back to that grid when the row can't be posted.
    connect(g, &TDBGrid::Saiu, this, [this, g](QWidget* novo) { pDBGridNomesProtocolosExit(g, novo); });
    connect(g, &TDBGrid::Confirmado, this, [this] { PostaComEnter(FonteProtocolos_); });
  }
  for (TDBGrid* g : {pDBGridProtocoloEsteira, pDBGridProtocoloEsteiraRampa, pDBGridProtocoloBicicleta,
                     pDBGridProtocoloBicicletaRampa}) {
    connect(g, &TDBGrid::Saiu, this, [this, g](QWidget* novo) { pDBGridProtocoloExit(g, novo); });
    connect(g, &TDBGrid::Confirmado, this, [this] { PostaComEnter(FonteEstagios_); });
  }
  connect(FonteProtocolos_, &TDataSource::RegistroAlterado, this, [this] { MostraProtocoloAtual(true); });
  // A change of NOME may also have to reach the active protocol box. Other fields, or a null
  // field, only refresh grids and titles, so switching TIPO swaps the stage grid at once.
  connect(FonteProtocolos_, &TDataSource::CampoAlterado, this, [this](TField* campo) {
    if (campo && campo->FieldName.compare("NOME", Qt::CaseInsensitive) == 0) MostraProtocoloAtual(true);
    else MostraProtocoloAtual(false);
  });
}

// Index 1 is the bicycle. Anything else, including the -1 of an empty selection, counts as the
// treadmill.
int TpFrmDialogoConfigGerais::TipoErgometroMostrado() const { return pComboBoxErgometro->currentIndex() == 1 ? 1 : 0; }

// Each ergometer type keeps its own active protocol, identified by NUMERO, with -1 for none. The
// result is a reference, so callers also assign through it, and it follows the combo box at the
// moment of the call.
TAtomico<int>& TpFrmDialogoConfigGerais::ProtocoloAtivoDoTipo() {
  return TipoErgometroMostrado() == 1 ? ProtocoloAtivoBicicleta : ProtocoloAtivoEsteira;
}

// Matches grids, titles and the add stage button to the current protocol row. With nomeAtivo true
// the active protocol box may take the row's name; AtualizaProtocolos passes false because it
// fills that box itself.
void TpFrmDialogoConfigGerais::MostraProtocoloAtual(bool nomeAtivo) {
  const bool bicicleta = TipoErgometroMostrado() == 1;
  TClientDataSet* ds = FonteProtocolos_->DataSet();
  const bool linha = ds && ds->Active() && !ds->IsEmpty();
  // linha is tested first so that no field is read without a row. With no row rampa is false and
  // the staged grid is shown.
  const bool rampa = linha && ds->FieldByName("TIPO").AsString() == "Rampa";
  pGroupBoxTabelaNomesProtocolos->setTitle(bicicleta ? "Protocolos Disponíveis (Cicloergômetro)"
                                                     : "Protocolos Disponíveis (Esteira Rolante)");
  pDBGridNomesProtocolosBicicleta->setVisible(bicicleta);
  pDBGridNomesProtocolosEsteira->setVisible(!bicicleta);
  pDBGridProtocoloBicicleta->setVisible(bicicleta && !rampa);
  pDBGridProtocoloBicicletaRampa->setVisible(bicicleta && rampa);
  pDBGridProtocoloEsteira->setVisible(!bicicleta && !rampa);
  pDBGridProtocoloEsteiraRampa->setVisible(!bicicleta && rampa);
  if (!linha) return;
  const int numero = ds->FieldByName("NUMERO").AsInteger();
  // The number check keeps the box on the active protocol while the user browses others; it
  // changes only when the active one is the current row, for example after a rename.
  if (nomeAtivo && numero == ProtocoloAtivoDoTipo()) pEditProtocoloDefault->setText(ds->FieldByName("NOME").AsString());
  if (!bicicleta) {
    // With "km/h" in the row, the ramp grid's column 0 reads "Vel Ini (km/h)", or the staged
    // grid's column 1 reads "Velocidade (km/h)".
    const QString unidade = ds->FieldByName("TIPO_VELOCIDADE").AsString();
    if (rampa)
      pDBGridProtocoloEsteiraRampa->DefineTituloColuna(0, "Vel Ini (" + unidade + ")");
    else
      pDBGridProtocoloEsteira->DefineTituloColuna(1, "Velocidade (" + unidade + ")");
  }
  // A ramp has a single stage, so adding is allowed only while it has none. During an exam the
  // button is left as it is.
  if (!ExameEmAndamento && FonteEstagios_->DataSet())
    pBotaoAdicionaEstagio->setEnabled(!rampa || FonteEstagios_->DataSet()->IsEmpty());
}

// Reloads the page for the ergometer type now selected: attaches the tables if needed, sets the
// number format, filters the protocols and moves to the active one.
void TpFrmDialogoConfigGerais::AtualizaProtocolos() {
  if (!BaseDeDados) return;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  if (FonteProtocolos_->DataSet() != &protocolos) {
    // Stages are attached first, so once FonteProtocolos_ has a table both sources have one.
    FonteEstagios_->SetDataSet(&BaseDeDados->TabelaEstagios());
    FonteProtocolos_->SetDataSet(&protocolos);
  }
  // Watts in whole numbers, speeds with one decimal.
  BaseDeDados->TabelaEstagios().DefineFormatoCampo("VELOCIDADE", TipoErgometroMostrado() == 1 ? "###0" : "#0.0",
                                                  {});
  BaseDeDados->FiltraProtocolos(TipoErgometroMostrado());
  MostraProtocoloAtual(false);
  // Locate also makes the active protocol the current row. If its number isn't found, the stored
  // number is reset to -1 and the box cleared, so no missing protocol stays active.
  if (protocolos.Active() && ProtocoloAtivoDoTipo() > 0 && protocolos.Locate("NUMERO", static_cast<int>(ProtocoloAtivoDoTipo()))) {
    pEditProtocoloDefault->setText(protocolos.FieldByName("NOME").AsString());
  } else {
    ProtocoloAtivoDoTipo() = -1;
    pEditProtocoloDefault->clear();
  }
  // Needed a second time because Locate may have moved from a staged protocol to a ramp or back,
  // which calls for another stage grid.
  MostraProtocoloAtual(false);
  AtualizaBotoesProtocolo();
}

void TpFrmDialogoConfigGerais::RemoveFiltrosProtocolos() {
  if (BaseDeDados) BaseDeDados->RemoveFiltrosProtocolos();
}

// Looks the active protocol up with Locate, so a successful call also moves the current row to it.
// No database, a closed table or an unknown number gives false.
bool TpFrmDialogoConfigGerais::ProtocoloAtivoERampa() {
  if (!BaseDeDados) return false;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  return protocolos.Active() && protocolos.Locate("NUMERO", static_cast<int>(ProtocoloAtivoDoTipo())) &&
         protocolos.FieldByName("TIPO").AsString() == "Rampa";
}

// Keeps the number the database object returns rather than the one passed in. The name is read
// from the current row, so the box is cleared unless that row is the active protocol.
void TpFrmDialogoConfigGerais::DefineProtocoloAtivo(int numero) {
  if (!BaseDeDados) return;
  const int tipo = TipoErgometroMostrado();
  ProtocoloAtivoDoTipo() = BaseDeDados->DefineProtocoloAtivo(tipo, numero);
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  if (ProtocoloAtivoDoTipo() > 0 && protocolos.Active() && !protocolos.IsEmpty() &&
      protocolos.FieldByName("NUMERO").AsInteger() == ProtocoloAtivoDoTipo())
    pEditProtocoloDefault->setText(protocolos.FieldByName("NOME").AsString());
  else
    pEditProtocoloDefault->clear();
}

// Sets the buttons and the editing of the visible stage grid from the state of both tables. It
// does nothing during an exam or before AtualizaProtocolos has attached the tables.
void TpFrmDialogoConfigGerais::AtualizaBotoesProtocolo() {
  if (ExameEmAndamento || !FonteProtocolos_->DataSet() || !FonteEstagios_->DataSet()) return;
  TClientDataSet& protocolos = *FonteProtocolos_->DataSet();
  TClientDataSet& estagios = *FonteEstagios_->DataSet();
  const bool bicicleta = TipoErgometroMostrado() == 1;
  const bool linha = protocolos.Active() && !protocolos.IsEmpty();
  const bool rampa = linha && protocolos.FieldByName("TIPO").AsString() == "Rampa";
  TDBGrid* grade = bicicleta ? (rampa ? pDBGridProtocoloBicicletaRampa : pDBGridProtocoloBicicleta)
                             : (rampa ? pDBGridProtocoloEsteiraRampa : pDBGridProtocoloEsteira);
  if (!linha) {
    for (QPushButton* b : {pBotaoApagaProtocolo, pBotaoDefineProtocoloDefault, pBotaoAdicionaEstagio, pBotaoApagaEstagio})
      b->setEnabled(false);
    grade->DefineEditavel(false);
    if (!bicicleta) {
      if (rampa)
        pDBGridProtocoloEsteiraRampa->DefineTituloColuna(0, "Ve Ini");
      else
        pDBGridProtocoloEsteira->DefineTituloColuna(1, "Velocidade");
    }
    // With no protocol listed there is nothing that could be active for this type.
    ProtocoloAtivoDoTipo() = -1;
    return;
  }
  grade->DefineEditavel(true);
  pBotaoApagaProtocolo->setEnabled(true);
  pBotaoDefineProtocoloDefault->setEnabled(true);
  const bool semEstagios = !estagios.Active() || estagios.IsEmpty();
  pBotaoApagaEstagio->setEnabled(!semEstagios);
  // A ramp with no stage allows adding and one with a stage doesn't; a staged protocol with three
  // stages still does.
  pBotaoAdicionaEstagio->setEnabled(semEstagios || !rampa);
}

// Appends an unposted row and puts the cursor in it. The row is saved later, by PostaComEnter or
// when focus leaves the grid.
void TpFrmDialogoConfigGerais::pBotaoAdicionaProtocoloClick() {
  if (!BaseDeDados) return;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  try {
    protocolos.Append();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &protocolos, UnidadeProtocolos, __LINE__);
  }
  TDBGrid* nomes = TipoErgometroMostrado() == 1 ? pDBGridNomesProtocolosBicicleta : pDBGridNomesProtocolosEsteira;
  nomes->setFocus();
  // Column 0 is NOME, so typing starts with the protocol's name.
  nomes->setCurrentIndex(nomes->model()->index(nomes->LinhaAtual(), 0));
}

// A row at rest is deleted directly. A row still being inserted or edited is handled after a
// question, by deleting its stages and cancelling it. Both paths then check whether the active
// protocol still exists and, if not, choose another.
void TpFrmDialogoConfigGerais::pBotaoApagaProtocoloClick() {
  if (!BaseDeDados) return;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  TClientDataSet& estagios = BaseDeDados->TabelaEstagios();
  if (protocolos.State() == TDataSetState::dsBrowse) {
    try {
      protocolos.Delete();
    } catch (const EDatabaseError& erro) {
      BaseDeDados->MostraErroBD(erro, &protocolos, UnidadeProtocolos, __LINE__);
    } catch (const EAbort&) {
    }
  } else if (MostraMensagem("Deseja deletar este protocolo e todos os seus estágios?", "Atenção!", MB_YESNO) ==
             IDYES) {
    try {
      // Goes back to the first row on each pass until none is left. The try encloses the whole
      // loop, so a failed delete ends it instead of repeating forever. Stages go before Cancel,
      // which can make another protocol current.
      while (!estagios.IsEmpty()) {
        estagios.First();
        estagios.Delete();
      }
    } catch (const EDatabaseError& erro) {
      BaseDeDados->MostraErroBD(erro, &estagios, UnidadeProtocolos, __LINE__);
    }
    try {
      protocolos.Cancel();
    } catch (const EDatabaseError& erro) {
      BaseDeDados->MostraErroBD(erro, &protocolos, UnidadeProtocolos, __LINE__);
    }
  }
  // Taken after the deletion, so it marks the row that is current now; 0 stands for no row. The
  // Locate below only tests whether the active protocol survives, but it moves the row, and the
  // bookmark moves it back.
  const TBookmark antes = protocolos.IsEmpty() ? 0 : protocolos.GetBookmark();
  if (ProtocoloAtivoDoTipo() > 0 && protocolos.Locate("NUMERO", static_cast<int>(ProtocoloAtivoDoTipo()))) {
    if (antes && protocolos.BookmarkValid(antes)) protocolos.GotoBookmark(antes);
  } else if (protocolos.IsEmpty()) {
    AvisoProtocolos("Não há nenhum Protocolo Ativo no momento!");
    ProtocoloAtivoDoTipo() = -1;
    pEditProtocoloDefault->clear();
    DialogoAlterado = true;
  } else {
    // The active protocol is gone, so the current row takes over: if 7 was active and deleted and
    // the row is now on 9, 9 becomes active and the user is told its name.
    if (antes && protocolos.BookmarkValid(antes)) protocolos.GotoBookmark(antes);
    const QString nome = protocolos.FieldByName("NOME").AsString();
    AvisoProtocolos("O novo Protocolo Ativo é " + nome + ".");
    ProtocoloAtivoDoTipo() = protocolos.FieldByName("NUMERO").AsInteger();
    pEditProtocoloDefault->setText(nome);
    DialogoAlterado = true;
  }
  AtualizaBotoesProtocolo();
}

// Appends an unposted stage and focuses the grid chosen by the same type and ramp rule as in
// AtualizaBotoesProtocolo. EAbort is swallowed without a message.
void TpFrmDialogoConfigGerais::pBotaoAdicionaEstagioClick() {
  if (!BaseDeDados) return;
  TClientDataSet& estagios = BaseDeDados->TabelaEstagios();
  try {
    estagios.Append();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &estagios, UnidadeProtocolos, __LINE__);
  } catch (const EAbort&) {
  }
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  const bool rampa = !protocolos.IsEmpty() && protocolos.FieldByName("TIPO").AsString() == "Rampa";
  TDBGrid* grade = TipoErgometroMostrado() == 1 ? (rampa ? pDBGridProtocoloBicicletaRampa : pDBGridProtocoloBicicleta)
                                                : (rampa ? pDBGridProtocoloEsteiraRampa : pDBGridProtocoloEsteira);
  grade->setFocus();
}

void TpFrmDialogoConfigGerais::pBotaoApagaEstagioClick() {
  if (!BaseDeDados) return;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  TClientDataSet& estagios = BaseDeDados->TabelaEstagios();
  const int numero = protocolos.IsEmpty() ? -1 : protocolos.FieldByName("NUMERO").AsInteger();
  // The last stage of an active protocol must stay. Both ergometer types are checked, not just the
  // one shown: with 12 active for the bicycle and one stage left, the deletion is refused; with
  // two it goes ahead.
  if (estagios.RecordCount() == 1 && (numero == ProtocoloAtivoEsteira || numero == ProtocoloAtivoBicicleta)) {
    AvisoProtocolos("Este é o protocolo padrão.\nEle deve possuir pelo menos um estágio");
    return;
  }
  try {
    estagios.Delete();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, &estagios, UnidadeProtocolos, __LINE__);
  }
}

// Makes the current protocol the active one for the shown type. Each refusal returns before
// anything changes, so the previous choice stands. On success only the dialog's value and
// DialogoAlterado are set; the database object isn't called to store the choice here.
void TpFrmDialogoConfigGerais::pBotaoDefineProtocoloDefaultClick() {
  if (!BaseDeDados) return;
  TClientDataSet& protocolos = BaseDeDados->TabelaProtocolos();
  TClientDataSet& estagios = BaseDeDados->TabelaEstagios();
  const bool rampa = !protocolos.IsEmpty() && protocolos.FieldByName("TIPO").AsString() == "Rampa";
  if (estagios.IsEmpty()) {
    AvisoProtocolos("Este protocolo não possui nenhum estágio!\nInclua pelo menos um estágio antes de prosseguir.");
    return;
  }
  // Applies to the treadmill only; a bicycle ramp passes whatever this combo box holds.
  if (TipoErgometroMostrado() == 0 && rampa && pComboBoxControlaEsteira->currentIndex() == 1) {
    AvisoProtocolos("O protocolo de rampa só pode ser escolhido\npara ergômetro tipo esteira com controle automático.");
    return;
  }
  if (!PermiteRampaAtiva && rampa) {
    AvisoProtocolos("Não se pode escolher um protocolo do tipo\nrampa quando se está na fase de esforço.");
    return;
  }
  if (protocolos.IsEmpty()) {
    ProtocoloAtivoDoTipo() = -1;
    pEditProtocoloDefault->clear();
  } else {
    ProtocoloAtivoDoTipo() = protocolos.FieldByName("NUMERO").AsInteger();
    pEditProtocoloDefault->setText(protocolos.FieldByName("NOME").AsString());
  }
  DialogoAlterado = true;
}

// Restores only the type on display, and any answer other than IDYES leaves everything untouched.
void TpFrmDialogoConfigGerais::pBotaoDefaultProtocolosClick() {
  if (!BaseDeDados) return;
  const bool bicicleta = TipoErgometroMostrado() == 1;
  if (MostraMensagem(QString("Deseja realmente restaurar a configuração de fábrica\n") +
                         (bicicleta ? "para os protocolos de Bicicleta?" : "para os protocolos de Esteira?"),
                     "Atenção", MB_YESNO, IconeDialogo::Nenhum, IDNO) != IDYES)
    return;
  BaseDeDados->RestauraProtocolosDeFabrica(TipoErgometroMostrado());
  // Comes after the restore because the old active number may no longer fit the table. The number
  // returned for -1 replaces it.
  DefineProtocoloAtivo(-1);
  DialogoAlterado = true;
  AtualizaBotoesProtocolo();
}

// Saves a pending protocol when focus leaves its grid. Going to the delete button is exempt:
// posting would end the editing state that pBotaoApagaProtocoloClick relies on to choose its path,
// and a row that can't be posted would pull focus back before it could be discarded.
void TpFrmDialogoConfigGerais::pDBGridNomesProtocolosExit(TDBGrid* grade, QWidget* novoFoco) {
  TClientDataSet* protocolos = FonteProtocolos_->DataSet();
  if (!protocolos || !EditandoProtocolos(*protocolos) || novoFoco == pBotaoApagaProtocolo) return;
  try {
    protocolos->Post();
  } catch (const std::exception&) {
    // The table's rules have shown why.
    grade->setFocus();
  }
}

// On leaving a stage grid, a pending row with some content is posted and an empty one is
// cancelled. Moving to pBotaoApagaEstagio skips the post and goes straight to Cancel.
void TpFrmDialogoConfigGerais::pDBGridProtocoloExit(TDBGrid* grade, QWidget* novoFoco) {
  TClientDataSet* estagios = FonteEstagios_->DataSet();
  if (!estagios || !estagios->Active()) return;
  try {
    if (EditandoProtocolos(*estagios) && novoFoco != pBotaoApagaEstagio) {
      bool preenchida = false;
      // One filled field is enough. The text is tested rather than the value, so a typed speed of
      // 0 counts as content. TEMPORAMPAPROVA alone doesn't.
      for (const char* campo : {"TEMPO", "VELOCIDADE", "ELEVACAO"})
        preenchida = preenchida || !estagios->FieldByName(campo).Text().isEmpty();
      if (preenchida) {
        try {
          estagios->Post();
        } catch (const std::exception&) {
          grade->setFocus();
        }
        // Returns even when the post failed, so that the Cancel below doesn't throw away the input
        // the user is sent back to correct.
        return;
      }
    }
    estagios->Cancel();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, estagios, UnidadeProtocolos, __LINE__);
  }
}

// Saves the pending row of either table when the grid confirms; without one it does nothing. Focus
// isn't set here, unlike in the exit handlers, and a failed post is reported while EAbort passes
// silently.
void TpFrmDialogoConfigGerais::PostaComEnter(TDataSource* fonte) {
  TClientDataSet* ds = fonte->DataSet();
  if (!ds || !EditandoProtocolos(*ds)) return;
  try {
    ds->Post();
  } catch (const EDatabaseError& erro) {
    BaseDeDados->MostraErroBD(erro, ds, UnidadeProtocolos, __LINE__);
  } catch (const EAbort&) {
  }
}
