#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDataSource;
class TpDataModuleTolvex;
class TpFrmRelatorio;

// The data sources the blocks of the printed data and result sections read.
struct TFontesSecoes {
  explicit TFontesSecoes(TpDataModuleTolvex& dm);
  ~TFontesSecoes();
  std::unique_ptr<TDataSource> Pacientes, Exames, Ergometrias, Registros, RegistrosPressao, AmostrasGas;
  TDataSource* DaTabela(const QString& tabela) const;
};

// Creates the blocks of the data, result, table, report-text and conditioning
// sections on the report page form.
void CriaBlocosSecoes(TpFrmRelatorio& relatorio, const TFontesSecoes& fontes);

// Width of a line of the report text on paper, in twips: the width of the report
// box's text area, down to whole twelfths of an inch (whole pixels at 72, 96, 120,
// 144, 300 and 600 dpi alike, so the editor and the page break lines alike).
int LarguraLinhaLaudoTwips();

// The title bars of the result blocks, in the order their colours are applied.
const QStringList& BarrasDeTitulo();
