#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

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
void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       const QList<QVariantMap>& linhas);

// The fields of each of the fifteen legacy tables used by the tests.
QList<CampoLegado> CamposLegados(const QString& arquivo);

// Writes all fifteen tables into the folder (tables not given are empty).
void GravaTabelasLegadas(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas);
// Writes the tables into the folder and points the alias DadosTolvex of
// BDE.INI at it. Returns the folder.
QString GravaBaseLegada(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas);
