#pragma once

class QWidget;

// The program's main window while it is shown, else null.
QWidget* JanelaPrincipalVisivel();

// Places a dialog at the centre of the program's main window (integer halves);
// without a visible main window it stays where it is.
void CentraNaJanelaPrincipal(QWidget* janela);
