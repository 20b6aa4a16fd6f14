/*
 * Edits five small lists, one tab page and one dataset each, through the same grid type, buttons
 * and handlers. PaginasLista describes the pages, and atual_ points to the dataset that Insere,
 * Deleta and done work on. Changing the tab runs SelecionaTabela, which posts the dataset being
 * left before it moves atual_. The mask page adds a choice of analyzer that filters its rows, and
 * the page of responsible physicians opens a separate dialog for a row.
 */
#include "frmBiblioSimples.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Frmalteracaoresponsavel.h"
#include "GradeBiblioteca.h"

QPointer<TpFrmBibliotecaUmaLinha> pFrmBibliotecaUmaLinha;

namespace {

constexpr const char* UnidadeBiblioSimples = "frmBiblioSimples";

struct ColunaLista {
  const char* campo;
  const char* titulo;
};
struct PaginaLista {
  const char* titulo;
  const char* cabecalho;
  // A pointer to member, so TabelaDaPagina finds the dataset through pDataModuleTolvex at each
  // call.
  TClientDataSet TpDataModuleTolvex::*tabela;
  QList<ColunaLista> colunas;
};
// The position is the page number: it must agree with PaginaResponsaveis (1), PaginaMascaras (4),
// the order of folhas in the constructor and the five entries of pGrades.
const PaginaLista PaginasLista[] = {
    {"Convênios", "Relação de Convênios", &TpDataModuleTolvex::pTableConvenios, {{"NOME", ""}}},
    {"Responsáveis",
     "Relação de Médicos Responsáveis",
     &TpDataModuleTolvex::pTableResponsaveis,
     {{"NOME", ""}, {"CRM", ""}}},
    {"Solicitantes",
     "Relação de Médicos Solicitantes",
     &TpDataModuleTolvex::pTableSolicitantes,
     {{"NOME", ""}}},
    {"Títulos do relatório",
     "Títulos do Relatório",
     &TpDataModuleTolvex::pTableTitulosDoRelatorio,
     {{"TITULO", ""}}},
    {"Máscaras",
     "",
     &TpDataModuleTolvex::pTableMascaras,
     {{"NOME", "Nome"}, {"ESPACO_MORTO", "Espaço morto (ml)"}}},
};

TClientDataSet& TabelaDaPagina(int pagina) { return pDataModuleTolvex->*PaginasLista[pagina].tabela; }

}  // namespace

TpFrmBibliotecaUmaLinha::TpFrmBibliotecaUmaLinha(QWidget* dono) : QDialog(dono) {
  setWindowTitle("Edição das Bibliotecas");
  pPageControl = new QTabWidget;
  QWidget** folhas[] = {&pTabSheetConvenios, &pTabSheetResponsaveis, &pTabSheetSolicitantes,
                        &pTabSheetTitulosDoRelatorio, &pTabSheetMascaras};
  for (int i = 0; i < 5; ++i) {
    const PaginaLista& pagina = PaginasLista[i];
    auto* folha = new QWidget;
    *folhas[i] = folha;
    auto* v = new QVBoxLayout(folha);
    if (i == PaginaMascaras) {
      pComboBoxMascarasAnalisador = new QComboBox;
      // The index of an item is the ANALISADOR value used in the mask filter and in
      // AnalisadorInicial (7, the last item), so new names belong at the end.
      pComboBoxMascarasAnalisador->addItems({"TEEM 100", "KB1-C", "VO 2000", "VO 2000 com FR", "Metalyzer II",
                                             "Metasoft BxB", "Metasoft MxC", "Metasoft Studio"});
      auto* linha = new QHBoxLayout;
      linha->addWidget(new QLabel("Analisador"));
      linha->addWidget(pComboBoxMascarasAnalisador, 1);
      v->addLayout(linha);
    } else {
      v->addWidget(CabecalhoBiblioteca(QString::fromUtf8(pagina.cabecalho)));
    }
    pGrades[i] = new TGradeBiblioteca(new TDataSource(&TabelaDaPagina(i), this));
    for (const ColunaLista& coluna : pagina.colunas)
      pGrades[i]->AdicionaColuna(coluna.campo, QString::fromUtf8(coluna.titulo));
    if (i == PaginaMascaras) pGrades[i]->horizontalHeader()->show();
    v->addWidget(pGrades[i]);
    // i is captured by value, since the handler runs long after the loop has ended.
    connect(pGrades[i], &TGradeBiblioteca::Confirmado, this,
            [i, this] { Posta(TabelaDaPagina(i), __LINE__); });
    connect(pGrades[i]->Fonte(), &TDataSource::DadosAlterados, this,
            &TpFrmBibliotecaUmaLinha::AtualizaDeletar);
    connect(pGrades[i]->Fonte(), &TDataSource::EstadoAlterado, this,
            &TpFrmBibliotecaUmaLinha::AtualizaDeletar);
    pPageControl->addTab(folha, QString::fromUtf8(pagina.titulo));
  }
  const TBotoesBiblioteca botoes = CriaBotoesBiblioteca();
  pBotaoOk = botoes.ok;
  pBotaoInserir = botoes.inserir;
  pBotaoDeletar = botoes.deletar;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pPageControl);
  layout->addLayout(botoes.linha);
  resize(520, 420);
  CentraNaJanelaPrincipal(this);

  // The data module keeps a function that uses this dialog's combo box; the destructor takes it
  // back so that it can't be called on a destroyed dialog.
  pDataModuleTolvex->AnalisadorEscolhidoMascaras = [this] {
    return pComboBoxMascarasAnalisador->currentIndex();
  };
  connect(pBotaoOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoInserir, &QPushButton::clicked, this, &TpFrmBibliotecaUmaLinha::Insere);
  connect(pBotaoDeletar, &QPushButton::clicked, this, &TpFrmBibliotecaUmaLinha::Deleta);
  // Connected after the tabs are added: the first addTab already emits currentChanged, when the
  // buttons do not exist yet. The first selection is made by the direct call below.
  connect(pPageControl, &QTabWidget::currentChanged, this, &TpFrmBibliotecaUmaLinha::SelecionaTabela);
  connect(pComboBoxMascarasAnalisador, &QComboBox::activated, this, &TpFrmBibliotecaUmaLinha::FiltraMascaras);
  connect(pGrades[PaginaResponsaveis], &TDBGrid::DuploClique, this,
          &TpFrmBibliotecaUmaLinha::AbreResponsavel);
  SelecionaTabela();
}

