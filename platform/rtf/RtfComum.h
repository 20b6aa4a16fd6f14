#pragma once

#include <QChar>
#include <QString>

// Code page 1252 and the characters a rich text may hold, shared by the RTF
// reader and writer so that what one writes the other reads back unchanged.

// The character of a cp1252 byte (undefined bytes map to the same code point).
char16_t RtfCp1252ParaUnicode(unsigned char byte);

// The cp1252 byte of a character at or above 0x80, or 0 when cp1252 has none.
unsigned char RtfUnicodeParaCp1252(char16_t c);

// False for characters a document's text never keeps: controls other than the
// tab, paragraph separators, object and frame markers, non-characters.
bool RtfCaractereAceito(char16_t c);

// The text with the characters RtfCaractereAceito refuses and unpaired
// surrogates removed.
QString RtfTextoAceito(const QString& texto);

// Bounds both sides keep so that what is written reads back unchanged: twips
// of indents, spacing and tab stops within 22 inches, font sizes within
// 1..1638 points, 64 tab stops per paragraph, font names of 256 characters.
constexpr int RtfMaxTwips = 31680;
constexpr int RtfMinMeiosPontos = 2;
constexpr int RtfMaxMeiosPontos = 3276;
constexpr int RtfMaxTabs = 64;
constexpr int RtfMaxNomeFonte = 256;

// Indents of a paragraph, one rule both ways: \li is the whole left indent of
// the text (in the document the left margin; a list or an indent level adds
// none when read, and is added to \li when written). A bulleted paragraph's
// bullet hangs left of its text: its first line starts at \li when read, and
// is written with this hang (at most \li) as \fi.
constexpr int RtfRecuoMarcadorTwips = 360;

// Character format as RTF states it (font and colour as table indexes).
struct RtfCaractere {
  int fonte = 0;
  int meiosPontos = 24;
  bool negrito = false;
  bool italico = false;
  bool sublinhado = false;
  bool riscado = false;
  int cor = 0;
  bool operator==(const RtfCaractere&) const = default;
};
