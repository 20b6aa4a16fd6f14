/*
 * Converts between a stored exam's fields and the module kind, and packs the per-channel gains and
 * colours of a record into byte blobs.
 */
#include "TipoEletroExame.h"

#include <QtEndian>

int TipoEletroDoTexto(const QString& eletro) {
  if (eletro.contains("SERIAL")) return 5;
  // Must come before the "USB" test, which this text would also satisfy.
  if (eletro.contains("USBR2")) return 3;
  if (eletro.contains("USB")) return 1;
  if (eletro.contains("DVW-100M")) return 3;
  return 0;
}

QString TextoEletroDoExame(const QString& serie, int tipoConectado) {
  const bool semFio = tipoConectado == 3 || tipoConectado == 4;
  if (!semFio || serie.contains("DVW-100M")) return serie;
  // The prefix takes 9 characters, leaving 12 for the serial number.
  return ("DVW-100M " + serie).left(21);  // the column's width
}

TipoEletroPorTamanho TipoEletroDasAmostras(qsizetype bytes, int L) {
  // With L = 300, 900 bytes match three channels and give kind 5; 600 match nothing and keep the
  // default, "USB".
  for (int n : {1, 3, 12, 13})
    if (bytes == qsizetype(n) * L) return {5, "SERIAL"};
  return {};
}

QByteArray BlobSensibilidade(const int (&ganhos)[13]) {
  QByteArray b(13, '\0');
  for (int c = 0; c < 13; ++c) b[c] = static_cast<char>(ganhos[c]);
  return b;
}

QByteArray BlobCores(const int (&cores)[13]) {
  QByteArray b(52, '\0');
  // Channel c starts at byte 4c, so channel 12 fills bytes 48 to 51.
  for (int c = 0; c < 13; ++c) qToLittleEndian<qint32>(cores[c], b.data() + 4 * c);
  return b;
}
