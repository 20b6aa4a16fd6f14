#include "TEntradaNumerica.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "DataModuleTolvex.h"
#include "Numbers.h"

TEntradaNumerica::TEntradaNumerica(QLineEdit* edit, bool aceitaNegativo)
    : QObject(edit), edit_(edit), aceitaNegativo_(aceitaNegativo) {
  edit->installEventFilter(this);
}

void TEntradaNumerica::Executa(const std::function<void()>& manipulador) {
  if (!manipulador) return;
  if (pDataModuleTolvex)
    pDataModuleTolvex->Protege(edit_, manipulador);
  else
    manipulador();
}

bool TEntradaNumerica::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != edit_) return false;
  if (evento->type() == QEvent::FocusOut) {
    // Focus taken away by the window being hidden or destroyed is not leaving the edit: the form's
    // handler could run on a form already half destroyed.
    if (!edit_->window()->isHidden()) Executa(AoSair);
    return false;
  }
  if (evento->type() != QEvent::KeyPress) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
    Executa(AoConfirmar ? AoConfirmar : AoSair);
    return true;
  }
  const QString texto = tecla->text();
  if (texto.size() != 1) return false;
  QChar c = texto.front();
  if (c == '-' && !aceitaNegativo_) return true;
  if (c == '.' || c == ',') c = Formato().SeparadorDecimal;
  if (AceitaTecla && !AceitaTecla(c)) return true;
  if (c == texto.front()) return false;
  edit_->insert(QString(c));
  return true;
}
