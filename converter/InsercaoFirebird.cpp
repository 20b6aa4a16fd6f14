/*
 * Builds an INSERT from the columns the target table really has and runs it once per row. The
 * catalogue is read first and cached by table; the constructor matches fields to columns and
 * prepares the statement, and Insere then binds values by position. The column order fixed in the
 * constructor is therefore the order Insere must follow.
 */
#include "InsercaoFirebird.h"

#include <QSet>
#include <QSqlError>

#include "EDatabaseError.h"
#include "TSQLConnection.h"

// The reference points into the hash, and adding another table may move its entries, so do not
// keep it across calls.
const TInsercaoFirebird::Catalogo::Colunas& TInsercaoFirebird::Catalogo::DaTabela(const QString& tabela) {
  const auto lida = tabelas_.constFind(tabela);
  if (lida != tabelas_.constEnd()) return *lida;
  Colunas colunas;
  // TRIM removes the padding of catalogue names, which would spoil the comparison. NOT NULL may
  // come from the column or from its domain, so both flags are looked at.
  for (const QVariantList& linha : conexao_.Consulta(
           "SELECT TRIM(C.RDB$FIELD_NAME), COALESCE(C.RDB$NULL_FLAG, D.RDB$NULL_FLAG, 0),"
           " D.RDB$FIELD_TYPE IN (14, 37) FROM RDB$RELATION_FIELDS C"
           " JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = C.RDB$FIELD_SOURCE WHERE C.RDB$RELATION_NAME = ?",
           {tabela})) {
    colunas.nomes << linha.value(0).toString();
    if (linha.value(1).toInt() != 0 && !linha.value(2).toBool()) colunas.obrigatorias << colunas.nomes.last();
  }
  if (colunas.nomes.isEmpty())
    throw EDatabaseError("Tabela " + tabela + " não encontrada na base de dados Firebird.");
  return *tabelas_.insert(tabela, colunas);
}

TInsercaoFirebird::TInsercaoFirebird(Catalogo& catalogo, const QString& tabela, const QList<CampoParadox>& campos,
                                     const QStringList& colunasProprias)
    : consulta_(catalogo.Conexao().Banco()), proprios_(static_cast<int>(colunasProprias.size())) {
  const Catalogo::Colunas& lidas = catalogo.DaTabela(tabela);
  const QStringList& destino = lidas.nomes;
  const QSet<QString>& obrigatorias = lidas.obrigatorias;
  auto colunaDe = [&destino](const QString& nome) {
    for (const QString& coluna : destino)
      if (coluna.compare(nome, Qt::CaseInsensitive) == 0) return coluna;
    return QString();
  };
  QStringList colunas;
  for (int i = 0; i < campos.size(); ++i) {
    // A field is skipped when it has no column, when the program sets that column itself, or when
    // an earlier field took it. Both lists still get an entry, so they stay indexed by field: with
    // the second of three fields skipped, camposUsados_ holds 0 and 2.
    QString coluna = colunaDe(campos[i].nome);
    if (coluna.isEmpty() || colunasProprias.contains(coluna, Qt::CaseInsensitive) ||
        colunas.contains(coluna))
      coluna.clear();
    colunaDoCampo_ << coluna;
    camposObrigatorios_ << (obrigatorias.contains(coluna) ? campos[i].nome : QString());
    if (coluna.isEmpty()) continue;
    camposUsados_ << i;
    colunas << coluna;
  }
  // These come after the field columns, matching the order in which Insere binds.
  for (const QString& propria : colunasProprias) {
    const QString coluna = colunaDe(propria);
    if (coluna.isEmpty()) throw EDatabaseError("Coluna " + propria + " não encontrada em " + tabela + ".");
    colunas << coluna;
  }
  QStringList nomes;
  QStringList marcas;
  for (const QString& coluna : colunas) {
    // Quoted names keep the catalogue's exact spelling, and a quote inside a name is doubled.
    nomes << "\"" + QString(coluna).replace("\"", "\"\"") + "\"";
    marcas << "?";
  }
  const QString sql = QString("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(tabela, nomes.join(", "), marcas.join(", "));
  if (!consulta_.prepare(sql)) throw ErroDoBanco(consulta_.lastError());
}

void TInsercaoFirebird::Insere(const QVariantList& valores, const QVariantList& proprios) {
  // The driver would send a made-up value (0, day 0) for a blank one.
  const QStringList semValor = SemValor(valores);
  if (!semValor.isEmpty())
    throw EDatabaseError("Campos obrigatórios em branco: " + semValor.join(", ") + ".");
  int posicao = 0;
  // An index past the end of the list yields an invalid value, which SemValor also counts as
  // blank.
  for (int campo : camposUsados_) consulta_.bindValue(posicao++, valores.value(campo));
  for (int i = 0; i < proprios_; ++i) consulta_.bindValue(posicao++, proprios.value(i));
  if (!consulta_.exec()) throw ErroDoBanco(consulta_.lastError());
}

// Only null values count as blank; a 0 is a real value and passes.
QStringList TInsercaoFirebird::SemValor(const QVariantList& valores) const {
  QStringList campos;
  for (int campo : camposUsados_)
    if (!camposObrigatorios_[campo].isEmpty() && valores.value(campo).isNull())
      campos << camposObrigatorios_[campo];
  return campos;
}
