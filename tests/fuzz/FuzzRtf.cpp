// libFuzzer target of the RTF reader and writer: any accepted input's written
// form must read back and write again to the same bytes.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "RtfEscritor.h"
#include "RtfLeitor.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  QTextDocument d;
  if (!LeRTF(QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n)), &d)) return 0;
  const QByteArray escrito = EscreveRTF(&d);
  QTextDocument relido;
  if (!LeRTF(escrito, &relido)) __builtin_trap();
  if (EscreveRTF(&relido) != escrito) __builtin_trap();
  return 0;
}
