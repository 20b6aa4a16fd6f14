/*
 * Arranges items in rows that wrap at the available width. The list itens_ gives the order and
 * owns the layout items, though not their widgets. Distribui does the row breaking both for
 * measuring and for placing, so the height promised by heightForWidth matches what setGeometry
 * then lays out.
 */
#include "LayoutFluxo.h"

#include <QWidget>
#include <QWidgetItem>

TLayoutFluxo::TLayoutFluxo(QWidget* pai) : QLayout(pai) {}

TLayoutFluxo::~TLayoutFluxo() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TLayoutFluxo::InsereWidget(int indice, QWidget* w) {
  if (const int atual = indexOf(w); atual >= 0) {
    // Deletes only the old layout item; the widget lives on and gets a new item below.
    delete itens_.takeAt(atual);
    // Taking the widget out shifts later places down by one: in A B C, moving A to place 2 gives B
    // A C.
    if (atual < indice) --indice;
  } else {
    addChildWidget(w);
  }
  itens_.insert(qBound(0, indice, static_cast<int>(itens_.size())), new QWidgetItem(w));
  invalidate();
}

void TLayoutFluxo::addItem(QLayoutItem* item) { itens_.append(item); }

// Yields null past the end, which is how Qt's loops over a layout know to stop.
QLayoutItem* TLayoutFluxo::itemAt(int indice) const { return itens_.value(indice); }

QLayoutItem* TLayoutFluxo::takeAt(int indice) {
  // The caller becomes the owner of the item taken out.
  return indice >= 0 && indice < itens_.size() ? itens_.takeAt(indice) : nullptr;
}

int TLayoutFluxo::count() const { return static_cast<int>(itens_.size()); }

Qt::Orientations TLayoutFluxo::expandingDirections() const { return {}; }

bool TLayoutFluxo::hasHeightForWidth() const { return true; }

// A trial run that moves nothing; the zero height is harmless because only the width decides the
// rows.
int TLayoutFluxo::heightForWidth(int largura) const { return Distribui(QRect(0, 0, largura, 0), false); }

QSize TLayoutFluxo::minimumSize() const {
  QSize s;
  // The largest single item sets the minimum, so the window can shrink until rows hold one item.
  for (const QLayoutItem* item : itens_) s = s.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TLayoutFluxo::sizeHint() const {
  // One row when there is room for it.
  int largura = 0, altura = 0;
  for (const QLayoutItem* item : itens_) {
    if (item->isEmpty()) continue;
    largura += item->sizeHint().width() + spacing();
    altura = qMax(altura, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {largura + m.left() + m.right(), altura + m.top() + m.bottom()};
}

void TLayoutFluxo::setGeometry(const QRect& area) {
  QLayout::setGeometry(area);
  Distribui(area, true);
}

// Places the items row by row (each row as tall as its tallest item, items centred in it);
// returns the height used.
int TLayoutFluxo::Distribui(const QRect& area, bool aplica) const {
  const QRect dentro = area.marginsRemoved(contentsMargins());
  // Qt may report a negative spacing when none is defined.
  const int espaco = qMax(0, spacing());
  QList<QList<QLayoutItem*>> linhas(1);
  int x = dentro.x();
  for (QLayoutItem* item : itens_) {
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // QRect::right() is one less than the true edge, hence the + 1. The first test keeps an item
    // wider than the row from leaving an empty row before it. In width 100 with spacing 5, items
    // of 60 and 40 need 105 and wrap.
    if (x > dentro.x() && x + w > dentro.right() + 1) {
      linhas.append(QList<QLayoutItem*>());
      x = dentro.x();
    }
    linhas.last().append(item);
    x += w + espaco;
  }
  int y = dentro.y();
  for (const auto& linha : linhas) {
    int altura = 0;
    for (const QLayoutItem* item : linha) altura = qMax(altura, item->sizeHint().height());
    if (aplica) {
      int xi = dentro.x();
      for (QLayoutItem* item : linha) {
        const QSize s = item->sizeHint();
        const int w = qMin(s.width(), dentro.width());
        item->setGeometry(QRect(xi, y + (altura - s.height()) / 2, w, s.height()));
        xi += w + espaco;
      }
    }
    y += altura + espaco;
  }
  const QMargins m = contentsMargins();
  // Takes off the gap added after the last row: rows of 30 and 20 with spacing 5 give 55 plus
  // margins. With no items only the margins remain.
  return y - espaco - dentro.y() + m.top() + m.bottom();
}
