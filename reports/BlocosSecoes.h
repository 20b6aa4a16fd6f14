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

// The title bars of the result blocks, in the order their colours are applied.
const QStringList& BarrasDeTitulo();
