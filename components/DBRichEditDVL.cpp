#include "DBRichEditDVL.h"

#include <QScopedValueRollback>

#include "RtfComum.h"
#include "RtfEscritor.h"
#include "RtfLeitor.h"

const char* const TDBRichEditDVL::TextoIlegivel = "O texto gravado não pôde ser lido.";

namespace {

QString TextoCp1252DoCampo(const QByteArray& bytes) {
  QString texto;
  texto.reserve(bytes.size());
  for (const char c : bytes) texto += QChar(RtfCp1252ParaUnicode(static_cast<unsigned char>(c)));
  return texto;
}

}  // namespace

TDBRichEditDVL::TDBRichEditDVL(QWidget* pai) : TRichEditDVL(pai), vinculo_(new TVinculoCampo(this)) {
  vinculo_->Controla(
      [this] {
        // The field's change notice of our own write: the text on screen already is the field's.
        if (!gravando_) Carrega();
      },
      [this] {
        const QScopedValueRollback<bool> gravando(gravando_, true);
        Campo()->SetAsBytes(EscreveRTF(document()));
      });
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (!ilegivel_) vinculo_->Alterou();
  });
}

void TDBRichEditDVL::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBRichEditDVL::DefineSomenteLeitura(bool valor) {
  somenteLeitura_ = valor;
  AjustaLeitura();
}

void TDBRichEditDVL::AjustaLeitura() {
  const TField* campo = Campo();
  setReadOnly(somenteLeitura_ || ilegivel_ || (campo && campo->DataSet()->ReadOnly));
}

void TDBRichEditDVL::Carrega() {
  const TField* campo = Campo();
  const QByteArray bytes = campo ? campo->AsBytes() : QByteArray();
  ilegivel_ = false;
  figuras_ = false;
  if (bytes.isEmpty()) {
    clear();
  } else if (!bytes.contains("{\\rtf")) {
    setPlainText(TextoCp1252DoCampo(bytes));
  } else if (!LeRTF(bytes, document(), &figuras_)) {
    ilegivel_ = true;
    setPlainText(QString::fromUtf8(TextoIlegivel));
  }
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  AjustaLeitura();
}

bool TDBRichEditDVL::GravaTexto() { return ilegivel_ || vinculo_->GravaPendente(); }

void TDBRichEditDVL::focusOutEvent(QFocusEvent* evento) {
  GravaTexto();
  TRichEditDVL::focusOutEvent(evento);
}
