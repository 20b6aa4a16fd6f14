/*
 * Keeps the rows of a table or query in memory, lets one or more cursors browse and edit them, and
 * writes the changes back as SQL. Rows, indexes and the change log sit in a store shared by cloned
 * cursors, while each cursor has its own view, position, state and edit buffer. Open fills the
 * store, Edit or Insert fills the buffer, Post checks it and moves it into the store and log, and
 * ApplyUpdates sends the log in a transaction whose end settles it. Views are rebuilt lazily, when
 * the store's version differs from the one they were built from. A detail dataset follows the key
 * of its master's current row and reads its rows per key.
 */
#include "TClientDataSet.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "EDatabaseError.h"
#include "TFiltroExpressao.h"
#include "TSQLConnection.h"

namespace {
enum TipoAlteracao { Insercao, Modificacao, Exclusao };

// Integers of 32 and 64 bits, signed or not, share ftInteger; a type not listed here, such as a
// boolean, ends up as ftString.
TFieldType TipoDoQt(const QSqlField& campo) {
  switch (campo.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return TFieldType::ftInteger;
    case QMetaType::Short:
    case QMetaType::UShort:
      return TFieldType::ftSmallint;
    case QMetaType::Double:
    case QMetaType::Float:
      return TFieldType::ftFloat;
    case QMetaType::QDate:
      return TFieldType::ftDate;
    case QMetaType::QTime:
      return TFieldType::ftTime;
    case QMetaType::QDateTime:
      return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
      return TFieldType::ftBlob;
    default:
      return TFieldType::ftString;
  }
}

// Gives -1, 0 or 1 for sorting, searching and uniqueness checks. A null sorts before a value and
// two nulls are equal, so a unique index counts two null keys as duplicates. The type of the first
// operand picks the comparison, so callers bring both sides to the field's type first.
int ComparaVariantes(const QVariant& a, const QVariant& b, bool semCaixa) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
  switch (a.typeId()) {
    case QMetaType::QString:
      return QString::compare(a.toString(), b.toString(), semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case QMetaType::QDate:
      return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QTime:
      return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    case QMetaType::QDateTime:
      return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case QMetaType::QByteArray:
      return a.toByteArray().compare(b.toByteArray());
    // Numbers are compared as doubles, which is exact for integers up to 2^53.
    default: {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
  }
}

// Joins key values into one text for use as a set entry. The control character between the parts
// keeps ("1", "23") and ("12", "3") apart, which plain joining would turn into the same "123".
QString ChaveTexto(const QVariantList& valores) {
  QStringList partes;
  for (const QVariant& v : valores) partes << v.toString();
  return partes.join(QChar(0x1f));
}

}  // namespace

// One row, held by shared pointer in the store, in the views and in the log, so a change to it is
// seen through all of them.
struct TClientDataSet::Linha {
  QVector<QVariant> valores;
  // Values as the database is known to hold them. WHERE clauses are built from these, not from
  // valores, so a changed key still finds its old record. Stays empty in a new row until Confirma
  // fills it.
  QVector<QVariant> originais;
  bool naBase = false;
  // A deleted row that came from the database stays in the store, hidden by Visivel, until its
  // deletion is committed or undone.
  bool apagada = false;
  QBitArray blobsPendentes;  // stored blob fields not read yet, by field index
  // Identity used by bookmarks; it does not depend on position, order or filter.
  quint64 id = 0;
};

// A log entry points at the row instead of copying values, so what gets sent is the row's content
// at the time of ApplyUpdates.
struct TClientDataSet::Alteracao {
  int tipo = Insercao;
  std::shared_ptr<Linha> linha;
  // True from the moment the SQL has run until its transaction ends; Confirma then removes the
  // entry or clears the flag.
  bool aplicada = false;
};

// Just a named field list with options: no sorted structure is kept. Sorting happens in
// ReconstroiVisao and uniqueness is checked by scanning the rows in VerificaRegras.
struct TClientDataSet::Indice {
  QString nome;
  QStringList campos;
  unsigned opcoes = 0;
};

// The data shared by a dataset and its clones. Any change to the rows must raise versao, otherwise
// the cursors keep showing their old views.
struct TClientDataSet::Armazem {
  struct Def {
    QString nome;
    TFieldType tipo;
    int tamanho;
    bool requerido;
    bool calculado;
  };
  // Position i here is also field i of a cursor and element i of a row's values, so the three must
  // stay in the same order.
  QVector<Def> defs;
  QVector<std::shared_ptr<Linha>> linhas;
  QList<Alteracao> log;
  QList<Indice> indices;
  QStringList chaveAtualizacao;
  // Master keys, as ChaveTexto gives them, whose detail rows have already been read.
  QSet<QString> chavesCarregadas;
  QList<TClientDataSet*> cursores;
  TSQLConnection* conexao = nullptr;
  QString tabela;  // empty for a query
  bool blobsSobDemanda = false;
  bool aberto = false;
  // Starts at 1 because GetBookmark returns 0 for no row. Reopening does not reset it, so an old
  // bookmark cannot match a newly read row.
  quint64 proximoId = 1;
  int versao = 0;

