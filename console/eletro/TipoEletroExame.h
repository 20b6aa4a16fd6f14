#pragma once

#include <QByteArray>
#include <QString>

// ERGOMETRIAS.ELETRO of a new exam: the module's serial number, which names the USB modules' kind;
// a wireless module (kinds 3 and 4) numbers itself by digits alone, so its kind goes before them.
QString TextoEletroDoExame(const QString& serie, int tipoConectado);
// Module kind of a stored exam from ERGOMETRIAS.ELETRO; 0 when the text names none.
int TipoEletroDoTexto(const QString& eletro);
// Kind and text of an exam without ELETRO from the size of its current record's
// AMOSTRAS: L, 3L, 12L or 13L bytes (L one channel at 300/s) is the legacy serial module.
struct TipoEletroPorTamanho {
  int Tipo = 1;
  QString Texto = "USB";
};
TipoEletroPorTamanho TipoEletroDasAmostras(qsizetype bytesAmostras, int bytesCanal300);

// SENSIBILIDADE of a record: the gain code of each of the 13 channels, one byte each.
QByteArray BlobSensibilidade(const int (&ganhos)[13]);
// CORES of a record: the 13 paper colours as little-endian int32.
QByteArray BlobCores(const int (&cores)[13]);
