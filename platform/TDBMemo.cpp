#include "TDBMemo.h"

#include "EDatabaseError.h"

TDBMemo::TDBMemo(QWidget* pai) : QPlainTextEdit(pai), vinculo_(new TVinculoCampo(this)) {
  connect(vinculo_, &TVinculoCampo::Recarrega, this, [this] {
    modificado_ = false;
    Carrega();
  });
  connect(vinculo_, &TVinculoCampo::EstadoAlterado, this, [this] {
    if (!vinculo_->Editando()) modificado_ = false;
    if (!modificado_) Carrega();
  });
  connect(vinculo_, &TVinculoCampo::Grava, this, [this] {
    if (!GravaTexto()) Abort();
  });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!carregando_) {
      const int limite = Limite();
      if (limite > 0 && toPlainText().size() > limite) {
        carregando_ = true;
        const int posicao = std::min(textCursor().position(), limite);
        setPlainText(toPlainText().left(limite));
        QTextCursor cursor = textCursor();
        cursor.setPosition(posicao);
        setTextCursor(cursor);
        carregando_ = false;
      }
      modificado_ = true;
      if (!vinculo_->Edita()) {
        modificado_ = false;
        Carrega();
      }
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
  if (toPlainText() == texto) return;
  carregando_ = true;
  setPlainText(texto);
  carregando_ = false;
}

bool TDBMemo::GravaTexto() {
  TField* campo = Campo();
  if (!campo || !modificado_ || !vinculo_->Editando()) return true;
  try {
    campo->SetAsString(toPlainText());
  } catch (const std::exception& erro) {
    TDataSource::MostraErro(this, erro);
    setFocus();
    return false;
  }
  modificado_ = false;
  return true;
}

void TDBMemo::focusOutEvent(QFocusEvent* evento) {
  GravaTexto();
  QPlainTextEdit::focusOutEvent(evento);
}
