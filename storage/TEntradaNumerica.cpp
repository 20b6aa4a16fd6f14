#include "TEntradaNumerica.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>

#include "DataModuleTolvex.h"
#include "Numbers.h"
#include "TColagem.h"
#include "TDBEdit.h"

bool SaidaDaEntrada(Qt::FocusReason motivo) {
  return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

TEntradaNumerica::TEntradaNumerica(QLineEdit* edit, bool aceitaNegativo)
    : QObject(edit), edit_(edit), aceitaNegativo_(aceitaNegativo) {
  edit->installEventFilter(this);
  BotoesTomamOFoco();
  // Installed last, so the paste keys reach it first.
  new TColagem(
      edit,
      [this](const TTextoColado& colado) {
        if (!colado.Numero) {
          // Beyond the limit, what the edit could hold is shown.
          const bool cortado = colado.Texto.size() > edit_->maxLength();
          if (pDataModuleTolvex)
            pDataModuleTolvex->TextoInvalido(cortado ? colado.Texto.left(edit_->maxLength()) + "…"
                                                     : colado.Texto);
          return;
        }
        // Typed, not loaded: a data-aware edit takes it as the user's change.
        edit_->selectAll();
        edit_->insert(colado.Texto);
        edit_->setCursorPosition(colado.Cursor);
      },
      [this](QChar& c) { return Aceita(c); });
}

bool TEntradaNumerica::Aceita(QChar& c) const {
  if (c == '-' && !aceitaNegativo_) return false;
  if (c == '.' || c == ',') c = Formato().SeparadorDecimal;
  return !AceitaTecla || AceitaTecla(c);
}

void TEntradaNumerica::Executa(const std::function<void()>& manipulador) {
  // The focus moves a handler makes (its message box, the focus it puts back on its edit) are not
  // the user leaving another entry.
  static bool emCurso = false;
  if (!manipulador || emCurso) return;
  emCurso = true;
  const auto fim = qScopeGuard([] { emCurso = false; });
  if (pDataModuleTolvex)
    pDataModuleTolvex->Protege(edit_, manipulador);
  else
    manipulador();
}

bool TeclaDaJanelaOuDaEdicao(const QKeyEvent& tecla) {
  const int codigo = tecla.key();
  return codigo == Qt::Key_Tab || codigo == Qt::Key_Backtab || codigo == Qt::Key_Escape ||
         codigo == Qt::Key_Delete || tecla.matches(QKeySequence::SelectAll);
}

bool TEntradaNumerica::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo != edit_) return false;
  if (evento->type() == QEvent::FocusOut) {
    // Focus taken away by the window being hidden or destroyed is not leaving the edit: the form's
    // handler could run on a form already half destroyed.
    // Left for the window's cancel button, nothing is written: the click cancels.
    if (!edit_->window()->isHidden() && SaidaDaEntrada(static_cast<QFocusEvent*>(evento)->reason()) &&
        !FocoNoBotaoCancelar())
      Executa(AoSair);
    return false;
  }
  if (evento->type() != QEvent::KeyPress) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
    Executa(AoConfirmar ? AoConfirmar : AoSair);
    return true;
  }
  if (TeclaDaJanelaOuDaEdicao(*tecla)) return false;
  const QString texto = tecla->text();
  if (texto.size() != 1) return false;
  QChar c = texto.front();
  if (!Aceita(c)) return true;
  if (c == texto.front()) return false;
  edit_->insert(QString(c));
  return true;
}
