#include "CentraJanela.h"

#include <QApplication>
#include <QMainWindow>

QWidget* JanelaPrincipalVisivel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

void CentraNaJanelaPrincipal(QWidget* janela) {
  const QWidget* w = JanelaPrincipalVisivel();
  if (!w) return;
  const QRect principal = w->geometry();
  janela->move(principal.left() + principal.width() / 2 - janela->width() / 2,
               principal.top() + principal.height() / 2 - janela->height() / 2);
}