  // Settles the applied entries when the transaction ends. After a rollback they become pending
  // again and the next ApplyUpdates resends them; after a commit they leave the log, deleted rows
  // leave the store and the others count as rows of the database. Entries not yet applied stay as
  // they are.
  void Confirma(bool confirmada) {
    for (auto it = log.begin(); it != log.end();) {
      if (!it->aplicada) {
        ++it;
        continue;
      }
      if (!confirmada) {
        it->aplicada = false;
        ++it;
        continue;
      }
      Linha& linha = *it->linha;
      if (it->tipo == Exclusao) {
        linhas.removeOne(it->linha);
      } else {
        linha.naBase = true;
        linha.originais = linha.valores;
      }
      it = log.erase(it);
    }
    ++versao;
  }
};

TClientDataSet::TClientDataSet(QString nome) : Name(std::move(nome)), armazem_(std::make_shared<Armazem>()) {
  armazem_->cursores.append(this);
}

// Listeners hear of the destruction first, while the object is still whole. Then the links are cut
// on both sides, so that neither the master nor the details keep a pointer to this dataset.
TClientDataSet::~TClientDataSet() {
  Notifica(TEventoDados::Destruido);
  if (mestre_) mestre_->detalhes_.removeOne(this);
  for (TClientDataSet* detalhe : detalhes_) detalhe->mestre_ = nullptr;
  armazem_->cursores.removeOne(this);
  // The store's address is the owner key ApplyUpdates registers with the connection. It is
  // withdrawn when the last cursor goes, since the store goes with it.
  if (armazem_->cursores.isEmpty() && armazem_->conexao) armazem_->conexao->EsqueceDono(armazem_.get());
}

// ---------------------------------------------------------------- fields

TField& TClientDataSet::AddField(const QString& nome, TFieldType tipo, int tamanho, bool requerido) {
  // Rows are sized by the field list when they are read, so the list must not grow while they
  // exist.
  if (Active()) throw EDatabaseError("Não é possível incluir campos em uma tabela aberta: " + Name);
  // The definition and the field object are appended together to keep their indexes equal. One
  // declared table field is enough for Open to skip CriaCampos, so every wanted column has to be
  // declared then, and the update key must come from SetUpdateKey or a primary index.
  armazem_->defs.append({nome.toUpper(), tipo, tamanho, requerido, false});
  campos_.push_back(
      std::make_unique<TField>(this, static_cast<int>(campos_.size()), nome.toUpper(), tipo, tamanho, false));
  campos_.back()->Required = requerido;
  return *campos_.back();
}

// Calculated fields live in calculados_ and are left out of the SQL. Declaring only these still
// lets CriaCampos discover the table's columns.
TField& TClientDataSet::AddCalcField(const QString& nome, TFieldType tipo, int tamanho) {
  if (Active()) throw EDatabaseError("Não é possível incluir campos em uma tabela aberta: " + Name);
  armazem_->defs.append({nome.toUpper(), tipo, tamanho, false, true});
  campos_.push_back(
      std::make_unique<TField>(this, static_cast<int>(campos_.size()), nome.toUpper(), tipo, tamanho, true));
  return *campos_.back();
}

TField* TClientDataSet::FindField(const QString& nome) const {
  for (const auto& campo : campos_)
    if (campo->FieldName.compare(nome, Qt::CaseInsensitive) == 0) return campo.get();
  return nullptr;
}

TField& TClientDataSet::FieldByName(const QString& nome) const {
  TField* campo = FindField(nome);
  if (!campo) throw EDatabaseError(Name + ": campo '" + nome + "' não encontrado");
  return *campo;
}

int TClientDataSet::IndiceCampo(const QString& nome) const { return FieldByName(nome).Index(); }

// Keeps the order of the names, which matters for keys and sorting. Blanks around a name are
// ignored and an unknown name throws.
QList<int> TClientDataSet::IndicesCampos(const QStringList& nomes) const {
  QList<int> indices;
  for (const QString& nome : nomes) indices << IndiceCampo(nome.trimmed());
  return indices;
}

// Discovers the columns of the table or query and rebuilds the field list from them. Open calls it
// when no table field was declared, so campos_ holds at most calculated fields on entry.
void TClientDataSet::CriaCampos() {
  QSqlRecord registro;
  // Text columns measured in characters (the driver gives their size in bytes).
  QHash<QString, int> caracteres;
  if (!armazem_->tabela.isEmpty()) {
    registro = armazem_->conexao->Banco().record(armazem_->tabela);
    if (registro.isEmpty()) throw EDatabaseError("Tabela desconhecida: " + armazem_->tabela);
    QSqlQuery tamanhos(armazem_->conexao->Banco());
    // The system tables pad names with blanks, hence the TRIM. For a column of 40 UTF-8 characters
    // the byte size would be 160, while this query gives 40.
    tamanhos.prepare(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF"
        " JOIN RDB$FIELDS F ON RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME"
        " WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$CHARACTER_LENGTH IS NOT NULL");
    tamanhos.addBindValue(armazem_->tabela);
    if (!tamanhos.exec()) throw ErroDoBanco(tamanhos.lastError());
    while (tamanhos.next())
      caracteres.insert(tamanhos.value(0).toString().toUpper(), tamanhos.value(1).toInt());
    // A key already set by SetUpdateKey or by a primary index wins over the table's own primary
    // key.
    if (armazem_->chaveAtualizacao.isEmpty()) {
      const QSqlIndex primaria = armazem_->conexao->Banco().primaryIndex(armazem_->tabela);
      for (int i = 0; i < primaria.count(); ++i)
        armazem_->chaveAtualizacao << primaria.fieldName(i).toUpper();
    }
  } else {
    QSqlQuery consulta(armazem_->conexao->Banco());
    // Run here just to learn the columns; Open runs the command again through LeLinhas to get the
    // rows.
    if (!consulta.exec(CommandText)) throw ErroDoBanco(consulta.lastError());
    registro = consulta.record();
  }
  // Declared calculated fields keep their objects; table columns come first.
  std::vector<std::unique_ptr<TField>> calculados;
  // The objects are moved, not recreated, so references handed out by AddCalcField stay valid.
  for (auto& campo : campos_) calculados.push_back(std::move(campo));
  campos_.clear();
  QVector<Armazem::Def> defs;
  for (int i = 0; i < registro.count(); ++i) {
    const QSqlField f = registro.field(i);
    const bool requerido = f.requiredStatus() == QSqlField::Required;
    // Character length when the system tables gave one, otherwise the driver's length, with 0 for
    // an unknown (negative) one.
    const int tamanho = caracteres.value(f.name().toUpper(), f.length() > 0 ? f.length() : 0);
    defs.append({f.name().toUpper(), TipoDoQt(f), tamanho, requerido, false});
    campos_.push_back(
        std::make_unique<TField>(this, i, defs.last().nome, defs.last().tipo, defs.last().tamanho, false));
    campos_.back()->Required = requerido;
  }
  for (auto& campo : calculados) {
    // Indexes shift because the table columns go first: after five columns, the calculated field
    // declared as 0 becomes 5.
    campo->indice_ = static_cast<int>(campos_.size());
    defs.append({campo->FieldName, campo->DataType, campo->Size, false, true});
    campos_.push_back(std::move(campo));
  }
  armazem_->defs = defs;
  // The field objects for the columns are new and know nothing of formats defined earlier.
  AplicaFormatos();
}

void TClientDataSet::DefineFormatoCampo(const QString& nome, const QString& exibicao, const QString& edicao,
                                        const QString& mascara) {
  // Kept by name, so a format may be defined before the fields exist; AplicaFormatos passes over
  // names without a field and CriaCampos calls it again later.
  formatos_.insert(nome.toUpper(), {exibicao, edicao, mascara});
  AplicaFormatos();
}

void TClientDataSet::MantemTextoVazio(const QString& nome) {
  textoVazio_.insert(nome.toUpper());
  AplicaFormatos();
}

void TClientDataSet::AplicaFormatos() {
  for (auto it = formatos_.cbegin(); it != formatos_.cend(); ++it)
    if (TField* campo = FindField(it.key())) {
      campo->DisplayFormat = it->exibicao;
      campo->EditFormat = it->edicao;
      campo->EditMask = it->mascara;
    }
  for (const QString& nome : textoVazio_)
    if (TField* campo = FindField(nome)) campo->MantemTextoVazio = true;
}

// Picks where a value comes from: calculated fields from their own array, the edit buffer during
// an edit or insert, otherwise the current row. While OnCalcFields runs, the state from before it
// decides, so the handler sees the values being typed and not the stored ones.
QVariant TClientDataSet::ValorCampo(int indice) const {
  if (campos_[indice]->Calculated) return indice < calculados_.size() ? calculados_[indice] : QVariant();
  const TDataSetState efetivo = estado_ == TDataSetState::dsCalcFields ? estadoAntesCalculo_ : estado_;
  if (efetivo == TDataSetState::dsEdit || efetivo == TDataSetState::dsInsert) return buffer_[indice];
  const QVector<QVariant>* linha = LinhaAtual();
  // A blob left out when the rows were loaded is fetched at its first reading. LinhaAtual has to
  // come first, as it may rebuild the view and change atual_.
  if (linha && Pendente(*atual_, indice)) LeBlobsPendentes({atual_.get()}, {indice});
  return linha ? (*linha)[indice] : QVariant();
}

// Inside OnCalcFields just calculated fields accept values; outside it, just the others do, and
// the dataset must be in edit or insert.
void TClientDataSet::DefineValorCampo(int indice, const QVariant& valor) {
  TField& campo = *campos_[indice];
  if (estado_ == TDataSetState::dsCalcFields) {
    if (!campo.Calculated) throw EDatabaseError(Name + ": campo '" + campo.FieldName + "' não é calculado");
    calculados_[indice] = valor;
    return;
  }
  VerificaEdicao();
  if (campo.Calculated)
    throw EDatabaseError(Name + ": campo calculado '" + campo.FieldName + "' não pode ser alterado");
  // The new value goes into the buffer before OnValidate so that the handler reads it through the
  // field. If the handler throws, the old value returns and neither modificado_ nor the listeners
  // are touched.
  const QVariant anterior = buffer_[indice];
  buffer_[indice] = valor;
  if (campo.OnValidate) {
    try {
      campo.OnValidate(campo);
    } catch (...) {
      buffer_[indice] = anterior;
      throw;
    }
  }
  modificado_ = true;
  // Calculated fields may depend on the value just changed, so they are refreshed before the
  // listeners read them.
  Calcula();
  Notifica(TEventoDados::Campo, &campo);
}

// ---------------------------------------------------------------- indexes, order, filter, links

void TClientDataSet::AddIndex(const QString& nome, const QStringList& campos, unsigned opcoes) {
  QStringList maiusculos;
  for (const QString& c : campos) maiusculos << c.toUpper();
  armazem_->indices.append({nome, maiusculos, opcoes});
  // A primary index doubles as the key for UPDATE and DELETE unless one was set before.
  if (opcoes & ixPrimary && armazem_->chaveAtualizacao.isEmpty()) armazem_->chaveAtualizacao = maiusculos;
  // Store versions start at 0 and grow, so -1 matches none of them and forces a rebuild at the
  // next read.
  versaoVisao_ = -1;
}

// Posts a pending edit, then switches the order. An empty name goes back to the primary index, if
// there is one. The field list of SetIndexFieldNames is cleared because CamposOrdem would prefer
// it.
void TClientDataSet::SetIndexName(const QString& nome) {
  CheckBrowseMode();
  if (!nome.isEmpty() &&
      std::none_of(armazem_->indices.begin(), armazem_->indices.end(),
                   [&](const Indice& i) { return i.nome.compare(nome, Qt::CaseInsensitive) == 0; }))
    throw EDatabaseError(Name + ": índice '" + nome + "' não encontrado");
  indiceAtivo_ = nome;
  ordemCampos_.clear();
  versaoVisao_ = -1;
  if (Active()) Notifica(TEventoDados::Dados);
}

// Takes names separated by semicolons: "NOME; DATA" sorts by NOME, then DATA. They are not checked
// here; an unknown one throws when the view is next rebuilt.
void TClientDataSet::SetIndexFieldNames(const QString& campos) {
  CheckBrowseMode();
  ordemCampos_.clear();
  for (const QString& c : campos.split(';', Qt::SkipEmptyParts)) ordemCampos_ << c.trimmed().toUpper();
  indiceAtivo_.clear();
  versaoVisao_ = -1;
  if (Active()) Notifica(TEventoDados::Dados);
}

// Decides the sort fields: an explicit field list first, then the chosen index, then the primary
// index. An empty result leaves the rows in store order. Case is ignored just when the index used
// asks for it.
QList<int> TClientDataSet::CamposOrdem(bool* semCaixa) const {
  *semCaixa = false;
  if (!ordemCampos_.isEmpty()) return IndicesCampos(ordemCampos_);
  for (const Indice& indice : armazem_->indices) {
    const bool escolhido = indiceAtivo_.isEmpty()
                               ? (indice.opcoes & ixPrimary) != 0
                               : indice.nome.compare(indiceAtivo_, Qt::CaseInsensitive) == 0;
    if (escolhido) {
      *semCaixa = indice.opcoes & ixCaseInsensitive;
      return IndicesCampos(indice.campos);
    }
  }
  return {};
}

// Replaces the key outright, and since AddIndex and CriaCampos fill an empty key only, what is set
// here stands.
void TClientDataSet::SetUpdateKey(const QStringList& campos) {
  armazem_->chaveAtualizacao.clear();
  for (const QString& c : campos) armazem_->chaveAtualizacao << c.toUpper();
}

void TClientDataSet::SetMaster(TClientDataSet* mestre, const QStringList& camposDetalhe,
                               const QStringList& camposMestre) {
  // The link is fixed while open because Open decides by it whether to read all rows or those of
  // one master key. The two field lists are paired by position.
  if (Active()) throw EDatabaseError(Name + ": o vínculo com a tabela mestre muda só com a tabela fechada");
  if (mestre_) mestre_->detalhes_.removeOne(this);
  mestre_ = mestre;
  camposDetalhe_ = camposDetalhe;
  camposMestre_ = camposMestre;
  if (mestre_) mestre_->detalhes_.append(this);
}

void TClientDataSet::SetFilter(const QString& filtro) {
  CheckBrowseMode();
  // The expression is built before filtro_ changes, so if building it throws, the previous filter
  // stays in force. Blank text means no expression, though OnFilterRecord can still filter.
  expressao_ = filtro.trimmed().isEmpty() ? nullptr : std::make_shared<TFiltroExpressao>(filtro);
  filtro_ = filtro;
  versaoVisao_ = -1;
  if (Active() && filtrado_) {
    First();
    Notifica(TEventoDados::Dados);
  }
}

void TClientDataSet::SetFiltered(bool valor) {
  CheckBrowseMode();
  filtrado_ = valor;
  versaoVisao_ = -1;
  if (Active()) {
    First();
    Notifica(TEventoDados::Dados);
  }
}

// Without a master a row passes; with a master that has no usable key no row does. The master's
// value is converted to the detail field's type first, since ComparaVariantes goes by the type of
// the row's value.
bool TClientDataSet::LinhaCombinaMestre(const Linha& linha) const {
  if (!mestre_) return true;
  if (!temChaveMestre_) return false;
  for (int i = 0; i < camposDetalhe_.size(); ++i)
    if (ComparaVariantes(linha.valores[IndiceCampo(camposDetalhe_[i])],
                         FieldByName(camposDetalhe_[i]).Converte(chaveMestre_[i]), false) != 0)
      return false;
  return true;
}

// Tests go from cheap to costly: deletion and master link, then the expression, then the handler.
// The last two count only while filtering is on.
bool TClientDataSet::Visivel(const Linha& linha) const {
  if (linha.apagada || !LinhaCombinaMestre(linha)) return false;
  if (!filtrado_) return true;
  if (expressao_ && !expressao_->Avalia([&](const QString& nome) {
        const int i = IndiceCampo(nome);
        // Blobs named in the filter are fetched row by row here if they were not loaded with the
        // rows.
        if (Pendente(linha, i)) LeBlobsPendentes({const_cast<Linha*>(&linha)}, {i});
        return linha.valores[i];
      }))
    return false;
  if (OnFilterRecord) {
    // The handler reads the row through the fields.
    const auto guarda = atual_;
    const int posicao = posicao_;
    atual_ = std::const_pointer_cast<Linha>(std::shared_ptr<const Linha>(guarda, &linha));
    const bool aceita = OnFilterRecord(const_cast<TClientDataSet&>(*this));
    atual_ = guarda;
    posicao_ = posicao;
    return aceita;
  }
  return true;
}

// Brings the view up to date with the store: filters, sorts, then finds the cursor's place again.
// Methods that use visao_, posicao_ or atual_ call it first.
void TClientDataSet::ReconstroiVisao() const {
  // The second test stops recursion: a filter handler that reads a field comes back here through
  // LinhaAtual while the view is half built.
  if (versaoVisao_ == armazem_->versao || reconstruindo_) return;
  QVector<std::shared_ptr<Linha>> visao;
  reconstruindo_ = true;
  try {
    for (const auto& linha : armazem_->linhas)
      if (Visivel(*linha)) visao.append(linha);
  } catch (...) {
    reconstruindo_ = false;
    throw;
  }
  reconstruindo_ = false;
  bool semCaixa = false;
  // The sort is stable, so rows with equal keys keep their store order and do not jump about
  // between rebuilds.
  const QList<int> ordem = CamposOrdem(&semCaixa);
  if (!ordem.isEmpty())
    std::stable_sort(visao.begin(), visao.end(), [&](const auto& a, const auto& b) {
      return Compara(a->valores, b->valores, ordem, semCaixa) < 0;
    });
  visao_ = visao;
  versaoVisao_ = armazem_->versao;
  // The cursor follows its row when that is still visible. Otherwise it keeps the position, held
  // within the view: at position 4 of five rows, losing that row leaves it at 3, the new last one.
  const int achada = atual_ ? static_cast<int>(visao_.indexOf(atual_)) : -1;
  if (achada >= 0)
    posicao_ = achada;
  else
    posicao_ = visao_.isEmpty() ? -1 : std::clamp(posicao_, 0, static_cast<int>(visao_.size()) - 1);
  atual_ = posicao_ >= 0 ? visao_[posicao_] : nullptr;
}

// The first field that differs decides. The numbers in campos index the values directly, so both
// vectors must have the full field count.
int TClientDataSet::Compara(const QVector<QVariant>& a, const QVector<QVariant>& b, const QList<int>& campos,
                            bool semCaixa) const {
  for (int i : campos) {
    const int c = ComparaVariantes(a[i], b[i], semCaixa);
    if (c != 0) return c;
  }
  return 0;
}

// ---------------------------------------------------------------- open and close

void TClientDataSet::Open() {
  if (Active()) return;
  Armazem& a = *armazem_;
  // A store already opened by another cursor is used as it is, with its rows and pending changes;
  // no SQL runs.
  if (!a.aberto) {
    if (!Connection) throw EDatabaseError(Name + ": sem conexão");
    a.conexao = Connection;
    const QString comando = CommandText.trimmed();
    // Text starting with SELECT is a query, anything else a table name. An empty tabela marks a
    // query, which can be edited in memory but is refused by ApplyUpdates.
    a.tabela = comando.startsWith("SELECT", Qt::CaseInsensitive) ? QString() : comando.toUpper();
    if (std::none_of(a.defs.begin(), a.defs.end(), [](const Armazem::Def& d) { return !d.calculado; }))
      CriaCampos();
    // Leaving blobs for later needs a table to read them from, so a query loads them at once.
    a.blobsSobDemanda = BlobsSobDemanda && !a.tabela.isEmpty() &&
                        std::any_of(a.defs.begin(), a.defs.end(), [](const Armazem::Def& d) {
                          return !d.calculado && d.tipo == TFieldType::ftBlob;
                        });
    a.linhas.clear();
    a.log.clear();
    a.chavesCarregadas.clear();
    // A detail reads nothing yet: SincronizaMestre below loads the rows of the master's current
    // key.
    if (!mestre_)
      LeLinhas(a.tabela.isEmpty() ? comando : "SELECT " + ColunasLidas() + " FROM " + a.tabela, {});
    // Set after the read has succeeded, so a failed Open leaves the store closed and the next one
    // starts afresh.
    a.aberto = true;
    ++a.versao;
  }
  calculados_ = QVector<QVariant>(FieldCount());
  buffer_.clear();
  estado_ = TDataSetState::dsBrowse;
  versaoVisao_ = -1;
  temChaveMestre_ = false;
  if (mestre_)
    SincronizaMestre(true);
  else
    First();
  Notifica(TEventoDados::Estado);
  Notifica(TEventoDados::Dados);
  if (AfterOpen) AfterOpen(*this);
}

namespace {

// The driver reads a blob in segments into a buffer up to a segment larger than
// the blob; rows stay in memory, so they keep the data alone.
QVariant SoOsDados(QVariant valor) {
  if (valor.typeId() != QMetaType::QByteArray) return valor;
  QByteArray dados = valor.toByteArray();
  dados.squeeze();
  return dados;
}

}  // namespace

// Runs a SELECT and appends its rows to the store without clearing it, which lets a detail gather
// the rows of several master keys. Parameters are bound in order. The caller raises versao.
void TClientDataSet::LeLinhas(const QString& sql, const QVariantList& parametros) {
  Armazem& a = *armazem_;
  QSqlQuery consulta(a.conexao->Banco());
  // Rows are read once from top to bottom, so the driver need not keep those already passed.
  consulta.setForwardOnly(true);
  if (!consulta.prepare(sql)) throw ErroDoBanco(consulta.lastError());
  for (const QVariant& p : parametros) consulta.addBindValue(p);
  if (!consulta.exec()) throw ErroDoBanco(consulta.lastError());
  const QSqlRecord registro = consulta.record();
  // Columns are matched by name, so the SELECT may list them in any order. -1 stays for calculated
  // fields and is also what a column missing from the result gets; both leave the value null.
  QVector<int> colunas(a.defs.size(), -1);
  QBitArray blobs(a.defs.size());
  for (int i = 0; i < a.defs.size(); ++i) {
    if (!a.defs[i].calculado) colunas[i] = registro.indexOf(a.defs[i].nome);
    blobs.setBit(i, !a.defs[i].calculado && a.defs[i].tipo == TFieldType::ftBlob);
  }
  while (consulta.next()) {
    auto linha = std::make_shared<Linha>();
    linha->valores.resize(a.defs.size());
    for (int i = 0; i < a.defs.size(); ++i)
      if (colunas[i] >= 0) linha->valores[i] = SoOsDados(campos_[i]->Converte(consulta.value(colunas[i])));
    linha->originais = linha->valores;
    linha->naBase = true;
    // Marks the blobs as unread, which tells a blob left out of the SELECT from one that is really
    // null.
    if (a.blobsSobDemanda) linha->blobsPendentes = blobs;
    linha->id = a.proximoId++;
    a.linhas.append(linha);
  }
}

QString TClientDataSet::ColunasLidas() const {
  const Armazem& a = *armazem_;
  if (!a.blobsSobDemanda) return "*";
  QStringList colunas;
  for (const Armazem::Def& d : a.defs)
    if (!d.calculado && d.tipo != TFieldType::ftBlob) colunas << d.nome;
  return colunas.join(", ");
}

// Inserted rows and rows loaded with their blobs have an empty bit array, hence the size test
// before the bit.
bool TClientDataSet::Pendente(const Linha& linha, int indice) {
  return indice < linha.blobsPendentes.size() && linha.blobsPendentes.testBit(indice);
}

// Reads blobs ahead for several rows in one query, counting from the current row in view order; an
// empty field list means all blob fields. It does nothing without a current row or during an
// insert.
void TClientDataSet::CarregaBlobs(const QStringList& campos, int linhas) {
  VerificaAtivo();
  ReconstroiVisao();
  if (!atual_ || estado_ == TDataSetState::dsInsert) return;
  QList<int> indices;
  if (campos.isEmpty()) {
    for (const auto& campo : campos_)
      if (!campo->Calculated && campo->DataType == TFieldType::ftBlob) indices << campo->Index();
  } else {
    indices = IndicesCampos(campos);
  }
  QVector<Linha*> lidas{atual_.get()};
  // With position 5 and 10 rows asked for, p runs from 6 to 14, which makes ten with the current
  // row, or stops at the end of the view.
  for (int p = posicao_ + 1; p < std::min(posicao_ + linhas, static_cast<int>(visao_.size())); ++p)
    lidas << visao_[p].get();
  LeBlobsPendentes(lidas, indices);
}

// Fetches unread blobs for the given rows with a single SELECT and stores them as both current and
// original values, so they do not look like changes. The first row is the one really wanted; the
// others are read ahead.
void TClientDataSet::LeBlobsPendentes(const QVector<Linha*>& linhas, const QList<int>& indices) const {
  const Armazem& a = *armazem_;
  // Only the rows and fields still unread; nothing when the row asked for (the first) has them all.
  QVector<Linha*> lidas;
  QList<int> colunas;
  for (Linha* linha : linhas) {
    bool pendente = false;
    for (int i : indices) {
      if (!Pendente(*linha, i)) continue;
      pendente = true;
      if (!colunas.contains(i)) colunas << i;
    }
    if (!pendente && lidas.isEmpty()) return;
    if (pendente) lidas << linha;
  }
  // The rows are told apart by their key; without one the row asked for is read alone.
  const QList<int> chave = IndicesCampos(a.chaveAtualizacao);
  if (chave.isEmpty()) lidas.resize(1);
  QStringList nomes;
  for (int i : chave) nomes << campos_[i]->FieldName;
  for (int i : colunas) nomes << campos_[i]->FieldName;
  QString onde;
  QVariantList parametros;
  // Rows that share their key but an integer last field are one range of it (other rows
  // in the range are skipped); otherwise each row is named by its whole key.
  const Linha& primeira = *lidas.first();
  bool faixa = lidas.size() > 1 && (campos_[chave.last()]->DataType == TFieldType::ftInteger ||
                                    campos_[chave.last()]->DataType == TFieldType::ftSmallint);
  // Tests whether the rows form one range. With key (PEDIDO, ITEM), rows (7,1), (7,2) and (7,4)
  // give PEDIDO = 7 AND ITEM BETWEEN 1 AND 4; if (7,3) comes back too, it is dropped. A null in
  // the key or a different PEDIDO rules the range out.
  for (const Linha* linha : lidas)
    for (int k = 0; faixa && k < chave.size(); ++k)
      faixa = !linha->originais[chave[k]].isNull() &&
              (k + 1 == chave.size() ||
               ComparaVariantes(linha->originais[chave[k]], primeira.originais[chave[k]], false) == 0);
  if (faixa) {
    QStringList condicoes;
    for (int k = 0; k + 1 < chave.size(); ++k) {
      condicoes << campos_[chave[k]]->FieldName + " = ?";
      parametros << primeira.originais[chave[k]];
    }
    const auto [menor, maior] =
        std::minmax_element(lidas.begin(), lidas.end(), [&](const Linha* x, const Linha* y) {
          return ComparaVariantes(x->originais[chave.last()], y->originais[chave.last()], false) < 0;
        });
    condicoes << campos_[chave.last()]->FieldName + " BETWEEN ? AND ?";
    parametros << (*menor)->originais[chave.last()] << (*maior)->originais[chave.last()];
    onde = condicoes.join(" AND ");
  } else {
    QStringList alternativas;
    // Gives one bracketed condition per row, joined by OR, with the parameters in the same order
    // as their marks.
    for (const Linha* linha : lidas) {
      QStringList condicoes;
      CondicaoChave(*linha, condicoes, parametros);
      alternativas << "(" + condicoes.join(" AND ") + ")";
    }
    onde = alternativas.join(" OR ");
  }
  QSqlQuery consulta(a.conexao->Banco());
  consulta.setForwardOnly(true);
  // Key columns come first in the SELECT and blobs after them, so blob k is at position
  // chave.size() + k in the result.
  if (!consulta.prepare("SELECT " + nomes.join(", ") + " FROM " + a.tabela + " WHERE " + onde))
    throw ErroDoBanco(consulta.lastError());
  for (const QVariant& p : parametros) consulta.addBindValue(p);
  if (!consulta.exec()) throw ErroDoBanco(consulta.lastError());
  // Finds which waiting row a result belongs to. It compares original values because the database
  // still has the old key when the row was changed here. With no key it accepts the single row
  // left in the list.
  const auto daChave = [&](const Linha* linha) {
    for (int k = 0; k < chave.size(); ++k)
      if (ComparaVariantes(linha->originais[chave[k]], campos_[chave[k]]->Converte(consulta.value(k)),
                           false) != 0)
        return false;
    return true;
  };
  bool achada = false;
  while (consulta.next()) {
    const auto linha = std::find_if(lidas.begin(), lidas.end(), daChave);
    if (linha == lidas.end()) continue;
    achada = achada || linha == lidas.begin();
    for (int k = 0; k < colunas.size(); ++k) {
      const int i = colunas[k];
      // The columns are the union of what the rows lack, so this row may already have this one,
      // and an edited blob must not be overwritten.
      if (!Pendente(**linha, i)) continue;
      (*linha)->originais[i] =
          SoOsDados(campos_[i]->Converte(consulta.value(static_cast<int>(chave.size()) + k)));
      (*linha)->valores[i] = (*linha)->originais[i];
      (*linha)->blobsPendentes.clearBit(i);
    }
  }
  // Only the first row has to be found; one read ahead that is gone from the database simply stays
  // unread.
  if (!achada) throw EDatabaseError(Name + ": registro não encontrado ou alterado por outro usuário");
}

void TClientDataSet::CondicaoChave(const Linha& linha, QStringList& condicoes,
                                   QVariantList& parametros) const {
  // Appends its parameters after those already in the list, which suits an UPDATE whose SET values
  // come first. Without a key, the non-blob columns all take part, so the record is found just if
  // none of them changed in the database.
  QList<int> indices;
  if (armazem_->chaveAtualizacao.isEmpty()) {
    for (const auto& campo : campos_)
      if (!campo->Calculated && campo->DataType != TFieldType::ftBlob) indices << campo->Index();
  } else {
    indices = IndicesCampos(armazem_->chaveAtualizacao);
  }
  for (int i : indices) {
    // In SQL a comparison with NULL is not true, so a null needs its own test, without a
    // parameter.
    if (linha.originais[i].isNull()) {
      condicoes << campos_[i]->FieldName + " IS NULL";
    } else {
      condicoes << campos_[i]->FieldName + " = ?";
      parametros << linha.originais[i];
    }
  }
}

// Drops an unposted edit without posting it. BeforeClose runs while the data can still be read and
// stops the closing if it throws.
void TClientDataSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(*this);
  estado_ = TDataSetState::dsInactive;
  buffer_.clear();
  editada_.reset();
  modificado_ = false;
  atual_.reset();
  posicao_ = -1;
  visao_.clear();
  versaoVisao_ = -1;
  bof_ = eof_ = true;
  // This cursor is inactive by now, so only the others count. When none is open the store is
  // emptied, and changes not yet applied are lost with it.
  const bool outroAberto = std::any_of(armazem_->cursores.begin(), armazem_->cursores.end(),
                                       [](TClientDataSet* c) { return c->Active(); });
  if (!outroAberto) {
    armazem_->aberto = false;
    armazem_->linhas.clear();
    armazem_->log.clear();
    armazem_->chavesCarregadas.clear();
    if (armazem_->conexao) armazem_->conexao->EsqueceDono(armazem_.get());
    ++armazem_->versao;
  }
  // With the master closed the details find no key and show no rows.
  NotificaDetalhes();
  Notifica(TEventoDados::Estado);
  Notifica(TEventoDados::Dados);
}

