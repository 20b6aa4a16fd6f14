/*
 * Packs the low byte of each integer into a QByteArray.
 */
#pragma once

#include <QByteArray>
#include <initializer_list>

inline QByteArray BytesGas(std::initializer_list<int> valores) {
  QByteArray bytes;
  for (int v : valores) bytes.append(static_cast<char>(v));
  return bytes;
}
