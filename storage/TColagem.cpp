#include "TColagem.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

TColagem::TColagem(QLineEdit* edit, std::function<void(const QString&)> julga)
    : QObject(edit), edit_(edit), julga_(std::move(julga)) {
  edit->installEventFilter(this);
}

QString TColagem::TextoComColado(const QLineEdit& edit, const QString& colado, int* cursor) {
  const int inicio = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
  QString texto = edit.text();
  texto.remove(inicio, static_cast<int>(edit.selectedText().size()));
  texto.insert(inicio, colado);
  if (cursor) *cursor = inicio + static_cast<int>(colado.size());
  return texto;
}

QAction* TColagem::AcaoColar(const QMenu& menu) {
  const QString teclas = "\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menu.actions())
    if (a->text().endsWith(teclas)) return a;
  return nullptr;
}

void TColagem::Julga(const QString& colado) {
  if (!colado.isEmpty() && !edit_->isReadOnly()) julga_(colado);
}

bool TColagem::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != edit_) return false;
  QClipboard* area = QGuiApplication::clipboard();
  switch (evento->type()) {
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(evento)->matches(QKeySequence::Paste)) return false;
      Julga(area->text());
      return true;
    case QEvent::ContextMenu: {
      // The edit's own menu, shown as the edit shows it, its paste judged.
      QMenu* menu = edit_->createStandardContextMenu();
      menu->setAttribute(Qt::WA_DeleteOnClose);
      if (QAction* colar = AcaoColar(*menu)) {
        disconnect(colar, &QAction::triggered, edit_, nullptr);
        connect(colar, &QAction::triggered, this, [this, area] { Julga(area->text()); });
      }
      menu->popup(static_cast<QContextMenuEvent*>(evento)->globalPos());
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(evento)->button() != Qt::MiddleButton || !area->supportsSelection())
        return false;
      Julga(area->text(QClipboard::Selection));
      return true;
    case QEvent::Drop: {
      auto* solta = static_cast<QDropEvent*>(evento);
      if (!solta->mimeData()->hasText()) return false;
      solta->acceptProposedAction();
      Julga(solta->mimeData()->text());
      return true;
    }
    default:
      return false;
  }
}
