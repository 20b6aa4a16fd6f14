/*
 * Edits four groups of phrases that live in one dataset, pTableFrases, with a tab page for each
 * group. All grids and memos share a single data source, and FiltraBiblioteca narrows it to the
 * active page whenever the tab changes or the dialog is shown. Insere and Deleta then act on the
 * current rows whatever the page. Leaving the dialog goes through done(), which posts the edit in
 * progress.
 */
#include "frmBibliotecaDuasLinhas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "GradeBiblioteca.h"
#include "TDBMemo.h"

QPointer<TpFrmBibliotecaDuasLinhas> pFrmBibliotecaDuasLinhas;

namespace {

constexpr const char* UnidadeDuasLinhas = "frmBibliotecaDuasLinhas";

struct PaginaDuasLinhas {
  const char* titulo;
  const char* cabecalho;
  const char* superGrupo;
};
// The position is both the tab index and the dataset tag. Page 2, for example, gives the filter
// SUPERGRUPO = 'Medicamen' and Tag 2; superGrupo must match the stored text exactly, while the
// other two strings are only shown.
const PaginaDuasLinhas PaginasDuasLinhas[] = {
    {"Indicações", "Biblioteca de Frases para Indicações Clínicas", "Indicação"},
    {"Avaliações iniciais", "Biblioteca de Frases para Avaliação Clínica Inicial", "Avaliação"},
    {"Medicamentos", "Biblioteca de Frases para Medicamentos em Uso", "Medicamen"},
    {"Fatores de risco familiar", "Biblioteca de Frases para Fatores de Risco Familiar", "RiscoFam"},
};

}  // namespace

TpFrmBibliotecaDuasLinhas::TpFrmBibliotecaDuasLinhas(QWidget* dono) : QDialog(dono) {
  setWindowTitle("Edição das Bibliotecas");
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  pDataSourceFrases = new TDataSource(&dm.pTableFrases, this);
  pPageControl = new QTabWidget;
  QWidget** folhas[] = {&pTabSheetIndicacao, &pTabSheetAvaliacao, &pTabSheetMedicamentos,
                        &pTabSheetFatoresDeRisco};
  for (int i = 0; i < 4; ++i) {
    auto* folha = new QWidget;
    *folhas[i] = folha;
    auto* v = new QVBoxLayout(folha);
    v->addWidget(CabecalhoBiblioteca(QString::fromUtf8(PaginasDuasLinhas[i].cabecalho)));
    // The first page edits the phrase in the grid itself. The others list the mnemonic there and
    // edit the phrase of the current row in a memo.
    v->addWidget(new QLabel(i == 0 ? "Frase" : "Mnemônico"));
    pGrades[i] = new TGradeBiblioteca(pDataSourceFrases);
    pGrades[i]->AdicionaColuna(i == 0 ? "FRASE" : "MNEMONICO");
    v->addWidget(pGrades[i]);
    connect(pGrades[i], &TGradeBiblioteca::Confirmado, this,
            [] { PostaBiblioteca(pDataModuleTolvex->pTableFrases, UnidadeDuasLinhas, __LINE__); });
    if (i > 0) {
      v->addWidget(new QLabel("Frase"));
      // Page 0 has no memo, so the index is one less than the page: page 1 uses pMemos[0] and page
      // 3 uses pMemos[2].
      pMemos[i - 1] = new TDBMemo;
      pMemos[i - 1]->MaxLength = 160;
      pMemos[i - 1]->DefineCampo(pDataSourceFrases, "FRASE");
      v->addWidget(pMemos[i - 1]);
    }
    pPageControl->addTab(folha, QString::fromUtf8(PaginasDuasLinhas[i].titulo));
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

  connect(pBotaoOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(pBotaoInserir, &QPushButton::clicked, this, &TpFrmBibliotecaDuasLinhas::Insere);
  connect(pBotaoDeletar, &QPushButton::clicked, this, &TpFrmBibliotecaDuasLinhas::Deleta);
  // Connected after the tabs are added, because the first addTab emits currentChanged and
  // FiltraBiblioteca needs the delete button to exist.
  connect(pPageControl, &QTabWidget::currentChanged, this, &TpFrmBibliotecaDuasLinhas::FiltraBiblioteca);
  connect(pDataSourceFrases, &TDataSource::DadosAlterados, this, &TpFrmBibliotecaDuasLinhas::AtualizaDeletar);
  connect(pDataSourceFrases, &TDataSource::EstadoAlterado, this, &TpFrmBibliotecaDuasLinhas::AtualizaDeletar);
  AtualizaDeletar();
}

bool TpFrmBibliotecaDuasLinhas::SelecionaPagina(const QString& titulo) {
  return SelecionaPaginaDaBiblioteca(pPageControl, titulo);
}

void TpFrmBibliotecaDuasLinhas::FiltraBiblioteca() {
  const int pagina = pPageControl->currentIndex();
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  OperacaoBiblioteca(frases, UnidadeDuasLinhas, __LINE__, [&] {
    // The filter text is built from the fixed table above, never from user input, so its quotes
    // need no escaping.
    frases.SetFilter("SUPERGRUPO = '" + QString::fromUtf8(PaginasDuasLinhas[pagina].superGrupo) + "'");
    frases.SetFiltered(true);
    frases.Tag = pagina;
  });
  AtualizaDeletar();
}

void TpFrmBibliotecaDuasLinhas::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // The dataset may still carry the filter of the blood-pressure dialog, so the active page's
  // filter is set again on each show.
  FiltraBiblioteca();
}

void TpFrmBibliotecaDuasLinhas::AtualizaDeletar() {
  pBotaoDeletar->setEnabled(pDataModuleTolvex->pTableFrases.RecordCount() > 0);
}

void TpFrmBibliotecaDuasLinhas::Insere() {
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  // The focus goes to the grid of the active page, and only if the append succeeded.
  if (OperacaoBiblioteca(frases, UnidadeDuasLinhas, __LINE__, [&frases] { frases.Append(); }))
    pGrades[pPageControl->currentIndex()]->setFocus();
}

void TpFrmBibliotecaDuasLinhas::Deleta() {
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  OperacaoBiblioteca(frases, UnidadeDuasLinhas, __LINE__, [&frases] { frases.Delete(); });
}

// Esc and the close box also end in done(), so they post just as Ok does.
void TpFrmBibliotecaDuasLinhas::reject() { accept(); }

void TpFrmBibliotecaDuasLinhas::done(int resultado) {
  PostaBiblioteca(pDataModuleTolvex->pTableFrases, UnidadeDuasLinhas, __LINE__);
  QDialog::done(resultado);
}
