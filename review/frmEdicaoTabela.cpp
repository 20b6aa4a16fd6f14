/*
 * Edits one row of a detail table through data-bound edits on four stacked pages. The constructor
 * builds the pages once; TipoEdicao, set before the dialog is shown, picks the page and dataset in
 * FormShow, which puts the row in edit mode. Leaving an edit writes its text to the row and, for
 * some columns, runs a recalculation from RecalculoAmostras. Closing goes through done, which
 * posts the row for result 1 and cancels it otherwise. The two gas pages work on the same dataset.
 */
#include "frmEdicaoTabela.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "RecalculoAmostras.h"
#include "TDBEdit.h"
#include "TDataSource.h"
#include "TEntradaNumerica.h"
#include "TFiltroFaixa.h"
#include "frmDialogoConfigGerais.h"

namespace {
constexpr const char* UnidadeEdicaoTabela = "frmEdicaoTabela";
// The page is part of the key because columns repeat: FC is on all four pages, as 0FC, 1FC, 2FC
// and 3FC.
QString ChaveEdicaoTabela(int pagina, const QString& coluna) { return QString::number(pagina) + coluna; }
}  // namespace

// The data sources and dm_ refer to the tables inside dm, so dm must outlive the dialog.
TpFrmEdicaoTabela::TpFrmEdicaoTabela(TpDataModuleTolvex& dm)
    : QDialog(nullptr), dm_(dm) {
  setObjectName("pFrmEdicaoTabela");
  setFixedSize(621, 227);
  pNotebook = new QStackedWidget;
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(pNotebook);
  for (const char* nome : {"ECG", "Pressao", "Metabolico", "Metabolico Cont"}) {
    auto* pagina = new QWidget;
    pagina->setObjectName(nome);
    new QGridLayout(pagina);
    pNotebook->addWidget(pagina);
  }
  auto* registros = new TDataSource(&dm.pTableRegistros, this);
  auto* pressao = new TDataSource(&dm.pTableRegistrosPressao, this);
  auto* gas = new TDataSource(&dm.pTableAmostrasGas, this);
  const auto faixa = [this](TDBEdit* e, int minimo, int maximo, bool aceitaAbaixo = false) {
    e->setMaxLength(3);
    Entrada(e);
    new TFiltroFaixa(e, minimo, maximo, aceitaAbaixo);
    return e;
  };

  // ECG.
  Campo(0, registros, "Estágio", "ESTAGIONOME", {}, 0);
  Campo(0, registros, "Tempo", "TEMPO", "mm:ss", 1)->setReadOnly(true);
  faixa(Campo(0, registros, "FC", "FC", "bpm", 2), 0, 240);
  const struct {
    const char* titulo;
    const char* coluna;
    const char* unidade;
  } ritmo[] = {{"STJ", "NIVELPTJRITMO", "mV"},
               {"STY", "NIVELSTRITMO", "mV"},
               {"IncST", "INCLSTRITMO", "mV/s"},
               {"AmpR", "AMPLRRITMO", "mV"}};
  for (int i = 0; i < 4; ++i) {
    TDBEdit* e = Campo(0, registros, ritmo[i].titulo, ritmo[i].coluna, ritmo[i].unidade, 3 + i);
    e->setMaxLength(5);
    // The first three columns accept negative values; AmpR does not.
    TEntradaNumerica* entrada = Entrada(e, i < 3);
    const QString coluna = ritmo[i].coluna;
    // SaiValorRitmo needs the column name besides the table, so each handler keeps its own copies
    // of e and coluna, which end with the loop pass.
    entrada->AoSair = [this, e, coluna] {
      if (e->GravaTexto()) RecalculoAmostras::SaiValorRitmo(dm_.pTableRegistros, coluna);
    };
  }

  // Pressure.
  Campo(1, pressao, "Estágio", "ESTAGIONOME", {}, 0);
  Campo(1, pressao, "Tempo", "TEMPO", "mm:ss", 1)->setReadOnly(true);
  TDBEdit* pas = faixa(Campo(1, pressao, "PAS", "PAS", "mmHg", 2), 0, 300);
  faixa(Campo(1, pressao, "PAD", "PAD", "mmHg", 3), 0, 300);
  Campo(1, pressao, "DP", "DP", "mmHg.bpm", 4)->setReadOnly(true);
  TDBEdit* fcPressao = faixa(Campo(1, pressao, "FC", "FC", "bpm", 5), 0, 240);
  for (TDBEdit* e : {pas, fcPressao}) AoSair(e, 145, RecalculoAmostras::SaiPressaoOuFC);

  // Gas samples.
  Campo(2, gas, "Tempo", "TEMPOMINUTOS", "mm:ss", 0)->setReadOnly(true);
  TDBEdit* fcGas = faixa(Campo(2, gas, "FC", "FC", "bpm", 1), 0, 240);
  Campo(2, gas, "Estágio", "ESTAGIO", {}, 2);
  TDBEdit* ve = Campo(2, gas, "VE STPD", "VE", "l/min", 3);
  // The search works because Campo has already put the label in the page's layout, which makes it
  // a descendant of this dialog, under the name built from page 2 and column VE.
  pStaticTextVE = findChild<QLabel*>("pStaticText2VE");
  TDBEdit* vo2 = Campo(2, gas, "VO2", "VO2", "l/min", 4);
  TDBEdit* vco2 = Campo(2, gas, "VCO2", "VCO2", "l/min", 5);
  TDBEdit* vo2Rel = Campo(2, gas, "VO2 Rel", "VO2REL", "ml/Kg.min", 6);
  TDBEdit* vco2Rel = Campo(2, gas, "VCO2 Rel", "VCO2REL", "ml/Kg.min", 7);
  faixa(Campo(2, gas, "SpO2", "SPO2", "%", 8), 0, 100);
  Campo(2, gas, "R", "QR", {}, 9)->setReadOnly(true);
  Campo(2, gas, "VE/VO2", "VEVO2", {}, 10)->setReadOnly(true);
  Campo(2, gas, "VE/VCO2", "VEVCO2", {}, 11)->setReadOnly(true);
  Campo(2, gas, "VO2/FC", "VO2HR", "ml/b", 12)->setReadOnly(true);
  Campo(2, gas, "FeO2", "FEO2", "%", 13)->setReadOnly(true);
  Campo(2, gas, "FeCO2", "FECO2", "%", 14)->setReadOnly(true);
  StaticTextTitFeO2 = findChild<QLabel*>("pStaticText2FEO2");
  StaticTextTitFeCO2 = findChild<QLabel*>("pStaticText2FECO2");
  StaticTextUnidadeFeO2 = findChild<QLabel*>("pStaticTextUnidade2FEO2");
  StaticTextUnidadeFeCO2 = findChild<QLabel*>("pStaticTextUnidade2FECO2");
  for (TDBEdit* e : {ve, vo2, vco2, vo2Rel, vco2Rel}) {
    e->setMaxLength(5);
    Entrada(e);
  }
  AoSair(fcGas, 169, RecalculoAmostras::SaiFC);
  // Peso and PressoesExpiradas are called when the edit is left, not here, so a recalculation uses
  // the weight and analyser of that moment.
  AoSair(ve, 245, [this](TClientDataSet& ds) { RecalculoAmostras::SaiVE(ds, PressoesExpiradas()); });
  AoSair(vo2, 304, [this](TClientDataSet& ds) { RecalculoAmostras::SaiVO2(ds, Peso(), PressoesExpiradas()); });
  AoSair(vco2, 348, [this](TClientDataSet& ds) { RecalculoAmostras::SaiVCO2(ds, Peso(), PressoesExpiradas()); });
  AoSair(vo2Rel, 399, [this](TClientDataSet& ds) { RecalculoAmostras::SaiVO2Rel(ds, Peso(), PressoesExpiradas()); });
  AoSair(vco2Rel, 442,
         [this](TClientDataSet& ds) { RecalculoAmostras::SaiVCO2Rel(ds, Peso(), PressoesExpiradas()); });

  // Gas samples, continued.
  Campo(3, gas, "Estágio", "ESTAGIO", {}, 0);
  Campo(3, gas, "Tempo", "TEMPOMINUTOS", "mm:ss", 1)->setReadOnly(true);
  TDBEdit* fcCont = faixa(Campo(3, gas, "FC", "FC", "bpm", 2), 0, 240);
  borg_ = Campo(3, gas, "Borg", "BORG", {}, 3);
  borg_->setMaxLength(5);
  // Typing 12 starts with 1, which is below the minimum of 7, so the filter gets aceitaAbaixo here
  // and FocoMudou checks the finished value.
  new TFiltroFaixa(borg_, 7, 20, true);
  TDBEdit* potencia = Campo(3, gas, "Potência", "POTENCIA", "W", 4);
  TDBEdit* potenciaRel = Campo(3, gas, "Pot Rel", "POTENCIAREL", "W/kg", 5);
  TDBEdit* calCho = Campo(3, gas, "Cal Carb", "CALCHO", "Kcal", 6);
  TDBEdit* calFat = Campo(3, gas, "Cal Gord", "CALFAT", "Kcal", 7);
  Campo(3, gas, "Cal Tot", "CALTOT", "Kcal", 8)->setReadOnly(true);
  faixa(Campo(3, gas, "PAS", "PAS", "mmHg", 9), 0, 300);
  faixa(Campo(3, gas, "PAD", "PAD", "mmHg", 10), 0, 300);
  for (TDBEdit* e : {potencia, potenciaRel, calCho, calFat}) Entrada(e);
  AoSair(fcCont, 169, RecalculoAmostras::SaiFC);
  AoSair(potencia, 492, [this](TClientDataSet& ds) { RecalculoAmostras::SaiPotencia(ds, Peso()); });
  AoSair(potenciaRel, 516, [this](TClientDataSet& ds) { RecalculoAmostras::SaiPotenciaRel(ds, Peso()); });
  AoSair(calCho, 465, RecalculoAmostras::SaiCalorias);
  AoSair(calFat, 465, RecalculoAmostras::SaiCalorias);

  auto* botoes = new QHBoxLayout;
  pBotaoOK = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  MarcaBotaoCancelar(pBotaoCancelar);
  botoes->addStretch();
  botoes->addWidget(pBotaoOK);
  botoes->addWidget(pBotaoCancelar);
  raiz->addLayout(botoes);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  focoMudou_ = connect(qApp, &QApplication::focusChanged, this,
                       [this](QWidget* anterior, QWidget* atual) { FocoMudou(anterior, atual); });
}