// Leaves its own store and joins the source's, so both see the same rows and log while each moves
// and edits on its own. Field objects are made anew because a field belongs to one dataset. Filter
// and master link are not taken from the source.
void TClientDataSet::CloneCursor(TClientDataSet& origem) {
  Close();
  if (!origem.Active()) throw EDatabaseError(origem.Name + ": tabela fechada");
  armazem_->cursores.removeOne(this);
  armazem_ = origem.armazem_;
  armazem_->cursores.append(this);
  campos_.clear();
  for (const auto& campo : origem.campos_) {
    campos_.push_back(std::make_unique<TField>(this, campo->Index(), campo->FieldName, campo->DataType,
                                               campo->Size, campo->Calculated));
    campos_.back()->Required = campo->Required;
    campos_.back()->MinValue = campo->MinValue;
  }
  formatos_ = origem.formatos_;
  textoVazio_ = origem.textoVazio_;
  AplicaFormatos();
  indiceAtivo_ = origem.indiceAtivo_;
  ordemCampos_ = origem.ordemCampos_;
  Connection = origem.Connection;
  CommandText = origem.CommandText;
  ReadOnly = origem.ReadOnly;
  Open();
}

// ---------------------------------------------------------------- master and details

void TClientDataSet::SincronizaMestre(bool aberta) {
  if (!Active()) return;
  QVariantList chave;
  bool temChave = false;
  // A master being inserted counts even with no rows: its key is then read from its edit buffer.
  if (mestre_ && mestre_->Active() && (mestre_->State() == TDataSetState::dsInsert || !mestre_->IsEmpty())) {
    bool nula = false;
    for (const QString& campo : camposMestre_) {
      chave << mestre_->FieldByName(campo).Value();
      // One null part makes the whole key unusable, and the detail shows nothing.
      nula = nula || chave.last().isNull();
    }
    temChave = !nula;
  }
  // The master's own row posted or cancelled: the rows shown are the same, and an edit or insert pending
  // here stays this dataset's to post or cancel.
  if (!aberta && temChave == temChaveMestre_ && (!temChave || ChaveTexto(chave) == ChaveTexto(chaveMestre_)))
    return;
  // A pending edit is posted while the old key is still in force, before the rows change under it.
  CheckBrowseMode();
  temChaveMestre_ = false;
  if (temChave) {
    chaveMestre_ = chave;
    temChaveMestre_ = true;
    const QString texto = ChaveTexto(chave);
    // Each key is read once while the store is open. Rows of earlier keys stay in memory and
    // LinhaCombinaMestre picks the ones to show, so going back to a master row needs no query and
    // keeps unsent changes.
    if (!armazem_->tabela.isEmpty() && !armazem_->chavesCarregadas.contains(texto)) {
      QStringList condicoes;
      for (const QString& campo : camposDetalhe_) condicoes << campo.toUpper() + " = ?";
      LeLinhas("SELECT " + ColunasLidas() + " FROM " + armazem_->tabela + " WHERE " + condicoes.join(" AND "),
               chave);
      // An empty result is recorded too, so a master row without details is not queried again.
      armazem_->chavesCarregadas.insert(texto);
      ++armazem_->versao;
    }
  }
  versaoVisao_ = -1;
  atual_.reset();
  posicao_ = -1;
  // Through AposMover this also brings this dataset's own details into step.
  First();
  Notifica(TEventoDados::Dados);
}

