#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QLineEdit;

// Whether focus lost for this reason leaves the edit for another control of its window: a
// message box, a menu or another window taking the focus does not.
bool SaidaDaEntrada(Qt::FocusReason motivo);

// Keys that no entry's key rule takes as typed characters: the window's (Tab, Shift+Tab, Esc) and the
// edit's own Delete and select all.
bool TeclaDaJanelaOuDaEdicao(const QKeyEvent& tecla);

// Key handling of a number edit: a typed '.' or ',' becomes the system's decimal
// separator, '-' is dropped unless negatives are allowed (the keys of
// TeclaDaJanelaOuDaEdicao pass untouched); Enter and leaving the
// edit call their handlers, run so that no exception leaves them (a text that
// is not a number is reported with the edit's last accepted text put back).
// Pasted text is judged once, whole (TColagem::Cola): its characters through the key rule, or,
// when it is no number, "<text> não é um valor válido!" and the edit unchanged. Owned by the edit.
class TEntradaNumerica : public QObject {
 public:
  explicit TEntradaNumerica(QLineEdit* edit, bool aceitaNegativo = false);

  std::function<void()> AoConfirmar;  // Enter
  std::function<void()> AoSair;       // focus leaves the edit for another control of its shown window
                                      // (not its cancel button)
  // Extra key rule: false drops the key (after the separator mapping).
  std::function<bool(QChar)> AceitaTecla;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Executa(const std::function<void()>& manipulador);
  // The key rule of one typed character: false drops it; c becomes what the edit takes.
  bool Aceita(QChar& c) const;
  QLineEdit* edit_;
  bool aceitaNegativo_;
};
