#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reader of the blobs a Paradox table keeps in its .MB file, bounded by the
// file: every block, table entry and length is checked before it is read.
// Blocks are 4 KiB; a blob field in the record ends with a 10-byte descriptor
// (offset, length, modification number) after its inline leader.
class TArquivoBlobParadox {
 public:
  // No file: only blobs held inline in the record can be read.
  TArquivoBlobParadox() = default;
  // Throws std::runtime_error when the file cannot be opened.
  explicit TArquivoBlobParadox(const QString& caminho);

  // The blob of a field (its tamanho bytes in the record); null when empty.
  // Graphics drop the 8-byte prefix the table keeps before the image.
  // Throws std::runtime_error when the blob lies outside the file or its
  // block does not describe it.
  QByteArray Le(const char* campo, int tamanho, bool grafico);

 private:
  QByteArray LeDoArquivo(quint32 deslocamento, quint32 comprimento);
  QByteArray LeTrecho(qint64 posicao, qint64 comprimento);
  QFile arquivo_;
  qint64 tamanhoArquivo_ = 0;
};