void TClientDataSet::NotificaDetalhes() {
  for (TClientDataSet* detalhe : detalhes_) detalhe->SincronizaMestre();
}

// ---------------------------------------------------------------- navigation

void TClientDataSet::VerificaAtivo() const {
  if (!Active()) throw EDatabaseError(Name + ": operação não permitida com a tabela fechada");
}

const QVector<QVariant>* TClientDataSet::LinhaAtual() const {
  if (!Active()) return nullptr;
  ReconstroiVisao();
  return atual_ ? &atual_->valores : nullptr;
}

bool TClientDataSet::IsEmpty() const { return RecordCount() == 0; }

int TClientDataSet::RecordCount() const {
  if (!Active()) return 0;
  ReconstroiVisao();
  return static_cast<int>(visao_.size());
}

// Counts from 1 in view order; -1 stands for closed, empty or inserting.
int TClientDataSet::RecNo() const {
  if (!Active() || estado_ == TDataSetState::dsInsert) return -1;
  ReconstroiVisao();
  return posicao_ >= 0 ? posicao_ + 1 : -1;
}

// A number outside the view is ignored, though a pending edit has been posted by then.
void TClientDataSet::SetRecNo(int n) {
  CheckBrowseMode();
  ReconstroiVisao();
  if (n < 1 || n > visao_.size()) return;
  Posiciona(n - 1);
}

