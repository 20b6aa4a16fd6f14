/*
 * Builds a frameless notice of fixed size, one centred label inside a raised frame, and centres it
 * on the main window at each show. The constructor does not set pFrmAguardeWorklist; the
 * destructor does clear it.
 */
#include "frmAguardeWorklist.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "CentraJanela.h"

TpFrmAguardeWorklist* pFrmAguardeWorklist = nullptr;

TpFrmAguardeWorklist::TpFrmAguardeWorklist(QWidget* dono) : QDialog(dono, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle("Aguarde...");
  setObjectName("pFrmAguardeWorklist");
  auto* moldura = new QFrame(this);
  moldura->setFrameStyle(QFrame::Box | QFrame::Raised);
  moldura->setLineWidth(3);
  auto* fora = new QVBoxLayout(this);
  fora->setContentsMargins(0, 0, 0, 0);
  fora->addWidget(moldura);
  pLabelCarregando = new QLabel("Carregando Worklist...", moldura);
  QFont fonte("Arial");
  fonte.setPixelSize(21);
  pLabelCarregando->setFont(fonte);
  pLabelCarregando->setAlignment(Qt::AlignCenter);
  auto* dentro = new QVBoxLayout(moldura);
  dentro->addWidget(pLabelCarregando);
  setFixedSize(266 + 6, 106 + 6);
}

TpFrmAguardeWorklist::~TpFrmAguardeWorklist() {
  // Cleared just when it points to this window, so destroying one notice does not lose the pointer
  // to another.
  if (pFrmAguardeWorklist == this) pFrmAguardeWorklist = nullptr;
}

void TpFrmAguardeWorklist::showEvent(QShowEvent* evento) {
  CentraNaJanelaPrincipal(this);
  QDialog::showEvent(evento);
}
