#pragma once

#include <QByteArray>

class QBuffer;
class QTextDocument;
class QTextDocumentFragment;
class QTextEdit;

// RTF between a rich text control and a memory stream.

// Writes the whole text (selecao false) or the selection as RTF into the
// stream from its start; leaves the stream at position 0 and returns its size.
int PegaRTF(QTextEdit* edit, QBuffer& stream, bool selecao);

// Replaces the selection (or inserts at the caret) with the RTF in the stream,
// formatting included, and scrolls the caret into view. Returns the stream's
// size, or -1 without changing anything when the control is read-only or the
// bytes hold no "{\rtf" or cannot be read.
int InsereRTF(QTextEdit* edit, QBuffer& stream);

// The control's whole text or its selection as RTF.
QByteArray TextoRTF(const QTextEdit* edit, bool selecao);

// Reads rtf as a fragment for documento (its default font for unformatted
// text); false when rtf cannot be read.
bool LeFragmentoRTF(const QByteArray& rtf, const QTextDocument* documento, QTextDocumentFragment& fragmento);
