#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class TClientDataSet;

// The ';'-separated text export of the gas samples: CP1252 bytes, CR LF line ends,
// numbers with the current decimal separator.

// A data field: left-aligned, padded with spaces or cut to largura.
QString CampoExportacao(const QString& texto, int largura);
// The title line (without the line end).
QString LinhaTitulosExportacao();
// The line of the dataset's current row (without the line end); the empty last
// field leaves it ending in ';'.
QString LinhaAmostraExportacao(const TClientDataSet& amostras);

// A file name proposed from a patient's name: '/' and control characters become '_'.
QString NomeArquivoExportacao(const QString& nome);

// Writes the file (replacing one that exists): the title line, then each row from
// the first, calling progresso with the percentage after each row. The cursor
// ends where it started. On any failure the partial file is removed and erro
// tells what failed; returns false.
bool ExportaAmostrasGas(const QString& arquivo, TClientDataSet& amostras, const std::function<void(int)>& progresso,
                        QString& erro);
