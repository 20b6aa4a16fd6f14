#include "Funcoesrtf.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "RtfEscritor.h"
#include "RtfLeitor.h"

QByteArray TextoRTF(const QTextEdit* edit, bool selecao) {
  if (!selecao) return EscreveRTF(edit->document());
  QTextDocument selecionado;
  selecionado.setDefaultFont(edit->document()->defaultFont());
  QTextCursor(&selecionado).insertFragment(edit->textCursor().selection());
  return EscreveRTF(&selecionado);
}

bool LeFragmentoRTF(const QByteArray& rtf, const QTextDocument* documento, QTextDocumentFragment& fragmento) {
  QTextDocument lido;
  lido.setDefaultFont(documento->defaultFont());
  if (!LeRTF(rtf, &lido)) return false;
  fragmento = QTextDocumentFragment(&lido);
  return true;
}

int PegaRTF(QTextEdit* edit, QBuffer& stream, bool selecao) {
  if (!stream.isOpen()) stream.open(QIODevice::ReadWrite);
  stream.seek(0);
  stream.write(TextoRTF(edit, selecao));
  stream.seek(0);
  return static_cast<int>(stream.size());
}

int InsereRTF(QTextEdit* edit, QBuffer& stream) {
  if (edit->isReadOnly() || !stream.data().contains("{\\rtf")) return -1;
  QTextDocumentFragment fragmento;
  if (!LeFragmentoRTF(stream.data(), edit->document(), fragmento)) return -1;
  QTextCursor cursor = edit->textCursor();
  cursor.insertFragment(fragmento);
  if (stream.isOpen()) stream.seek(0);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  return static_cast<int>(stream.size());
}
