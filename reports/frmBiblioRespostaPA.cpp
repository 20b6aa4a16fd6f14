/*
 * Edits the blood-pressure response phrases in a grid over the shared pTableFrases dataset. The
 * constructor builds the window and its connections, and each show narrows the dataset to this
 * group of phrases. The buttons work through OperacaoBiblioteca and PostaBiblioteca, while the
 * data source's signals keep the delete button in step with the row count. There are two ways out:
 * Ok posts and accepts, the close box only rejects.
 */
#include "frmBiblioRespostaPA.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "GradeBiblioteca.h"

QPointer<TpFrmBiblioRespostaPA> pFrmBiblioRespostaPA;

namespace {
constexpr const char* UnidadeRespostaPA = "frmBiblioRespostaPA";
// Differs from the tags 0 to 3 that frmBibliotecaDuasLinhas.cpp sets on the same dataset for its
// pages.
constexpr int TagRespostaPA = 4;
}  // namespace

TpFrmBiblioRespostaPA::TpFrmBiblioRespostaPA(QWidget* dono) : QDialog(dono) {
  setWindowTitle("Edição das Bibliotecas");
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  pDataSourceFrases = new TDataSource(&dm.pTableFrases, this);
  pDBGridFrases = new TGradeBiblioteca(pDataSourceFrases);
  pDBGridFrases->AdicionaColuna("FRASE");
  const TBotoesBiblioteca botoes = CriaBotoesBiblioteca();
  pBotaoOk = botoes.ok;
  pBotaoInserir = botoes.inserir;
  pBotaoDeletar = botoes.deletar;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CabecalhoBiblioteca("Biblioteca de Frases para Resposta da Pressão Arterial"));
  layout->addWidget(new QLabel("Frase"));
  layout->addWidget(pDBGridFrases);
  layout->addLayout(botoes.linha);
  resize(520, 360);
  CentraNaJanelaPrincipal(this);

  connect(pDBGridFrases, &TGradeBiblioteca::Confirmado, this,
          [] { PostaBiblioteca(pDataModuleTolvex->pTableFrases, UnidadeRespostaPA, __LINE__); });
  connect(pBotaoOk, &QPushButton::clicked, this, &TpFrmBiblioRespostaPA::Ok);
  connect(pBotaoInserir, &QPushButton::clicked, this, [this] {
    TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
    if (OperacaoBiblioteca(frases, UnidadeRespostaPA, __LINE__, [&frases] { frases.Append(); }))
      pDBGridFrases->setFocus();
  });
  connect(pBotaoDeletar, &QPushButton::clicked, this, [] {
    TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
    OperacaoBiblioteca(frases, UnidadeRespostaPA, __LINE__, [&frases] { frases.Delete(); });
  });
  connect(pDataSourceFrases, &TDataSource::DadosAlterados, this, &TpFrmBiblioRespostaPA::AtualizaDeletar);
  connect(pDataSourceFrases, &TDataSource::EstadoAlterado, this, &TpFrmBiblioRespostaPA::AtualizaDeletar);
  AtualizaDeletar();
}

void TpFrmBiblioRespostaPA::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  TClientDataSet& frases = pDataModuleTolvex->pTableFrases;
  OperacaoBiblioteca(frases, UnidadeRespostaPA, __LINE__, [&frases] {
    // Set again on every show, because the other phrase dialog puts its own filter and tag on this
    // dataset.
    frases.SetFilter("SUPERGRUPO = 'RespPA'");
    frases.SetFiltered(true);
    frases.Tag = TagRespostaPA;
  });
  AtualizaDeletar();
}

void TpFrmBiblioRespostaPA::AtualizaDeletar() {
  pBotaoDeletar->setEnabled(pDataModuleTolvex->pTableFrases.RecordCount() > 0);
}

void TpFrmBiblioRespostaPA::Ok() {
  PostaBiblioteca(pDataModuleTolvex->pTableFrases, UnidadeRespostaPA, __LINE__);
  accept();
}

void TpFrmBiblioRespostaPA::closeEvent(QCloseEvent* evento) {
  // QDialog::closeEvent calls reject() for a visible dialog. The flag lets reject() tell the close
  // box from Esc, and it is cleared afterwards so that a later Esc posts again.
  pelaCaixa_ = true;
  QDialog::closeEvent(evento);
  pelaCaixa_ = false;
}

void TpFrmBiblioRespostaPA::reject() {
  if (pelaCaixa_)
    QDialog::reject();
  else
    Ok();
}
