#pragma once

#include <QHash>
#include <QList>
#include <QSet>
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
  // The target tables' columns, each table read from the catalogue once.
  class Catalogo {
   public:
    explicit Catalogo(TSQLConnection& conexao) : conexao_(conexao) {}
    struct Colunas {
      QStringList nomes;
      QSet<QString> obrigatorias;  // NOT NULL, other than texts (CHAR, VARCHAR take an empty text)
    };
    // Throws when the table is not in the database.
    const Colunas& DaTabela(const QString& tabela);
    TSQLConnection& Conexao() const { return conexao_; }

   private:
    TSQLConnection& conexao_;
    QHash<QString, Colunas> tabelas_;
  };

  TInsercaoFirebird(Catalogo& catalogo, const QString& tabela, const QList<CampoParadox>& campos,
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