// The position must be valid in a view that is up to date. Both end flags are cleared, so a caller
// that wants one sets it afterwards.
void TClientDataSet::Posiciona(int posicao) {
  posicao_ = posicao;
  atual_ = posicao >= 0 ? visao_[posicao] : nullptr;
  bof_ = eof_ = false;
  AposMover();
}

// The order matters: calculated fields and details are ready before listeners and AfterScroll read
// them.
void TClientDataSet::AposMover() {
  Calcula();
  NotificaDetalhes();
  Notifica(TEventoDados::Registro);
  if (AfterScroll) AfterScroll(*this);
}

// On an empty view both end flags are set, so a loop that tests for the end does not run.
void TClientDataSet::First() {
  VerificaAtivo();
  CheckBrowseMode();
  ReconstroiVisao();
  posicao_ = visao_.isEmpty() ? -1 : 0;
  atual_ = posicao_ >= 0 ? visao_[0] : nullptr;
  bof_ = true;
  eof_ = visao_.isEmpty();
  AposMover();
}

void TClientDataSet::Last() {
  VerificaAtivo();
  CheckBrowseMode();
  ReconstroiVisao();
  posicao_ = static_cast<int>(visao_.size()) - 1;
  atual_ = posicao_ >= 0 ? visao_[posicao_] : nullptr;
  eof_ = true;
  bof_ = visao_.isEmpty();
  AposMover();
}

