/*
 * Helpers for the review windows: they add text buttons to a toolbar, show or hide those buttons,
 * and gather the scales for drawing traces.
 */
#include "ControlesRevisao.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"

// The toolbar is the button's parent, which gives it ownership and lets MostraNaBarra find the bar
// again from the button alone.
QToolButton* BotaoDeBarra(QToolBar* barra, const QString& nome, const QString& texto) {
  auto* b = new QToolButton(barra);
  b->setObjectName(nome);
  b->setText(texto);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  barra->addWidget(b);
  return b;
}

// A button whose parent is not a toolbar is left as it is.
void MostraNaBarra(QToolButton* botao, bool visivel) {
  auto* barra = qobject_cast<QToolBar*>(botao->parentWidget());
  if (!barra) return;
  for (QAction* a : barra->actions())
    if (barra->widgetForAction(a) == botao) a->setVisible(visivel);
}

TEscalasTracado EscalasDaTela() {
  // The sampling rate is filled in with or without the settings dialog; the other three scales
  // depend on it.
  TEscalasTracado e;
  e.TaxaDeAmostragem = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  if (pFrmDialogoConfigGerais) {
    e.PxPorCm_Largura = pFrmDialogoConfigGerais->PegaPxPorCm_Largura();
    e.TaxaAmplitudeVideo_Amostra = pFrmDialogoConfigGerais->PegaTaxaAmplitudeVideo_Amostra();
    e.ValorMaximoAmostra = pFrmDialogoConfigGerais->ValorMaximoAmostra;
  }
  return e;
}
