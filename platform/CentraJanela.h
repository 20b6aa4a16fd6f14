#pragma once

class QWidget;

// The program's main window while it is shown, else null.
QWidget* JanelaPrincipalVisivel();

// Places a window at the centre of the program's main window (integer halves), moved in as far as it
// needs to lie, frame included, inside that window's screen; without a visible main window it stays
// where it is. A window not shown yet is placed when it is shown, once it has its size.
void CentraNaJanelaPrincipal(QWidget* janela);

// The same, and without a visible main window the window goes to the centre of its owner (of the
// screen without one), inside the screen.
void CentraNaJanela(QWidget* janela, QWidget* dono);
