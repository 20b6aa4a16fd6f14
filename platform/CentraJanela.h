#pragma once

class QWidget;

// The program's main window while it is shown, else null.
QWidget* JanelaPrincipalVisivel();

// Places a dialog at the centre of the program's main window (integer halves), moved in as far as
// it needs to lie inside that window's screen; without a visible main window it stays where it is.
void CentraNaJanelaPrincipal(QWidget* janela);
