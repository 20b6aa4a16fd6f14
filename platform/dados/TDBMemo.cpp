/*
 * Ties a multi-line editor to a dataset field through a TVinculoCampo, which decides when the text
 * is loaded and when it is written. Each change is first cut to Limite() and then reported with
 * Alterou, so the binding sees the text that will be stored.
 */
#include "TDBMemo.h"

#include "EDatabaseError.h"

TDBMemo::TDBMemo(QWidget* pai) : QPlainTextEdit(pai), vinculo_(new TVinculoCampo(this)) {
  vinculo_->Controla([this] { Carrega(); }, [this] { Campo()->SetAsString(toPlainText()); });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!vinculo_->Carregando()) {
      const int limite = Limite();
      if (limite > 0 && toPlainText().size() > limite) {
        // Blocked so that setPlainText does not re-enter this handler. It also resets the cursor,
        // hence the saved position: with a limit of 10, a cursor at 14 comes back at 10.
        const QSignalBlocker bloqueio(this);
        const int posicao = std::min(textCursor().position(), limite);
        setPlainText(toPlainText().left(limite));
        QTextCursor cursor = textCursor();
        cursor.setPosition(posicao);
        setTextCursor(cursor);
      }
      vinculo_->Alterou();
    }
    emit Alterado();
  });
}

void TDBMemo::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

int TDBMemo::Limite() const {
  if (MaxLength > 0) return MaxLength;
  TField* campo = Campo();
  return campo && campo->DataType == TFieldType::ftString ? campo->Size : 0;
}

void TDBMemo::Carrega() {
  TField* campo = Campo();
  const QString texto = campo ? campo->AsString() : QString();
  if (campo && campo->DataSet()->ReadOnly) setReadOnly(true);
  // Equal text is left alone, so a reload keeps the cursor and the undo history.
  if (toPlainText() != texto) setPlainText(texto);
}

bool TDBMemo::GravaTexto() { return vinculo_->GravaPendente(); }

void TDBMemo::focusOutEvent(QFocusEvent* evento) {
  GravaTexto();
  QPlainTextEdit::focusOutEvent(evento);
}
