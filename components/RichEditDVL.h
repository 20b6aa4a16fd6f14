#pragma once

#include <QByteArray>
#include <QTextEdit>

class QMimeData;

// Rich edit that hands its text out as RTF in a zero-terminated buffer and
// merges RTF in at a character position.
class TRichEditDVL : public QTextEdit {
 public:
  explicit TRichEditDVL(QWidget* pai = nullptr);

  // The whole text or the selection as RTF; returns its length plus one. With
  // destino not null, also copies it there, terminating zero included.
  int PegaRTF(char* destino, bool selecao);

  // Inserts rtf at posicao (clamped to the text), in place of the selection,
  // and puts the caret after it. Returns strlen(rtf), or -1 changing nothing
  // when the control is read-only or rtf holds no "{\rtf" or cannot be read.
  int InsereRTF(const char* rtf, int posicao);

 protected:
  // Pasted and dropped text takes at once the form it is saved in (through RTF):
  // numbered lists keep their numbers, tables become lines with cells apart by
  // tabs; pictures are not kept, and a message says so.
  bool canInsertFromMimeData(const QMimeData* fonte) const override;
  void insertFromMimeData(const QMimeData* fonte) override;
  // Sink of PegaRTF: appends the chunk to the collecting buffer.
  int StreamOutCallback(const char* bloco, qsizetype bytes, qsizetype& tomados);

 private:
  QByteArray buffer_;  // null until the first stream-out
};