void TClientDataSet::Next() { MoveBy(1); }

void TClientDataSet::Prior() { MoveBy(-1); }

// Stops at the last or first row when the target lies beyond it. With five rows at position 3,
// moving by 3 aims at 6, lands on 4 and sets eof_. Repeating that from 4 sets the flag again but
// fires no move events, which is how a Next loop ends.
void TClientDataSet::MoveBy(int n) {
  VerificaAtivo();
  CheckBrowseMode();
  ReconstroiVisao();
  if (n == 0 || visao_.isEmpty()) {
    if (visao_.isEmpty()) bof_ = eof_ = true;
    return;
  }
  const int destino = posicao_ + n;
  if (destino >= visao_.size()) {
    const bool moveu = posicao_ != visao_.size() - 1;
    if (moveu) Posiciona(static_cast<int>(visao_.size()) - 1);
    eof_ = true;
  } else if (destino < 0) {
    const bool moveu = posicao_ != 0;
    if (moveu) Posiciona(0);
    bof_ = true;
  } else {
    Posiciona(destino);
  }
}

// ---------------------------------------------------------------- editing

void TClientDataSet::VerificaEdicao() const {
  if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
    throw EDatabaseError(Name + ": a tabela não está em edição nem em inserção");
}

// Clears the calculated values, then lets OnCalcFields fill them, so a field the handler skips is
// null and not left over from another row. The state switch opens calculated fields to writing and
// is undone even if the handler throws.
void TClientDataSet::Calcula() {
  calculados_.fill(QVariant(), FieldCount());
  if (!OnCalcFields || estado_ == TDataSetState::dsInactive) return;
  if (estado_ == TDataSetState::dsBrowse && !LinhaAtual()) return;
  estadoAntesCalculo_ = estado_;
  estado_ = TDataSetState::dsCalcFields;
  try {
    OnCalcFields(*this);
  } catch (...) {
    estado_ = estadoAntesCalculo_;
    throw;
  }
  estado_ = estadoAntesCalculo_;
}

void TClientDataSet::Append() { ComecaInsercao(true); }

void TClientDataSet::Insert() { ComecaInsercao(false); }

// Starts a new row in the buffer alone; the store gets it at Post. atual_ still points at the row
// the cursor was on, which is where Insert places the new one and where Cancel returns to.
void TClientDataSet::ComecaInsercao(bool noFim) {
  VerificaAtivo();
  CheckBrowseMode();
  if (ReadOnly) throw EDatabaseError(Name + ": tabela somente para leitura");
  // Runs before anything changes, so a handler that throws leaves the dataset browsing.
  if (BeforeInsert) BeforeInsert(*this);
  ReconstroiVisao();
  insercaoNoFim_ = noFim;
  buffer_ = QVector<QVariant>(FieldCount());
  editada_.reset();
  estado_ = TDataSetState::dsInsert;
  // A new detail row starts with its master's key, without which LinhaCombinaMestre would hide it
  // after Post.
  if (mestre_ && temChaveMestre_)
    for (int i = 0; i < camposDetalhe_.size(); ++i) {
      const int indice = IndiceCampo(camposDetalhe_[i]);
      buffer_[indice] = campos_[indice]->Converte(chaveMestre_[i]);
    }
  // Handlers run in the insert state so that they can fill fields; if one throws, the insertion is
  // given up.
  try {
    Calcula();
    if (OnNewRecord) OnNewRecord(*this);
  } catch (...) {
    estado_ = TDataSetState::dsBrowse;
    buffer_.clear();
    Calcula();
    throw;
  }
  // Values set by OnNewRecord are defaults and do not count as a modification.
  modificado_ = false;
  NotificaDetalhes();
  Notifica(TEventoDados::Estado);
  Notifica(TEventoDados::Registro);
  if (AfterInsert) AfterInsert(*this);
  if (AfterScroll) AfterScroll(*this);
}

// Copies the current row into the buffer; the row itself stays untouched until Post. On an empty
// dataset it starts an insertion instead.
void TClientDataSet::Edit() {
  VerificaAtivo();
  if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return;
  if (ReadOnly) throw EDatabaseError(Name + ": tabela somente para leitura");
  if (IsEmpty()) return Insert();
  if (BeforeEdit) BeforeEdit(*this);
  ReconstroiVisao();
  editada_ = atual_;
  QList<int> blobs;
  for (const auto& campo : campos_)
    if (campo->DataType == TFieldType::ftBlob) blobs << campo->Index();
  // Blobs are read before the copy. Otherwise the buffer would hold nulls for them, and a required
  // blob would be refused at Post.
  LeBlobsPendentes({editada_.get()}, blobs);
  buffer_ = editada_->valores;
  estado_ = TDataSetState::dsEdit;
  modificado_ = false;
  Notifica(TEventoDados::Estado);
  if (AfterEdit) AfterEdit(*this);
}

// Moves, searches and order changes call this first. If Post throws, the exception stops them and
// the edit stays open.
void TClientDataSet::CheckBrowseMode() {
  if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) Post();
}

// Throws on the first broken rule. propria is the row being edited, which must not clash with
// itself; it is null for an insertion.
void TClientDataSet::VerificaRegras(const QVector<QVariant>& valores, const Linha* propria) const {
  for (const auto& campo : campos_) {
    if (campo->Calculated) continue;
    const QVariant& valor = valores[campo->Index()];
    if (campo->Required && valor.isNull())
      throw EDBClient("Field '" + campo->FieldName + "' must have a value", CodigoValorRequerido);
    // With a minimum of 0, a value of -1 is refused, while null passes unless the field is also
    // required.
    if (campo->MinValue && !valor.isNull() && valor.toDouble() < *campo->MinValue)
      throw EDBClient("Field '" + campo->FieldName + "' value is below the minimum", CodigoAbaixoMinimo);
  }
  for (const Indice& indice : armazem_->indices) {
    if (!(indice.opcoes & (ixPrimary | ixUnique))) continue;
    const QList<int> campos = IndicesCampos(indice.campos);
    const bool semCaixa = indice.opcoes & ixCaseInsensitive;
    // Compares with the rows in memory, not with the whole table; a duplicate found by the server
    // shows up in ApplyUpdates. It is a full scan for each unique index.
    for (const auto& linha : armazem_->linhas)
      if (!linha->apagada && linha.get() != propria &&
          Compara(linha->valores, valores, campos, semCaixa) == 0)
        throw EDBClient("Key violation.", CodigoViolacaoChave);
  }
}

// Checks the buffer, writes it to the store and returns to browsing. On failure the state and
// buffer are left alone, so the user can correct the values and post again.
void TClientDataSet::Post() {
  VerificaAtivo();
  if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
  // Listeners and then BeforePost run while the fields can still be written, so what they change
  // goes through the checks below.
  Notifica(TEventoDados::AtualizaRegistro);
  if (BeforePost) BeforePost(*this);
  for (;;) {
    try {
      VerificaRegras(buffer_, editada_.get());
      GravaPost();
      break;
    } catch (const EDatabaseError& erro) {
      // An action other than fail or abort tries again with the buffer as the handler left it, so
      // the handler must have corrected the cause.
      TDataAction acao = TDataAction::daFail;
      if (OnPostError) OnPostError(*this, erro, acao);
      if (acao == TDataAction::daFail) throw;
      if (acao == TDataAction::daAbort) Abort();
    }
  }
  // The state must change before the view is rebuilt: while editing, ValorCampo reads the buffer,
  // and a filter handler would see the same values for every row.
  estado_ = TDataSetState::dsBrowse;
  buffer_.clear();
  editada_.reset();
  modificado_ = false;
  ReconstroiVisao();
  bof_ = eof_ = false;
  Calcula();
  NotificaDetalhes();
  Notifica(TEventoDados::Estado);
  NotificaCursores();
  if (AfterPost) AfterPost(*this);
}

