#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "TabelaParadox.h"

class TSQLConnection;

// A prepared, parameterised INSERT into a target table. Its columns are the
// target's own (read from the catalogue): each legacy field whose name matches
// one without regard to case, then the columns the program sets itself. A
// legacy name never becomes SQL text; a field without a column is skipped.
class TInsercaoFirebird {
 public:
  TInsercaoFirebird(TSQLConnection& conexao, const QString& tabela, const QList<CampoParadox>& campos,
                    const QStringList& colunasProprias = {});
  // Legacy values by field index, then the program's values in column order.
  void Insere(const QVariantList& valores, const QVariantList& proprios = {});
  // Target column of a legacy field; empty when the field is skipped.
  QString Coluna(int campo) const { return colunaDoCampo_.value(campo); }
  // The legacy fields left blank whose columns take neither NULL nor an empty
  // text: such a row cannot be stored without making a value up.
  QStringList SemValor(const QVariantList& valores) const;

 private:
  QSqlQuery consulta_;
  QStringList colunaDoCampo_;
  QList<int> camposUsados_;
  QStringList camposObrigatorios_;  // by field index: the legacy name, or empty
  int proprios_ = 0;
};
