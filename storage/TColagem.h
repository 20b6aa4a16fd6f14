#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;

// Text put into a number edit at once, judged once as the whole text it leaves in the edit.
struct TTextoColado {
  QString Texto;        // the edit's text with the text put in place of its selection (or at its caret)
  int Cursor = 0;       // the caret after it
  bool Numero = false;  // false: a line break, tab or control character inside, or beyond the edit's limit
};

// Every way text from outside reaches a number edit (the paste keys, the context menu's paste, a middle
// click with the selection, a drop) hands that text, judged by Cola, to the entry instead of the edit,
// so that an entry judges it as it judges typed text. Owned by the edit.
class TColagem : public QObject {
 public:
  // Tecla: the entry's rule for one typed character (false drops it; it may change the character).
  using RegraTecla = std::function<bool(QChar&)>;
  TColagem(QLineEdit* edit, std::function<void(const TTextoColado&)> julga, RegraTecla tecla = {});

  // `colado` put into the edit: one trailing line break (a copied cell's) dropped, its printable
  // characters through `tecla`. What it leaves must fit the edit's length limit and hold no control
  // character, or it is no number.
  static TTextoColado Cola(const QLineEdit& edit, QString colado, const RegraTecla& tecla = {});
  // The paste item of an edit's standard context menu (the one showing the paste keys).
  static QAction* AcaoColar(const QMenu& menu);

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Julga(const QString& colado);
  QLineEdit* edit_;
  std::function<void(const TTextoColado&)> julga_;
  RegraTecla tecla_;
};
