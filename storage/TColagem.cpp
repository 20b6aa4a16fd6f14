/*
 * Lets a line edit's pasted text be judged before it goes in. An event filter on the edit catches
 * a paste by key, context menu, middle button or drop and gives its text to Julga. Julga has Cola
 * work out the text and cursor the edit would end up with, then hands that to the callback.
 * Nothing here writes to the edit, so the callback must do so if it accepts the text.
 */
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
#include <algorithm>

// The edit is the parent, so this object is destroyed with it.
TColagem::TColagem(QLineEdit* edit, std::function<void(const TTextoColado&)> julga, RegraTecla tecla)
    : QObject(edit), edit_(edit), julga_(std::move(julga)), tecla_(std::move(tecla)) {
  edit->installEventFilter(this);
}

// Pasting "9" over the selected "23" of "1234" gives "194" with the cursor at 2.
TTextoColado TColagem::Cola(const QLineEdit& edit, QString colado, const RegraTecla& tecla) {
  // One final line break is dropped, as copied cells and lines often carry it; a break elsewhere
  // makes Numero false.
  if (colado.endsWith("\r\n"))
    colado.chop(2);
  else if (colado.endsWith('\n') || colado.endsWith('\r'))
    colado.chop(1);
  TTextoColado r;
  r.Numero = std::none_of(colado.begin(), colado.end(), [](QChar c) {
    const QChar::Category categoria = c.category();
    return categoria == QChar::Other_Control || categoria == QChar::Separator_Line ||
           categoria == QChar::Separator_Paragraph;
  });
  const qsizetype inicio = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
  const qsizetype selecao = edit.selectedText().size();
  // Beyond the limit the key rule is not run: a paste of any size is judged at once.
  r.Numero = r.Numero && edit.text().size() - selecao + colado.size() <= edit.maxLength();
  if (r.Numero && tecla) {
    QString aceito;
    for (QChar c : colado)
      if (tecla(c)) aceito += c;
    colado = aceito;
  }
  r.Texto = edit.text();
  r.Texto.replace(inicio, selecao, colado);
  r.Cursor = static_cast<int>(inicio + colado.size());
  return r;
}

// Finds the paste entry by its shortcut, since the menu's words change with the language.
QAction* TColagem::AcaoColar(const QMenu& menu) {
  const QString teclas = "\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menu.actions())
    if (a->text().endsWith(teclas)) return a;
  return nullptr;
}

void TColagem::Julga(const QString& colado) {
  if (!colado.isEmpty() && !edit_->isReadOnly()) julga_(Cola(*edit_, colado, tecla_));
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
        // The edit's own paste must be disconnected, or the text would also go in unjudged.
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
      // Returning true keeps the edit from pasting the selection itself.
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
