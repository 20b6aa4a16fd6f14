#include "RichEditDVL.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstring>

#include "Dialogs.h"
#include "Funcoesrtf.h"
#include "RtfEscritor.h"
#include "RtfLeitor.h"

namespace {

bool RichEditTemFiguras(const QTextDocument& documento) {
  for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) return true;
  return false;
}

}  // namespace

TRichEditDVL::TRichEditDVL(QWidget* pai) : QTextEdit(pai) {}

bool TRichEditDVL::canInsertFromMimeData(const QMimeData* fonte) const {
  return QTextEdit::canInsertFromMimeData(fonte) || fonte->hasFormat("text/rtf") ||
         fonte->hasFormat("application/rtf") || fonte->hasImage();
}

void TRichEditDVL::insertFromMimeData(const QMimeData* fonte) {
  if (isReadOnly() || !fonte) return;
  QTextDocument colado;
  colado.setDefaultFont(document()->defaultFont());
  bool figuras = false;
  const QString rtf =
      fonte->hasFormat("text/rtf") ? QStringLiteral("text/rtf") : QStringLiteral("application/rtf");
  bool lido = fonte->hasFormat(rtf) && LeRTF(fonte->data(rtf), &colado, &figuras);
  if (!lido && fonte->hasHtml()) {
    colado.setHtml(fonte->html());
    figuras = RichEditTemFiguras(colado);
    lido = true;
  }
  if (!lido && fonte->hasText()) {
    QTextEdit::insertFromMimeData(fonte);
    return;
  }
  if (!lido) figuras = fonte->hasImage();
  QTextDocumentFragment fragmento;
  if (!colado.isEmpty() && LeFragmentoRTF(EscreveRTF(&colado), document(), fragmento)) {
    QTextCursor cursor = textCursor();
    cursor.insertFragment(fragmento);
    setTextCursor(cursor);
    ensureCursorVisible();
  }
  if (figuras)
    MostraMensagem("O texto colado contém figuras, que não serão mantidas: só o texto é guardado.",
                   "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
}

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
