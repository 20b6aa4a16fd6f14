#include "CentraJanela.h"

#include <QApplication>
#include <QMainWindow>

void CentraNaJanelaPrincipal(QWidget* janela) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!qobject_cast<QMainWindow*>(w) || !w->isVisible()) continue;
    const QRect principal = w->geometry();
    janela->move(principal.left() + principal.width() / 2 - janela->width() / 2,
                 principal.top() + principal.height() / 2 - janela->height() / 2);
    return;
  }
}