// Runs while the members still exist; the child edits are deleted later, by the base class, when
// entradas_ is already gone.
TpFrmEdicaoTabela::~TpFrmEdicaoTabela() {
  // The edits lose the focus while the dialog goes: their exit handlers must not reach this form.
  disconnect(focoMudou_);
  for (auto it = entradas_.begin(); it != entradas_.end(); ++it) it.key()->removeEventFilter(it.value());
}

// Places one column as a stack of title, edit and unit and registers the edit under its page and
// column.
TDBEdit* TpFrmEdicaoTabela::Campo(int pagina, TDataSource* fonte, const QString& titulo, const QString& coluna,
                                  const QString& unidade, int posicao) {
  auto* grade = static_cast<QGridLayout*>(pNotebook->widget(pagina)->layout());
  auto* rotulo = new QLabel(titulo);
  rotulo->setFrameStyle(QFrame::Box | QFrame::Plain);
  rotulo->setObjectName(QString("pStaticText%1%2").arg(pagina).arg(coluna));
  auto* edit = new TDBEdit;
  // The name has no page, so the four FC edits share pDBEditFC; Edit with a page number tells them
  // apart.
  edit->setObjectName("pDBEdit" + coluna);
  edit->DefineCampo(fonte, coluna);
  auto* rotuloUnidade = new QLabel(unidade);
  rotuloUnidade->setObjectName(QString("pStaticTextUnidade%1%2").arg(pagina).arg(coluna));
  // Eight columns fit across, each three grid rows high: position 10 gives 10 / 8 * 3 = 3 and
  // column 2, so title, edit and unit take rows 3, 4 and 5.
  const int linha = posicao / 8 * 3;
  const int coluna0 = posicao % 8;
  grade->addWidget(rotulo, linha, coluna0);
  grade->addWidget(edit, linha + 1, coluna0);
  grade->addWidget(rotuloUnidade, linha + 2, coluna0);
  edits_.insert(ChaveEdicaoTabela(pagina, coluna), edit);
  return edit;
}

