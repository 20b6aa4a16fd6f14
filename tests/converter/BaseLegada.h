#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

// One field of a legacy table written for a test (pxlib's field type and length).
struct CampoLegado {
  QString nome;
  int tipo;
  int tamanho;
};

// Writes a Paradox table with pxlib's writer (code page 1252): texts as
// QString, Long/Short/AutoInc int, Number double, Date QDate, Time QTime,
// Logical bool, Bytes and blobs QByteArray; a missing value stays blank.
// The writer leaves the last .MB block short and graphics without their
// 8-byte prefix: the prefix is added and the file padded to whole blocks.
// Any pxlib error ends the writing with std::runtime_error naming the file and line.
void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       const QList<QVariantMap>& linhas);

// Who writes the blobs into the .MB: pxlib, or this writer in pxlib's layout of a blob in
// blocks of its own (pxlib's writer stops at 2 GiB; the format's offsets reach 4 GiB).
enum class BlobsLegados { Pxlib, BlocosProprios };

// The same, with each line made when it is written (numeroLinhas lines, from 0), so a large
// table never sits in memory whole.
void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       int numeroLinhas, const std::function<QVariantMap(int)>& linha,
                       BlobsLegados blobs = BlobsLegados::Pxlib);

// The fields of each of the fifteen legacy tables used by the tests.
QList<CampoLegado> CamposLegados(const QString& arquivo);

// Writes all fifteen tables into the folder (tables not given are empty).
void GravaTabelasLegadas(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas);
// Writes the tables into the folder and points the alias DadosTolvex of
// BDE.INI at it. Returns the folder.
QString GravaBaseLegada(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas);