// Puts the buffer into the store. The version rises even if nothing differs, so the next read
// rebuilds the views.
void TClientDataSet::GravaPost() {
  Armazem& a = *armazem_;
  QVector<QVariant> valores = buffer_;
  for (const auto& campo : campos_)
    if (campo->Calculated) valores[campo->Index()] = QVariant();
  if (estado_ == TDataSetState::dsInsert) {
    auto linha = std::make_shared<Linha>();
    linha->valores = valores;
    linha->id = a.proximoId++;
    // Insert goes before the current row in store order; Append, or an insert with no current row,
    // goes to the end. With a sort order active, the view places the row by its key instead.
    const int antes = insercaoNoFim_ || !atual_ ? -1 : static_cast<int>(a.linhas.indexOf(atual_));
    if (antes >= 0)
      a.linhas.insert(antes, linha);
    else
      a.linhas.append(linha);
    Registra(Insercao, linha);
    atual_ = linha;
  } else if (valores != editada_->valores) {
    // Reached when some value differs, so an edit posted without changes leaves no log entry.
    editada_->valores = valores;
    Registra(Modificacao, editada_);
    atual_ = editada_;
  }
  ++a.versao;
}

// Throws the buffer away; the stored row was not touched, so nothing has to be restored.
void TClientDataSet::Cancel() {
  VerificaAtivo();
  if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
  if (BeforeCancel) BeforeCancel(*this);
  estado_ = TDataSetState::dsBrowse;
  buffer_.clear();
  editada_.reset();
  modificado_ = false;
  versaoVisao_ = -1;
  ReconstroiVisao();
  Calcula();
  NotificaDetalhes();
  Notifica(TEventoDados::Estado);
  Notifica(TEventoDados::Dados);
  if (AfterCancel) AfterCancel(*this);
}

// During an insertion this just cancels it; during an edit the edit is dropped first and then the
// row is deleted.
void TClientDataSet::Delete() {
  VerificaAtivo();
  if (estado_ == TDataSetState::dsInsert) return Cancel();
  if (ReadOnly) throw EDatabaseError(Name + ": tabela somente para leitura");
  if (estado_ == TDataSetState::dsEdit) Cancel();
  if (IsEmpty()) throw EDatabaseError(Name + ": não há registro para excluir");
  if (BeforeDelete) BeforeDelete(*this);
  ReconstroiVisao();
  const auto linha = atual_;
  const int posicao = posicao_;
  // A row from the database is hidden, not removed, because the DELETE needs its original key and
  // the deletion can still be undone.
  if (linha->naBase) {
    linha->apagada = true;
    Registra(Exclusao, linha);
  } else {
    Registra(Exclusao, linha);
    armazem_->linhas.removeOne(linha);
  }
  ++armazem_->versao;
  // Clearing the row but keeping the position makes the rebuild land on the following one: after
  // deleting position 2, the former row 3 is current, or the last row if there was none after it.
  atual_.reset();
  posicao_ = posicao;
  ReconstroiVisao();
  bof_ = false;
  eof_ = visao_.isEmpty();
  Calcula();
  NotificaDetalhes();
  NotificaCursores();
  if (AfterDelete) AfterDelete(*this);
  if (AfterScroll) AfterScroll(*this);
}

// Folds changes so that a row has a single unapplied entry. A new row edited later stays an
// insertion, and one deleted before being sent leaves no trace in the log. Applied entries are not
// merged, as their SQL has already run.
void TClientDataSet::Registra(int tipo, const std::shared_ptr<Linha>& linha) {
  auto& log = armazem_->log;
  const auto existente = std::find_if(log.begin(), log.end(),
                                      [&](const Alteracao& a) { return a.linha == linha && !a.aplicada; });
  switch (tipo) {
    case Insercao:
      log.append({Insercao, linha, false});
      break;
    case Modificacao:
      if (existente == log.end()) log.append({Modificacao, linha, false});
      break;
    case Exclusao:
      if (existente != log.end() && existente->tipo == Insercao)
        log.erase(existente);
      else if (existente != log.end())
        existente->tipo = Exclusao;  // keeps its place: it is deleted by its original key
      else
        log.append({Exclusao, linha, false});
      break;
  }
}

// ---------------------------------------------------------------- search and bookmarks

bool TClientDataSet::Locate(const QString& campo, const QVariant& valor, unsigned opcoes) {
  return Locate(QStringList{campo}, QVariantList{valor}, opcoes);
}

// Scans the view from the top, whatever the current row, and stops at the first match. When
// nothing matches the cursor stays put.
bool TClientDataSet::Locate(const QStringList& campos, const QVariantList& valores, unsigned opcoes) {
  VerificaAtivo();
  CheckBrowseMode();
  ReconstroiVisao();
  const QList<int> indices = IndicesCampos(campos);
  QVariantList procurados;
  for (int i = 0; i < indices.size(); ++i) procurados << campos_[indices[i]]->Converte(valores.value(i));
  const Qt::CaseSensitivity caixa = opcoes & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int pos = 0; pos < visao_.size(); ++pos) {
    bool igual = true;
    for (int i = 0; i < indices.size() && igual; ++i) {
      const QVariant& valor = visao_[pos]->valores[indices[i]];
      const QVariant& procurado = procurados[i];
      // The options matter for text only: with loPartialKey, "AN" finds "ANA". Other types must be
      // equal.
      if (valor.typeId() == QMetaType::QString && procurado.typeId() == QMetaType::QString)
        igual = opcoes & loPartialKey ? valor.toString().startsWith(procurado.toString(), caixa)
                                      : valor.toString().compare(procurado.toString(), caixa) == 0;
      else
        igual = ComparaVariantes(valor, procurado, false) == 0;
    }
    if (igual) {
      Posiciona(pos);
      return true;
    }
  }
  return false;
}

// Pairs the values with the leading fields of the current order. Fewer values than fields are
// allowed, more are not.
bool TClientDataSet::FindKey(const QVariantList& valores) {
  VerificaAtivo();
  CheckBrowseMode();
  bool semCaixa = false;
  const QList<int> ordem = CamposOrdem(&semCaixa);
  if (ordem.size() < valores.size()) throw EDatabaseError(Name + ": a chave tem campos demais");
  QStringList campos;
  for (int i = 0; i < valores.size(); ++i) campos << campos_[ordem[i]]->FieldName;
  return Locate(campos, valores, semCaixa ? loCaseInsensitive : 0);
}

// Goes to the first row whose key is not below the one given, or to the last row if all are below:
// among 10, 20 and 30, searching 15 gives 20 and 35 gives 30. The binary search works because the
// view is sorted by these same fields.
void TClientDataSet::FindNearest(const QVariantList& valores) {
  VerificaAtivo();
  CheckBrowseMode();
  bool semCaixa = false;
  const QList<int> ordem = CamposOrdem(&semCaixa);
  if (ordem.size() < valores.size()) throw EDatabaseError(Name + ": a chave tem campos demais");
  ReconstroiVisao();
  if (visao_.isEmpty()) return First();
  // Full width because Compara looks values up by field index; just the searched fields are
  // filled.
  QVector<QVariant> chave(FieldCount());
  const QList<int> campos = ordem.mid(0, valores.size());
  for (int i = 0; i < campos.size(); ++i) chave[campos[i]] = campos_[campos[i]]->Converte(valores[i]);
  const auto achada = std::lower_bound(visao_.begin(), visao_.end(), chave, [&](const auto& linha, const auto& k) {
    return Compara(linha->valores, k, campos, semCaixa) < 0;
  });
  Posiciona(achada == visao_.end() ? static_cast<int>(visao_.size()) - 1
                                   : static_cast<int>(achada - visao_.begin()));
}

// ---------------------------------------------------------------- listeners and rows read in place

int TClientDataSet::AdicionaOuvinte(OuvinteDados ouvinte) {
  const int id = proximoOuvinte_++;
  // Held by shared pointer, so a listener that removes itself is not destroyed while it is still
  // running.
  ouvintes_.append({id, std::make_shared<OuvinteDados>(std::move(ouvinte))});
  return id;
}

void TClientDataSet::RemoveOuvinte(int id) {
  ouvintes_.removeIf([id](const auto& o) { return o.first == id; });
}

void TClientDataSet::Notifica(TEventoDados evento, TField* campo) {
  // A listener may remove itself or others while it runs.
  const auto copia = ouvintes_;
  // Goes through the copy but calls those still registered. One added during the run waits for the
  // next event.
  for (const auto& [id, ouvinte] : copia) {
    const bool presente =
        std::any_of(ouvintes_.begin(), ouvintes_.end(), [id = id](const auto& o) { return o.first == id; });
    if (presente) (*ouvinte)(evento, campo);
  }
}

