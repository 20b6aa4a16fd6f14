#include "CentraJanela.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>

QWidget* JanelaPrincipalVisivel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

void CentraNaJanelaPrincipal(QWidget* janela) {
  const QWidget* w = JanelaPrincipalVisivel();
  if (!w) return;
  const QRect principal = w->geometry();
  QPoint canto(principal.left() + principal.width() / 2 - janela->width() / 2,
               principal.top() + principal.height() / 2 - janela->height() / 2);
  // A dialog larger than the room beside the main window's centre moves in, so it stays on its screen.
  if (const QScreen* tela = w->screen()) {
    const QRect area = tela->availableGeometry();
    canto.setX(std::max(area.left(), std::min(canto.x(), area.right() + 1 - janela->width())));
    canto.setY(std::max(area.top(), std::min(canto.y(), area.bottom() + 1 - janela->height())));
  }
  janela->move(canto);
}
