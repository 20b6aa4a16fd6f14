#pragma once

#include <QByteArray>

class QTextDocument;

// Writes the document as plain RTF 1 that the Windows rich edit reads: cp1252
// (\'hh) and \uN? beyond it, font and colour tables in order of first use,
// character and paragraph formats, tabs, line breaks and bullets. Numbered
// paragraphs carry their number as label text (\pntext) beside the numbering;
// a table is written as LeRTF reads one: a paragraph per row, cells apart by
// tabs. The same document always gives the same bytes, and LeRTF reads them
// back to a document that writes them again unchanged.
QByteArray EscreveRTF(const QTextDocument* documento);
