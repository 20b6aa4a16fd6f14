/*
 * Places the review windows over the main window and keeps them maximized. PosicionaJanelaRevisao
 * measures the main window's frame and screen, and GeometriaJanelaRevisao turns those numbers into
 * a client rectangle without touching any window.
 */
#include "GeometriaRevisao.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "CentraJanela.h"

QRect GeometriaJanelaRevisao(const QRect& molduraPrincipal, const QMargins& moldura, const QSize& areaTela,
                             const QSize& limite) {
  // An area of 1920 by 1040 with margins of 8, 31, 8 and 8 leaves 1904 by 1001. Margins larger
  // than the area give zero, not a negative size.
  int largura = std::max(0, areaTela.width() - moldura.left() - moldura.right());
  int altura = std::max(0, areaTela.height() - moldura.top() - moldura.bottom());
  // The default QSize is invalid and means no limit. Width and height are capped separately.
  if (limite.isValid()) {
    largura = std::min(largura, limite.width());
    altura = std::min(altura, limite.height());
  }
  return {molduraPrincipal.left() + moldura.left(), molduraPrincipal.top() + moldura.top(), largura, altura};
}

void PosicionaJanelaRevisao(QWidget* janela, const QSize& limite) {
  const QWidget* principal = JanelaPrincipalVisivel();
  if (!principal || !principal->screen()) return;
  const QRect moldura = principal->frameGeometry(), cliente = principal->geometry();
  // QRect's right and bottom are inclusive on both rectangles, so the differences are the exact
  // frame widths.
  const QMargins margens(cliente.left() - moldura.left(), cliente.top() - moldura.top(),
                         moldura.right() - cliente.right(), moldura.bottom() - cliente.bottom());
  janela->setGeometry(
      GeometriaJanelaRevisao(moldura, margens, principal->screen()->availableGeometry().size(), limite));
}

// The state is set from the event queue, after the current change has been handled. The change
// this causes arrives with the maximized flag set and stops at the test. With the window as
// context, the call is dropped if the window is destroyed first.
void MantemMaximizada(QWidget* janela, const QEvent* e) {
  if (e->type() != QEvent::WindowStateChange || janela->windowState() & Qt::WindowMaximized) return;
  QMetaObject::invokeMethod(janela, [janela] { janela->setWindowState(Qt::WindowMaximized); }, Qt::QueuedConnection);
}