void TClientDataSet::NotificaCursores() {
  const QList<TClientDataSet*> cursores = armazem_->cursores;
  for (TClientDataSet* cursor : cursores)
    if (cursor->Active() && armazem_->cursores.contains(cursor)) cursor->Notifica(TEventoDados::Dados);
}

// Reads something from another row as if the cursor were there, without moving it and without
// events. Rows are numbered from 0 in view order; a closed dataset or a number out of range gives
// a default value.
template <class F>
auto TClientDataSet::LeNaLinha(int linha, F&& leitura) const -> decltype(leitura()) {
  using Resultado = decltype(leitura());
  if (!Active()) return Resultado();
  ReconstroiVisao();
  if (linha < 0 || linha >= visao_.size()) return Resultado();
  // The current row is read directly, so an edit in progress shows its typed values. During an
  // insertion atual_ is another, stored row and takes the path below.
  if (visao_[linha] == atual_ && estado_ != TDataSetState::dsInsert) return leitura();
  auto* eu = const_cast<TClientDataSet*>(this);
  const auto atual = atual_;
  const int posicao = posicao_;
  const TDataSetState estado = estado_;
  const QVector<QVariant> calculados = calculados_;
  // Restores cursor, state and calculated values on leaving, even when the reading or OnCalcFields
  // throws.
  const auto volta = qScopeGuard([&] {
    eu->estado_ = estado;
    atual_ = atual;
    posicao_ = posicao;
    eu->calculados_ = calculados;
  });
  // The browse state makes ValorCampo read the stored row and not the edit buffer.
  eu->estado_ = TDataSetState::dsBrowse;
  atual_ = visao_[linha];
  posicao_ = linha;
  eu->Calcula();
  return leitura();
}

// The field is looked up first, so an unknown name throws even when the dataset is closed.
QString TClientDataSet::TextoNaLinha(int linha, const QString& campo) const {
  const TField& f = FieldByName(campo);
  return LeNaLinha(linha, [&] { return f.DisplayText(); });
}

QVariant TClientDataSet::ValorNaLinha(int linha, const QString& campo) const {
  const TField& f = FieldByName(campo);
  return LeNaLinha(linha, [&] { return f.Value(); });
}

// The mark is the row's identity, so it survives sorting and filtering and also works in a clone,
// which shares the rows.
TBookmark TClientDataSet::GetBookmark() const {
  if (!Active()) return 0;
  ReconstroiVisao();
  return atual_ ? atual_->id : 0;
}

// A row that exists but is hidden by the filter, by the master link or by deletion is not valid
// here.
bool TClientDataSet::BookmarkValid(TBookmark marca) const {
  if (!Active() || marca == 0) return false;
  ReconstroiVisao();
  return std::any_of(visao_.begin(), visao_.end(), [&](const auto& l) { return l->id == marca; });
}

void TClientDataSet::GotoBookmark(TBookmark marca) {
  VerificaAtivo();
  CheckBrowseMode();
  ReconstroiVisao();
  for (int pos = 0; pos < visao_.size(); ++pos)
    if (visao_[pos]->id == marca) return Posiciona(pos);
  throw EDatabaseError(Name + ": registro não encontrado");
}

// ---------------------------------------------------------------- change log

int TClientDataSet::ChangeCount() const { return static_cast<int>(armazem_->log.size()); }

// Returns the store to the known database content: new rows leave, while changed or deleted ones
// get their original values back and reappear.
void TClientDataSet::CancelUpdates() {
  VerificaAtivo();
  if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) Cancel();
  Armazem& a = *armazem_;
  for (const Alteracao& alteracao : a.log) {
    Linha& linha = *alteracao.linha;
    if (!linha.naBase) {
      a.linhas.removeOne(alteracao.linha);
    } else {
      linha.valores = linha.originais;
      linha.apagada = false;
    }
  }
  a.log.clear();
  ++a.versao;
  First();
  NotificaCursores();
}

// Brings back a row whose deletion has not been sent; the cursor does not move. A row changed
// before it was deleted returns to being a modification, which reverses the folding done in
// Registra; otherwise the entry vanishes.
bool TClientDataSet::DesfazExclusao(TBookmark marca) {
  VerificaAtivo();
  Armazem& a = *armazem_;
  const auto alteracao = std::find_if(a.log.begin(), a.log.end(), [&](const Alteracao& x) {
    return x.tipo == Exclusao && !x.aplicada && x.linha->id == marca;
  });
  if (alteracao == a.log.end()) return false;
  Linha& linha = *alteracao->linha;
  linha.apagada = false;
  if (linha.valores != linha.originais)
    alteracao->tipo = Modificacao;
  else
    a.log.erase(alteracao);
  ++a.versao;
  NotificaCursores();
  return true;
}

// Sends the pending entries in the order they were logged, all or nothing when the transaction is
// its own. It returns 0 or throws.
int TClientDataSet::ApplyUpdates(int /*maxErros*/) {
  VerificaAtivo();
  CheckBrowseMode();
  Armazem& a = *armazem_;
  if (a.log.isEmpty()) return 0;
  if (a.tabela.isEmpty()) throw EDatabaseError(Name + ": uma consulta não grava alterações");
  TSQLConnection& conexao = *a.conexao;
  // Inside a caller's transaction nothing is committed or rolled back here; the entries stay
  // marked as applied until the caller ends it.
  const bool propria = !conexao.InTransaction();
  if (propria) conexao.StartTransaction();
  // The callback holds the store weakly, so it neither keeps it alive nor uses it after it is
  // gone.
  std::weak_ptr<Armazem> fraco = armazem_;
  conexao.AoTerminarTransacao(&a, [fraco](bool confirmada) {
    if (auto forte = fraco.lock()) forte->Confirma(confirmada);
  });
  try {
    for (Alteracao& alteracao : a.log) {
      // A second call within the same transaction must not send these again.
      if (alteracao.aplicada) continue;
      AplicaAlteracao(alteracao);
      alteracao.aplicada = true;
    }
  } catch (const EDatabaseError& erro) {
    if (propria) conexao.Rollback();
    // A duplicate key found by the server gets the same code as one found in memory by
    // VerificaRegras, so callers handle both alike.
    if (erro.SqlCode() == -803) throw EDBClient(erro.Mensagem(), CodigoViolacaoChave);
    throw;
  }
  if (propria) conexao.Commit();
  return 0;
}

void TClientDataSet::AplicaAlteracao(Alteracao& alteracao) {
  const Armazem& a = *armazem_;
  const Linha& linha = *alteracao.linha;
  QStringList colunas;
  QVariantList parametros;
  QString sql;
  switch (alteracao.tipo) {
    case Insercao: {
      QStringList marcas;
      for (const auto& campo : campos_) {
        // Null columns are left out, so that the server can apply its own defaults to them.
        if (campo->Calculated || linha.valores[campo->Index()].isNull()) continue;
        colunas << campo->FieldName;
        marcas << "?";
        parametros << linha.valores[campo->Index()];
      }
      sql = "INSERT INTO " + a.tabela + " (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")";
      break;
    }
    case Modificacao: {
      for (const auto& campo : campos_) {
        const int i = campo->Index();
        // Just the changed columns are written, so another user's change to a different column of
        // the record survives.
        if (campo->Calculated || linha.valores[i] == linha.originais[i]) continue;
        colunas << campo->FieldName + " = ?";
        // A null is bound with the type of the original value, which tells the driver what kind of
        // parameter it is.
        parametros << (linha.valores[i].isNull() ? QVariant(campo->Converte(linha.originais[i]).metaType())
                                                 : linha.valores[i]);
      }
      // The row was edited back to its original values: nothing is sent, and ApplyUpdates still
      // marks the entry as applied.
      if (colunas.isEmpty()) return;
      QStringList condicoes;
      CondicaoChave(linha, condicoes, parametros);
      sql = "UPDATE " + a.tabela + " SET " + colunas.join(", ") + " WHERE " + condicoes.join(" AND ");
      break;
    }
    case Exclusao: {
      QStringList condicoes;
      CondicaoChave(linha, condicoes, parametros);
      sql = "DELETE FROM " + a.tabela + " WHERE " + condicoes.join(" AND ");
      break;
    }
  }
  const int afetadas = a.conexao->ExecSQL(sql, parametros);
  // An UPDATE or DELETE must hit exactly one record. Zero means it is gone or its key changed;
  // more than one means the condition does not identify it. The exception makes ApplyUpdates roll
  // back a transaction it started.
  if (alteracao.tipo != Insercao && afetadas != 1)
    throw EDatabaseError(Name + ": registro não encontrado ou alterado por outro usuário");
}
