/*
 * A dialog that edits a graph's colours and line width on a sample graph. Showing it copies the
 * target's properties to the sample, the controls change the sample alone, and OK copies them
 * back. GraficoAlvo must be set before the dialog is shown, or nothing is loaded and OK changes
 * nothing.
 */
#include "frmConfigGraficos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "dvlGraph.h"

// Used in both directions, target to sample and back, so a property added to the dialog has to be
// added here to be both loaded and applied.
void CopiaPropriedadesGrafico(const TdvlGraph& de, TdvlGraph& para) {
  para.SetPlotBackGroundColor(de.PlotAreaColor());
  para.SetMajorGridColor(de.MajorGridColor());
  para.SetMinorGridColor(de.MinorGridColor());
  para.SetPlotColor(de.PenColor());
  para.SetPenWidth(de.PenWidth());
}

TpFrmConfigGraficos::TpFrmConfigGraficos() : QDialog(nullptr) {
  setObjectName("pFrmConfigGraficos");
  auto* raiz = new QVBoxLayout(this);
  // Not resizable, and as large as its contents: the sample graph whole.
  raiz->setSizeConstraint(QLayout::SetFixedSize);
  // Widgets made without a parent get one when their layout is attached to the dialog, which then
  // deletes them.
  auto* grupo = new QGroupBox("Propriedades");
  auto* grade = new QGridLayout(grupo);
  pGraficoEx = new TdvlGraph;
  pGraficoEx->LimpaTitulos();
  pGraficoEx->Repinta();  // lays itself out: its size, taken from its axes, known before the dialog is laid out
  grade->addWidget(pGraficoEx, 0, 0, 6, 1);
  grade->addWidget(new QLabel("Espessura do traço"), 0, 1);
  pComboBoxEspessura = new QComboBox;
  pComboBoxEspessura->addItems({"1", "2", "3", "4", "5"});
  grade->addWidget(pComboBoxEspessura, 0, 2);
  pBotaoCorDoFundo = new QPushButton("Cor do &fundo");
  pBotaoGridMaior = new QPushButton("&Grid maior");
  pBotaoGridMenor = new QPushButton("Grid &menor");
  pBotaoTracado = new QPushButton("&Traçado");
  // The position in this array is the property number: 0 background, 1 major grid, 2 minor grid, 3
  // trace. PintaAmostras and EscolheCorPropriedade rely on the same order.
  const std::array<QPushButton*, 4> botoes{pBotaoCorDoFundo, pBotaoGridMaior, pBotaoGridMenor, pBotaoTracado};
  for (int i = 0; i < 4; ++i) {
    pAmostrasCor[i] = new QLabel;
    pAmostrasCor[i]->setFixedSize(24, 24);
    // Without this the label would not paint the palette's Window colour, which is how the sample
    // shows.
    pAmostrasCor[i]->setAutoFillBackground(true);
    grade->addWidget(botoes[i], i + 1, 1);
    grade->addWidget(pAmostrasCor[i], i + 1, 2);
    connect(botoes[i], &QPushButton::clicked, this, [this, i] { EscolheCorPropriedade(i); });
  }
  raiz->addWidget(grupo);
  auto* fundo = new QHBoxLayout;
  pBotaoOk = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  fundo->addStretch();
  fundo->addWidget(pBotaoOk);
  fundo->addWidget(pBotaoCancelar);
  raiz->addLayout(fundo);
  // The activated signal comes only from the user's choice, so FormShow can set the index without
  // running this. Index 0 is width 1.
  connect(pComboBoxEspessura, &QComboBox::activated, this, [this](int indice) {
    pGraficoEx->SetPenWidth(indice + 1);
    DesenhaExemplo();
  });
  connect(pBotaoOk, &QPushButton::clicked, this, [this] {
    if (GraficoAlvo) CopiaPropriedadesGrafico(*pGraficoEx, *GraficoAlvo);
    done(1);
  });
  // Cancel ends with 2 and leaves the target alone; Escape ends with QDialog's own 0.
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  CentraNaJanelaPrincipal(this);
}

// Spontaneous show events come from the window system, for instance on restoring a minimized
// window. Loading again then would discard the edits made so far.
void TpFrmConfigGraficos::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (!evento->spontaneous()) FormShow();
}

void TpFrmConfigGraficos::FormShow() {
  if (!GraficoAlvo) return;
  CopiaPropriedadesGrafico(*GraficoAlvo, *pGraficoEx);
  // Width 3 selects index 2. A width outside 1 to 5 matches no entry and leaves the box without a
  // selection.
  pComboBoxEspessura->setCurrentIndex(pGraficoEx->PenWidth() - 1);
  DesenhaExemplo();
  PintaAmostras();
  setWindowTitle(QStringLiteral("Configurando Gráfico ") + GraficoAlvo->Title());
}

// Reads the colours back from the sample graph, so the swatches follow it both after loading and
// after each choice.
void TpFrmConfigGraficos::PintaAmostras() {
  const TColor cores[4] = {pGraficoEx->PlotAreaColor(), pGraficoEx->MajorGridColor(), pGraficoEx->MinorGridColor(),
                           pGraficoEx->PenColor()};
  for (int i = 0; i < 4; ++i) {
    QPalette paleta = pAmostrasCor[i]->palette();
    paleta.setColor(QPalette::Window, ParaQColor(cores[i]));
    pAmostrasCor[i]->setPalette(paleta);
  }
}

// The colour chooser starts from the current colour and changes the local copy; if it returns
// false, the sample graph keeps what it had.
void TpFrmConfigGraficos::EscolheCorPropriedade(int propriedade) {
  const TColor atuais[4] = {pGraficoEx->PlotAreaColor(), pGraficoEx->MajorGridColor(), pGraficoEx->MinorGridColor(),
                            pGraficoEx->PenColor()};
  TColor cor = atuais[propriedade];
  if (!EscolheCor(cor, this)) return;
  switch (propriedade) {
    case 0:
      pGraficoEx->SetPlotBackGroundColor(cor);
      break;
    case 1:
      pGraficoEx->SetMajorGridColor(cor);
      break;
    case 2:
      pGraficoEx->SetMinorGridColor(cor);
      break;
    // Property 3, the trace.
    default:
      pGraficoEx->SetPlotColor(cor);
      break;
  }
  PintaAmostras();
  DesenhaExemplo();
}

// The pen colour is read before Refresh and set again after it, so the line is drawn in that
// colour even if Refresh resets the pen. The line is a peak from (1, 1) up to (2, 2) and down to
// (3, 1).
void TpFrmConfigGraficos::DesenhaExemplo() {
  const TColor cor = pGraficoEx->PenColor();
  pGraficoEx->Refresh();
  pGraficoEx->SetPlotColor(cor);
  pGraficoEx->MoveScaledTo(1, 1);
  pGraficoEx->LineScaledTo(2, 2);
  pGraficoEx->LineScaledTo(3, 1);
}