// Returns null for a column that the page does not have, such as VE on page 1.
TDBEdit* TpFrmEdicaoTabela::Edit(int pagina, const QString& coluna) const {
  return edits_.value(ChaveEdicaoTabela(pagina, coluna));
}

// Sets what happens when an edit is left: the recalculation runs only if GravaTexto succeeds, on
// the dataset behind that edit. A standard exception is reported with linhaErro and stops here
// instead of passing through Qt's event loop.
void TpFrmEdicaoTabela::AoSair(TDBEdit* edit, int linhaErro, std::function<void(TClientDataSet&)> acao) {
  Entrada(edit)->AoSair = [this, edit, linhaErro, acao] {
    if (!edit->GravaTexto()) return;
    TClientDataSet* ds = edit->Fonte()->DataSet();
    try {
      acao(*ds);
    } catch (const std::exception& erro) {
      dm_.MostraErroBD(erro, ds, UnidadeEdicaoTabela, linhaErro);
    }
  };
}

// The lookup inserts a null entry for a new edit and the reference fills it in place.
// aceitaNegativo counts only on the first call for an edit; later calls return the existing
// object.
TEntradaNumerica* TpFrmEdicaoTabela::Entrada(TDBEdit* edit, bool aceitaNegativo) {
  TEntradaNumerica*& entrada = entradas_[edit];
  if (!entrada) entrada = new TEntradaNumerica(edit, aceitaNegativo);
  return entrada;
}

