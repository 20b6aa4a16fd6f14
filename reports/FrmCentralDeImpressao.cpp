/*
 * Runs the progress window of a print job and prepares the report page form that the job draws on.
 * The constructor borrows or creates that form, adds the blocks of the sections to it and gives
 * the graph, record and rhythm printers their callbacks. Cancelling is cooperative: the button,
 * Escape or the end of the program only raises Cancelado, and the job stops when a progress call
 * reports it. Pages go to images or to the printer, and UltimaPagina is null in printer mode.
 * Selection, channel names and orientation are loaded by separate methods.
 */
#include "FrmCentralDeImpressao.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "BlocosSecoes.h"
#include "CentraJanela.h"
#include "ComposicaoRelatorio.h"
#include "ImpressaoRitmo.h"
#include "DBRichEditDVL.h"
#include "DataModuleTolvex.h"
#include "DadosRegistro.h"
#include "Impressoras.h"
#include "PaginasGraficos.h"
#include "TDataSource.h"
#include "TPanel.h"
#include "TrabalhoSaida.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

TpFrmCentralDeImpressao* pFrmCentralDeImpressao = nullptr;

TpFrmCentralDeImpressao::TpFrmCentralDeImpressao(TpDataModuleTolvex& dm, QWidget* pai) : QDialog(pai), dm_(dm) {
  setObjectName("pFrmCentralDeImpressao");
  setWindowTitle("Imprimindo");
  // CustomizeWindowHint with only the title hint leaves out the close button, so Cancel and Escape
  // are the user's ways to stop.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setFixedSize(292, 102);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pPanelCentralDeImpressao = new TPanel(this);
  pPanelCentralDeImpressao->setObjectName("pPanelCentralDeImpressao");
  layout->addWidget(pPanelCentralDeImpressao);
  auto* painel = new QVBoxLayout(pPanelCentralDeImpressao);
  pLabelRelatorio = new QLabel("Preparando a impressão", pPanelCentralDeImpressao);
  pLabelRelatorio->setObjectName("pLabelRelatorio");
  pProgressBar = new QProgressBar(pPanelCentralDeImpressao);
  pProgressBar->setObjectName("pProgressBar");
  pProgressBar->setRange(0, 100);
  pBotaoCancelar = new QPushButton("&Cancelar", pPanelCentralDeImpressao);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  painel->addWidget(pLabelRelatorio);
  painel->addWidget(pProgressBar);
  painel->addWidget(pBotaoCancelar, 0, Qt::AlignHCenter);
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { pBotaoCancelarClick(); });

  // The program's report page form; without one the print centre keeps its own.
  if (pFrmRelatorio) {
    relatorio_ = pFrmRelatorio;
  } else {
    relatorioProprio_ = std::make_unique<TpFrmRelatorio>();
    // The global pointer is set as well, so code that reads pFrmRelatorio draws on the same form;
    // relatorioProprio_ owns it.
    relatorio_ = pFrmRelatorio = relatorioProprio_.get();
  }
  // Created before the blocks, which are handed these data sources; the record and rhythm blocks
  // below use them too.
  fontes_ = std::make_unique<TFontesSecoes>(dm_);
  CriaBlocosSecoes(*relatorio_, *fontes_);
  fonteLaudo_ = std::make_unique<TDataSource>(&dm_.pTableErgometrias);
  // A hidden editor bound to the LAUDO field, so the report text is loaded as rich text without
  // being shown.
  DBRichEdit1 = new TDBRichEditDVL(this);
  DBRichEdit1->setObjectName("DBRichEdit1");
  DBRichEdit1->setVisible(false);
  DBRichEdit1->DefineCampo(fonteLaudo_.get(), "LAUDO");

  // The graph pages hold the six off-screen graph controls.
  graficos_ = std::make_unique<TPaginasGraficos>(*relatorio_);
  graficos_->Poll = [this](int porcento) { return Poll(porcento); };
  // These plain pointers are shortcuts to controls owned by graficos_ and are valid only as long
  // as it lives.
  pSLGgraphFC = graficos_->pSLGgraphFC.get();
  pSLGgraphST = graficos_->pSLGgraphST.get();
  pSLGgraphPA = graficos_->pSLGgraphPA.get();
  pSLGgraphDP = graficos_->pSLGgraphDP.get();
  pSLGgraphMetabolico = graficos_->pSLGgraphMetabolico.get();
  pGraficoMetabolicoGrande = graficos_->pGraficoMetabolicoGrande.get();

  CriaBlocosRegistros(*relatorio_, fontes_->Registros.get());
  fonteRegistrosRitmo_ = std::make_unique<TDataSource>(&dm_.pTableRegRitmo);
  CriaBlocosRitmo(*relatorio_, fontes_->Pacientes.get(), fonteRegistrosRitmo_.get());
  composicao_ = std::make_unique<ComposicaoRelatorio>(*relatorio_);
  composicao_->Progresso = [this](int porcento) { return Poll(porcento); };
  composicao_->Eventos = [] { TTrabalhoSaida::DeixaEventos(); };
  ritmo_ = std::make_unique<ImpressaoRitmo>(*relatorio_);
  // The rhythm's lines let pending events through as the bar moves, so a click on "Cancelar" is read
  // at a poll: at a person's pace, not at every line.
  ritmo_->Progresso = [this](int porcento) {
    if (CadenciaProgresso.Vez(porcento)) {
      AtualizaProgresso(porcento);
      composicao_->ProcessaEventos();
    }
    // Tested on each call, even when the bar is not due to move, so a cancel already read stops
    // the job without waiting for the next step shown.
    return Cancelado || Interrompido();
  };
  // Rows are read by number, with no First or Next on the shared table. A closed table gives an
  // empty list. TEMPO, PAS and PAD are passed on without conversion, while FASE and ESTAGIO become
  // integers.
  composicao_->Pressao = [this] {
    std::vector<LinhaPressao> linhas;
    TClientDataSet& p = dm_.pTableRegistrosPressao;
    if (!p.Active()) return linhas;
    for (int i = 0; i < p.RecordCount(); ++i)
      linhas.push_back({p.ValorNaLinha(i, "FASE").toInt(), p.ValorNaLinha(i, "ESTAGIO").toInt(),
                        p.ValorNaLinha(i, "TEMPO"), p.ValorNaLinha(i, "PAS"), p.ValorNaLinha(i, "PAD")});
    return linhas;
  };
}

