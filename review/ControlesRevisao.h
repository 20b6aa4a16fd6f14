#pragma once

#include <QString>

#include "TEscalasTracado.h"

class QToolBar;
class QToolButton;

// A text button at the end of a toolbar.
QToolButton* BotaoDeBarra(QToolBar* barra, const QString& nome, const QString& texto);

// A toolbar button's visibility goes through the toolbar's action.
void MostraNaBarra(QToolButton* botao, bool visivel);

// The screen and sampling scales the trace renderers need, from the settings
// (the renderers' defaults where there are no settings).
TEscalasTracado EscalasDaTela();
