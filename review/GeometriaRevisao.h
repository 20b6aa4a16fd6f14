#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QEvent;
class QWidget;

// Client rectangle of a review window: its frame where the main window's frame
// is (the main window's position less its frame), the frame as large as the
// screen's available area (the maximized size), the client at most limite
// when limite is valid.
QRect GeometriaJanelaRevisao(const QRect& molduraPrincipal, const QMargins& moldura, const QSize& areaTela,
                             const QSize& limite = {});

// Places a review window by that rule over the shown main window; without one
// it stays where it is.
void PosicionaJanelaRevisao(QWidget* janela, const QSize& limite = {});

// From a window's changeEvent: a state change that leaves the maximized state
// is undone.
void MantemMaximizada(QWidget* janela, const QEvent* e);