// Defined here, where the types held by the unique_ptr members are complete.
TpFrmCentralDeImpressao::~TpFrmCentralDeImpressao() = default;

// Returns 0 when the table is closed or empty.
int TpFrmCentralDeImpressao::ExameAberto() const {
  const TClientDataSet& ergo = dm_.pTableErgometrias;
  return ergo.Active() && ergo.RecordCount() > 0 ? ergo.FieldByName("NUMEROEXAME").AsInteger() : 0;
}

// Gives the caller a cursor of its own, with its own filter, limited to the open exam. For a
// closed table the cursor comes back unopened, not null, so callers have to test Active().
std::unique_ptr<TClientDataSet> TpFrmCentralDeImpressao::CursorDoExame(TClientDataSet& tabela) const {
  auto cursor = std::make_unique<TClientDataSet>(tabela.Name);
  if (!tabela.Active()) return cursor;
  cursor->CloneCursor(tabela);
  // A clone has no handlers of its own: the columns print as the table shows them.
  for (int i = 0; i < cursor->FieldCount(); ++i) cursor->Fields(i).OnGetText = tabela.Fields(i).OnGetText;
  // The number is copied into the filter, so the cursor stays on this exam even if another is
  // opened later.
  const int exame = ExameAberto();
  cursor->OnFilterRecord = [exame](TClientDataSet& d) { return d.FieldByName("NUMEROEXAME").AsInteger() == exame; };
  cursor->SetFiltered(true);
  // Moves to the first row that passes the filter, which was set just before.
  cursor->First();
  return cursor;
}

void TpFrmCentralDeImpressao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TpFrmCentralDeImpressao::FormShow() { CentraNaJanelaPrincipal(this); }

// Only raises the flag; the window stays open until the job has noticed it.
void TpFrmCentralDeImpressao::pBotaoCancelarClick() { Cancelado = true; }

// The Escape key is the Cancel button; the dialog itself never closes by it.
void TpFrmCentralDeImpressao::reject() { pBotaoCancelarClick(); }

bool TpFrmCentralDeImpressao::ExisteImpressora() { return relatorio_->VerificaImpressoras(); }

void TpFrmCentralDeImpressao::LimpaSelecao() {
  // The section choice is cleared even while a job runs; the pages and their counters below are
  // not.
  SecoesDaImpressao = {};
  // The pages belong to the job running, if any: a print asked meanwhile starts on fresh ones when it runs.
  if (TTrabalhoSaida::EmAndamento()) return;
  TpFrmRelatorio& r = *relatorio_;
  r.PaginasImagem.Limpa();
  r.NumeroPagina = 0;
  r.NumeroDePaginasImagem = 0;
  r.LimitePaginasExcedido = false;
  // The page being drawn was freed: image mode starts again on a fresh first slot.
  if (r.ModoImagemAtivo) UltimaPagina = r.IniciaPaginaImagem();
}