Medicao::Valor TpFrmEdicaoTabela::Peso() const { return Medicao::Le(dm_.pTableErgometrias.FieldByName("PESO")); }

bool TpFrmEdicaoTabela::PressoesExpiradas() const {
  return pFrmDialogoConfigGerais &&
         RecalculoAmostras::AnalisadorComPressoesExpiradas(pFrmDialogoConfigGerais->TipoAnalisador);
}

// Checks Borg when it loses the focus. Moving to Cancelar skips the check, so a bad value does not
// block cancelling, and so does a hidden dialog.
void TpFrmEdicaoTabela::FocoMudou(QWidget* anterior, QWidget* atual) {
  if (atual == borg_ && !borg_->text().isEmpty()) borg_->setCursorPosition(static_cast<int>(borg_->text().size()));
  if (anterior != borg_ || atual == pBotaoCancelar || !isVisible()) return;
  if (!borg_->GravaTexto()) return;
  // Text that is not a whole number becomes 0 and is refused like any value outside 7 to 20.
  const int valor = StrToIntDef(borg_->text().trimmed(), 0);
  if (valor >= 7 && valor <= 20) return;
  MostraMensagem("O valor digitado deve estar entre 7 e 20.", "Valor fora de faixa");
  borg_->setFocus();
}

void TpFrmEdicaoTabela::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Spontaneous shows come from the window system, as on restoring a minimised window; the row is
  // then already being edited.
  if (!evento->spontaneous()) FormShow();
}

void TpFrmEdicaoTabela::FormShow() {
  CentraNaJanelaPrincipal(this);
  pStaticTextVE->setText("VE BTPS");
  int pagina = 0;
  switch (TipoEdicao) {
    case 20:
      setWindowTitle("Editando Registro da Pressão");
      dataSet_ = &dm_.pTableRegistrosPressao;
      pagina = 1;
      break;
    case 30:
      setWindowTitle("Editando Dados Metabólicos");
      dataSet_ = &dm_.pTableAmostrasGas;
      pagina = 2;
      break;
    case 40:
      setWindowTitle("Editando Dados Metabólicos Continuação");
      dataSet_ = &dm_.pTableAmostrasGas;
      pagina = 3;
      break;
    // Covers the initial value 10 and any other code; pagina stays 0.
    default:
      setWindowTitle("Editando Registro de ECG");
      dataSet_ = &dm_.pTableRegistros;
      break;
  }
  pNotebook->setCurrentIndex(pagina);
  try {
    dataSet_->Edit();
  } catch (const std::exception& erro) {
    // If Edit fails and the row stays out of edit mode, FormCloseQuery later lets the window close
    // without a Post.
    dm_.MostraErroBD(erro, dataSet_, UnidadeEdicaoTabela, 59);
  }
}

// Both buttons and Escape come through here; a false answer leaves the dialog open.
void TpFrmEdicaoTabela::done(int resultado) {
  if (FormCloseQuery(resultado)) QDialog::done(resultado);
}

bool TpFrmEdicaoTabela::FormCloseQuery(int resultado) {
  if (!dataSet_) return true;
  const bool emEdicao =
      dataSet_->State() == TDataSetState::dsEdit || dataSet_->State() == TDataSetState::dsInsert;
  if (!emEdicao) return true;
  // What is typed goes into the row first: a text already refused, and said so, is dropped; one
  // refused now keeps the window open on it.
  if (resultado == 1 && !TDBEdit::GravaDigitados(this, true)) return false;
  try {
    // Any result but 1, including the 0 of Escape, discards the row's changes.
    if (resultado == 1)
      dataSet_->Post();
    else
      dataSet_->Cancel();
  } catch (const std::exception& erro) {
    dm_.MostraErroBD(erro, dataSet_, UnidadeEdicaoTabela, resultado == 1 ? 78 : 91);
  }
  return true;
}
