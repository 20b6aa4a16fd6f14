#pragma once

class QWidget;

// Places a dialog at the centre of the program's main window (integer halves);
// without a visible main window it stays where it is.
void CentraNaJanelaPrincipal(QWidget* janela);
