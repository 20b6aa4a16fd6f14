#include "RichEditDVL.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstring>

#include "Funcoesrtf.h"

TRichEditDVL::TRichEditDVL(QWidget* pai) : QTextEdit(pai) {}

int TRichEditDVL::StreamOutCallback(const char* bloco, qsizetype bytes, qsizetype& tomados) {
  buffer_.append(bloco, bytes);
  tomados = bytes;
  return 0;
}

int TRichEditDVL::PegaRTF(char* destino, bool selecao) {
  buffer_ = QByteArray("");
  const QByteArray rtf = TextoRTF(this, selecao);
  qsizetype tomados = 0;
  StreamOutCallback(rtf.constData(), rtf.size(), tomados);
  if (destino) std::memcpy(destino, buffer_.constData(), static_cast<size_t>(buffer_.size()) + 1);
  return static_cast<int>(buffer_.size()) + 1;
}

int TRichEditDVL::InsereRTF(const char* rtf, int posicao) {
  if (isReadOnly() || !rtf || !std::strstr(rtf, "{\\rtf")) return -1;
  QTextDocumentFragment fragmento;
  if (!LeFragmentoRTF(QByteArray(rtf), document(), fragmento)) return -1;
  const int rolagem = verticalScrollBar()->value();
  QTextCursor cursor = textCursor();
  posicao = std::clamp(posicao, 0, document()->characterCount() - 1);
  cursor.removeSelectedText();
  posicao = std::min(posicao, document()->characterCount() - 1);
  cursor.setPosition(posicao);
  const int comprimento = document()->characterCount();
  cursor.insertFragment(fragmento);
  cursor.setPosition(posicao + document()->characterCount() - comprimento);
  setTextCursor(cursor);
  verticalScrollBar()->setValue(rolagem);
  ensureCursorVisible();
  return static_cast<int>(std::strlen(rtf));
}
