#pragma once

#include <QByteArray>

class QTextDocument;

// Bounds of the RTF reader: input past any of them is refused.
namespace RtfLimites {
constexpr qsizetype TamanhoMaximo = 32 * 1024 * 1024;  // bytes
constexpr int ProfundidadeMaxima = 256;                // nested groups
constexpr int EntradasMaximas = 4096;                  // font and colour table entries
}  // namespace RtfLimites

// Reads RTF (what the Windows rich edit and other word processors write, and
// what EscreveRTF writes) into destino, replacing its content; the undo history
// is cleared. Table cells become text apart by tabs and each row a paragraph;
// list numbers stay as the paragraph's text and bulleted paragraphs become a
// list; hidden text is dropped; page and section breaks end a paragraph.
// Pictures, objects and drawn shapes are not read: figurasDescartadas, when
// given, tells whether the text held any. Returns false and leaves destino
// untouched when the bytes hold no "{\rtf" group, the group is truncated or a
// bound is passed.
bool LeRTF(const QByteArray& rtf, QTextDocument* destino, bool* figurasDescartadas = nullptr);