QImage* TpFrmCentralDeImpressao::ModoImagem() {
  UltimaPagina = relatorio_->IniciaPaginaImagem();
  return UltimaPagina;
}

void TpFrmCentralDeImpressao::ModoImpressora() {
  // There is no page image in printer mode, so the pointer to the last one is dropped.
  UltimaPagina = nullptr;
  relatorio_->IniciaImpressora();
}

bool TpFrmCentralDeImpressao::SalvaImagem(const QString& arquivo, int formato) {
  return relatorio_->SalvaPagina(arquivo, formato);
}

// Returns true when the job has to stop. Cancelado is not lowered here, so once raised it is
// reported on each later call.
bool TpFrmCentralDeImpressao::AtualizaProgresso(int porcento) {
  pProgressBar->setValue(porcento);
  // The program is ending: the job stops as if cancelled.
  if (TTrabalhoSaida::Interrompido()) Cancelado = true;
  return Cancelado;
}

// Swaps the sides of an A4 sheet and sets its margins. Between top and bottom margins, portrait
// leaves 297 - 5 - 20 = 272 mm and landscape 210 - 10 - 0 = 200 mm. The measures are set before
// the page is started again in whichever mode is active.
void TpFrmCentralDeImpressao::AjustaOrientacao(bool paisagem) {
  TpFrmRelatorio& r = *relatorio_;
  r.AlturaFolhaMm = paisagem ? 210 : 297;
  r.LarguraFolhaMm = paisagem ? 297 : 210;
  r.MargemSuperior = paisagem ? 10 : 5;
  r.MargemInferior = paisagem ? 0 : 20;
  if (r.ModoImagemAtivo) {
    ModoImagem();
  } else {
    // The printer is turned before IniciaImpressora starts it again.
    TImpressora::Instancia().AlteraPaisagem(paisagem);
    r.IniciaImpressora();
  }
  // Done last, once the page has been restarted. The tile is 2 cm on each side, cut to whole
  // pixels: 118.11 pixels per cm give 236.
  if (r.Grade)
    r.Grade->Redimensiona(static_cast<int>(2 * r.PixelsPorCmX), static_cast<int>(2 * r.PixelsPorCmY));
}

void TpFrmCentralDeImpressao::CarregaRegistrosMarcados() {
  TClientDataSet registros("pClientDataSetMarcados");
  // The walk below runs on a clone, so the table's own current record does not move.
  registros.CloneCursor(dm_.pTableRegistros);
  NumeroSelecao = registros.RecordCount();
  SelecaoRegistros.Recria(NumeroSelecao);
  // Entries count from 1, in the cursor's order. Three records with IMPRIME 1, 0 and 5 give 1, 0
  // and 1 at entries 1 to 3.
  int k = 1;
  for (registros.First(); !registros.Eof(); registros.Next(), ++k)
    SelecaoRegistros.Define(k, registros.FieldByName("IMPRIME").AsInteger() != 0 ? 1 : 0);
}

void TpFrmCentralDeImpressao::CarregaNomesCanais(int numeroDerivacoes) {
  NumeroDerivacoesImpressao = numeroDerivacoes;
  QStringList nomes13, nomes3;
  QString nome1;
  // Without the settings form the name lists stay empty and NomesCanaisImpressao gets them that
  // way.
  if (const TpFrmDialogoConfigGerais* c = pFrmDialogoConfigGerais) {
    for (const QString& n : c->NomeCanal13Derivacoes) nomes13 << n;
    for (const QString& n : c->NomeCanal3Derivacoes) nomes3 << n;
    nome1 = c->Nome1Derivacao;
  }
  const auto nomes = NomesCanaisImpressao(numeroDerivacoes, nomes13, nome1, nomes3);
  // The window, the record printer and the rhythm printer each keep a copy, so all three are
  // filled together or the pages would differ in their channel names. std::copy does not check
  // sizes: each array must hold at least as many names as nomes.
  std::copy(nomes.begin(), nomes.end(), NomesCanais.begin());
  std::copy(nomes.begin(), nomes.end(), composicao_->Nomes.begin());
  std::copy(nomes.begin(), nomes.end(), ritmo_->Nomes.begin());
}
