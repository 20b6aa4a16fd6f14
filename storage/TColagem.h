#pragma once

#include <QObject>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;

// Every way text from outside reaches a line edit (the paste keys, the context menu's paste, a middle
// click with the selection, a drop) hands that text to Julga instead of the edit, so that an entry
// judges it as it judges typed text. Owned by the edit.
class TColagem : public QObject {
 public:
  TColagem(QLineEdit* edit, std::function<void(const QString& colado)> julga);

  // The edit's text with `colado` in place of its selection (or at its caret), and the caret after it.
  static QString TextoComColado(const QLineEdit& edit, const QString& colado, int* cursor = nullptr);
  // The paste item of an edit's standard context menu (the one showing the paste keys).
  static QAction* AcaoColar(const QMenu& menu);

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Julga(const QString& colado);
  QLineEdit* edit_;
  std::function<void(const QString&)> julga_;
};
