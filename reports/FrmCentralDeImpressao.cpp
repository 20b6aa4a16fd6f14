#include "FrmCentralDeImpressao.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Impressoras.h"
#include "TPanel.h"
#include "dvlGraph.h"

TpFrmCentralDeImpressao* pFrmCentralDeImpressao = nullptr;

TpFrmCentralDeImpressao::TpFrmCentralDeImpressao(TpDataModuleTolvex& dm, QWidget* pai) : QDialog(pai), dm_(dm) {
  setObjectName("pFrmCentralDeImpressao");
  setWindowTitle("Imprimindo");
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

  // Drawing engines of the printed graphs, never on screen.
  const auto grafico = [this](const char* nome) {
    auto* g = new TdvlGraph(this);
    g->setObjectName(nome);
    g->setVisible(false);
    return g;
  };
  pSLGgraphFC = grafico("pSLGgraphFC");
  pSLGgraphST = grafico("pSLGgraphST");
  pSLGgraphPA = grafico("pSLGgraphPA");
  pSLGgraphDP = grafico("pSLGgraphDP");
  pSLGgraphMetabolico = grafico("pSLGgraphMetabolico");
  pGraficoMetabolicoGrande = grafico("pGraficoMetabolicoGrande");
}

TpFrmCentralDeImpressao::~TpFrmCentralDeImpressao() = default;

void TpFrmCentralDeImpressao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TpFrmCentralDeImpressao::FormShow() { CentraNaJanelaPrincipal(this); }

void TpFrmCentralDeImpressao::pBotaoCancelarClick() { Cancelado = true; }

// The Escape key is the Cancel button; the dialog itself never closes by it.
void TpFrmCentralDeImpressao::reject() { pBotaoCancelarClick(); }

bool TpFrmCentralDeImpressao::ExisteImpressora() { return !TImpressora::Instancia().Impressoras().isEmpty(); }

void TpFrmCentralDeImpressao::LimpaSelecao() { SecoesDaImpressao = {}; }

bool TpFrmCentralDeImpressao::AtualizaProgresso(int porcento) {
  pProgressBar->setValue(porcento);
  return Cancelado;
}

void TpFrmCentralDeImpressao::CarregaRegistrosMarcados() {
  TClientDataSet registros("pClientDataSetMarcados");
  registros.CloneCursor(dm_.pTableRegistros);
  NumeroSelecao = registros.RecordCount();
  SelecaoRegistros.Recria(NumeroSelecao);
  int k = 1;
  for (registros.First(); !registros.Eof(); registros.Next(), ++k)
    SelecaoRegistros.Define(k, registros.FieldByName("IMPRIME").AsInteger() != 0 ? 1 : 0);
}

void TpFrmCentralDeImpressao::MostraInclinacaoVExVCO2(bool visivel) { InclinacaoVExVCO2Visivel = visivel; }

bool TpFrmCentralDeImpressao::Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) {
  Q_UNUSED(titulo);
  Q_UNUSED(restauraRetrato);
  Cancelado = false;
  MostraProgresso = mostraProgresso;
  if (MostraProgresso) {
    pLabelRelatorio->setText("Preparando a Impressão");
    show();
    repaint();
  }
  AtualizaProgresso(0);
  if (MostraProgresso) hide();
  return true;
}