TpFrmBibliotecaUmaLinha::~TpFrmBibliotecaUmaLinha() {
  if (pDataModuleTolvex) pDataModuleTolvex->AnalisadorEscolhidoMascaras = {};
}

bool TpFrmBibliotecaUmaLinha::SelecionaPagina(const QString& titulo) {
  return SelecionaPaginaDaBiblioteca(pPageControl, titulo);
}

bool TpFrmBibliotecaUmaLinha::Posta(TClientDataSet& tabela, int linha) {
  return PostaBiblioteca(tabela, UnidadeBiblioSimples, linha);
}

void TpFrmBibliotecaUmaLinha::SelecionaTabela() {
  // Here atual_ is still the dataset of the page being left; it is null only on the first call.
  if (atual_) Posta(*atual_, __LINE__);
  const int pagina = pPageControl->currentIndex();
  atual_ = &TabelaDaPagina(pagina);
  if (pagina == PaginaMascaras) {
    // Each entry to the mask page starts from the initial analyzer. setCurrentIndex does not emit
    // activated, so the filter has to be applied by hand.
    pComboBoxMascarasAnalisador->setCurrentIndex(AnalisadorInicial);
    FiltraMascaras();
  }
  AtualizaDeletar();
}

void TpFrmBibliotecaUmaLinha::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // done() switches the mask filter off, so a dialog shown again on that page needs it put back.
  SelecionaTabela();
}

void TpFrmBibliotecaUmaLinha::FiltraMascaras() {
  TClientDataSet& mascaras = pDataModuleTolvex->pTableMascaras;
  OperacaoBiblioteca(mascaras, UnidadeBiblioSimples, __LINE__, [&] {
    // Filtering is off while the text changes. With item 7 chosen the text is "FOI_DELETADA=0 AND
    // ANALISADOR=7".
    mascaras.SetFiltered(false);
    mascaras.SetFilter("FOI_DELETADA=0 AND ANALISADOR=" +
                       QString::number(pComboBoxMascarasAnalisador->currentIndex()));
    mascaras.SetFiltered(true);
  });
  AtualizaDeletar();
}

void TpFrmBibliotecaUmaLinha::AtualizaDeletar() {
  pBotaoDeletar->setEnabled(atual_ && atual_->RecordCount() > 0);
}

void TpFrmBibliotecaUmaLinha::Insere() {
  TClientDataSet& tabela = *atual_;
  if (!OperacaoBiblioteca(tabela, UnidadeBiblioSimples, __LINE__, [&tabela] { tabela.Append(); })) return;
  const int pagina = pPageControl->currentIndex();
  pGrades[pagina]->setFocus();
  // A new responsible physician is filled in through the dialog, not in the grid.
  if (pagina == PaginaResponsaveis) AbreResponsavel();
}

void TpFrmBibliotecaUmaLinha::AbreResponsavel() {
  TpFrmAlteracaoResponsavel dialogo(this);
  // The global points to a dialog on the stack, so it is valid only during exec() and must be
  // reset before returning.
  pFrmAlteracaoResponsavel = &dialogo;
  dialogo.exec();
  pFrmAlteracaoResponsavel = nullptr;
  pGrades[PaginaResponsaveis]->viewport()->update();
}

void TpFrmBibliotecaUmaLinha::Deleta() {
  TClientDataSet& tabela = *atual_;
  OperacaoBiblioteca(tabela, UnidadeBiblioSimples, __LINE__, [&tabela] { tabela.Delete(); });
  AtualizaDeletar();
}

// Esc and the close box arrive here and are turned into accept(), which calls done(); every way
// out therefore posts.
void TpFrmBibliotecaUmaLinha::reject() { accept(); }

void TpFrmBibliotecaUmaLinha::done(int resultado) {
  if (atual_) Posta(*atual_, __LINE__);
  // The mask dataset belongs to the data module, so this dialog's filter is not left on it.
  OperacaoBiblioteca(pDataModuleTolvex->pTableMascaras, UnidadeBiblioSimples, __LINE__,
                     [] { pDataModuleTolvex->pTableMascaras.SetFiltered(false); });
  QDialog::done(resultado);
}
