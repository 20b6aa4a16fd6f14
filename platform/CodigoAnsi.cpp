#include "CodigoAnsi.h"

namespace {
// Unicode of CP1252's 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t Cp1252Altos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QByteArray ParaCP1252(const QString& texto) {
  QByteArray saida;
  saida.reserve(texto.size());
  for (const QChar c : texto) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      saida.append(static_cast<char>(u));
      continue;
    }
    char byte = '?';
    for (int i = 0; i < 32; ++i)
      if (Cp1252Altos[i] != 0 && Cp1252Altos[i] == u) byte = static_cast<char>(0x80 + i);
    saida.append(byte);
  }
  return saida;
}
