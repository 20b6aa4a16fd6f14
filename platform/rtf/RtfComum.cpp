/*
 * Converts characters between cp1252 and UTF-16 through one table used in both directions, and
 * filters text down to what a document may hold.
 */
#include "RtfComum.h"

namespace {
// 0x80..0x9F; 0 where cp1252 defines no character.
constexpr char16_t RtfTabela1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char16_t RtfCp1252ParaUnicode(unsigned char byte) {
  // Byte 0x80 gives 0x20AC, the euro sign; 0x81 has a zero entry and comes back as 0x81.
  if (byte >= 0x80 && byte < 0xA0 && RtfTabela1252[byte - 0x80] != 0) return RtfTabela1252[byte - 0x80];
  return byte;
}

unsigned char RtfUnicodeParaCp1252(char16_t c) {
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
  // Without the c != 0 test, character 0 would match the first undefined entry and return 0x81.
  for (int i = 0; i < 32; ++i)
    if (RtfTabela1252[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

bool RtfCaractereAceito(char16_t c) {
  if (c == u'\t') return true;
  if (c < 0x20) return false;
  if (c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

QString RtfTextoAceito(const QString& texto) {
  QString r;
  r.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    // A surrogate pair is copied whole, without passing through RtfCaractereAceito; half a pair is
    // dropped.
    if (c.isHighSurrogate()) {
      if (i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
        r += c;
        r += texto[++i];
      }
    } else if (!c.isLowSurrogate() && RtfCaractereAceito(c.unicode())) {
      r += c;
    }
  }
  return r;
}
