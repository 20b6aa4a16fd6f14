#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "TField.h"

class TSQLConnection;
class EDatabaseError;
class TFiltroExpressao;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TDataAction { daFail, daAbort, daRetry };

// Index options.
constexpr unsigned ixPrimary = 1;
constexpr unsigned ixUnique = 2;
constexpr unsigned ixCaseInsensitive = 4;

// Locate options.
constexpr unsigned loCaseInsensitive = 1;
constexpr unsigned loPartialKey = 2;

using TBookmark = quint64;  // 0: no bookmark

// What a dataset tells the listeners of its data sources.
enum class TEventoDados {
  Dados,             // rows, order, filter or open state changed
  Registro,          // moved to another row
  Estado,            // browse, edit, insert or closed
  Campo,             // a field of the current row got a new value
  AtualizaRegistro,  // about to post: controls write what they hold (a throw stops the post)
  Destruido,         // the dataset is going away
};
using OuvinteDados = std::function<void(TEventoDados, TField*)>;

// Client dataset: the rows of a table (or a query) held in memory, browsed and
// edited through a cursor, with the changes kept in a log until ApplyUpdates.
//
// CommandText is a table name (rows read with SELECT *; changes written back
// with INSERT, and UPDATE/DELETE located by the original primary-key values,
// so a key can itself be changed) or a SELECT statement (read-only).
//
// Unique indexes are checked in memory when a row is posted (EDBClient 9729),
// as are required fields (9732) and minimum values (9730).
//
// A detail dataset (SetMaster) shows the rows whose link fields equal the
// master row's; each master key's rows are read once and kept, so pending
// changes survive moving the master. New rows get the link values.
//
// Clone cursors share rows and the change log with their source.
class TClientDataSet {
 public:
  explicit TClientDataSet(QString nome = {});
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  QString Name;
  QString CommandText;
  TSQLConnection* Connection = nullptr;
  bool ReadOnly = false;
  int Tag = 0;
  // A table's blob fields stay unread at Open; a row reads each one the first
  // time it is used (read, filtered), and all it still lacks when edited, so
  // rows and fields never shown cost no reads.
  bool BlobsSobDemanda = false;

  // Events.
  std::function<void(TClientDataSet&)> OnNewRecord, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
      BeforePost, AfterPost, BeforeDelete, AfterDelete, BeforeCancel, AfterCancel, AfterScroll, OnCalcFields,
      AfterOpen, BeforeClose;
  std::function<void(TClientDataSet&, const EDatabaseError&, TDataAction&)> OnPostError;
  std::function<bool(TClientDataSet&)> OnFilterRecord;

  // Field definitions. Before Open fields may be declared (persistent fields);
  // otherwise Open takes them from the table or query. Calculated fields are
  // added to either.
  TField& AddField(const QString& nome, TFieldType tipo, int tamanho = 0, bool requerido = false);
  TField& AddCalcField(const QString& nome, TFieldType tipo, int tamanho = 0);
  TField& FieldByName(const QString& nome) const;  // throws EDatabaseError when missing
  TField* FindField(const QString& nome) const;
  int FieldCount() const { return static_cast<int>(campos_.size()); }
  TField& Fields(int i) const { return *campos_[i]; }

  // Display format, edit format and edit mask of a field, applied when the
  // field exists (at once, or when Open creates the fields).
  void DefineFormatoCampo(const QString& nome, const QString& exibicao, const QString& edicao,
                          const QString& mascara = {});
  // A text field that keeps empty text as '' instead of NULL, applied like the formats.
  void MantemTextoVazio(const QString& nome);

  void AddIndex(const QString& nome, const QStringList& campos, unsigned opcoes = 0);
  QString IndexName() const { return indiceAtivo_; }
  void SetIndexName(const QString& nome);  // empty: the primary index
  QString IndexFieldNames() const { return ordemCampos_.join(';'); }
  void SetIndexFieldNames(const QString& campos);  // ';'-separated order, overrides IndexName

  // Key used to write back UPDATE and DELETE (default: the table's primary key).
  void SetUpdateKey(const QStringList& campos);

  void SetMaster(TClientDataSet* mestre, const QStringList& camposDetalhe, const QStringList& camposMestre);
  TClientDataSet* Master() const { return mestre_; }

  QString Filter() const { return filtro_; }
  void SetFilter(const QString& filtro);  // throws EDatabaseError on a malformed expression
  bool Filtered() const { return filtrado_; }
  void SetFiltered(bool valor);

  void Open();
  void Close();
  bool Active() const { return estado_ != TDataSetState::dsInactive; }
  // Shares source's rows, change log and field layout; own position, index and filter.
  void CloneCursor(TClientDataSet& origem);

  TDataSetState State() const { return estado_; }
  bool Modified() const { return modificado_; }

  void First();
  void Last();
  void Next();
  void Prior();
  void MoveBy(int n);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecordCount() const;
  int RecNo() const;  // 1-based; -1 while inserting or empty
  void SetRecNo(int n);

  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // posts a pending edit or insert
  // With BlobsSobDemanda: reads now, in one query, the named blob fields (every
  // blob field when campos is empty) that the current row and the next
  // linhas - 1 rows of the view have not read yet. Only the current row must
  // still be in the table; the others missing stay unread.
  void CarregaBlobs(const QStringList& campos = {}, int linhas = 1);

  bool Locate(const QStringList& campos, const QVariantList& valores, unsigned opcoes = 0);
  bool Locate(const QString& campo, const QVariant& valor, unsigned opcoes = 0);
  // Moves to the row whose active-index fields equal valores (leading fields may be given alone).
  bool FindKey(const QVariantList& valores);
  // Moves to the first row not less than valores in the active index's order and
  // letter-case rule (leading fields may be given alone); past every row, to the last.
  void FindNearest(const QVariantList& valores);

  // Listeners besides the single event slots (the data sources of the controls).
  int AdicionaOuvinte(OuvinteDados ouvinte);
  void RemoveOuvinte(int id);

  // A row of the current view (0-based) read without moving the cursor: the
  // field's shown text and value. The current row reads what is being edited.
  QString TextoNaLinha(int linha, const QString& campo) const;
  QVariant ValorNaLinha(int linha, const QString& campo) const;

  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark marca);
  bool BookmarkValid(TBookmark marca) const;

  int ChangeCount() const;
  bool UpdatesPending() const { return ChangeCount() > 0; }
  // Writes the change log in the caller's transaction when one is open (the log
  // clears at its commit, a rollback keeps it) or else in one transaction of its
  // own. Stops at the first failure and raises it: SQLCODE -803 becomes EDBClient
  // 9729. maxErros is accepted for the class library's signature; any failure raises.
  int ApplyUpdates(int maxErros);
  void CancelUpdates();
  // Puts back the row (by bookmark) whose deletion is still pending; an earlier
  // pending edit of the row stays pending. False when no such deletion exists.
  bool DesfazExclusao(TBookmark marca);

  // Used by TField.
  QVariant ValorCampo(int indice) const;
  void DefineValorCampo(int indice, const QVariant& valor);

 private:
  struct Linha;
  struct Alteracao;
  struct Indice;
  struct Armazem;

  void CriaCampos();
  void LeLinhas(const QString& sql, const QVariantList& parametros);
  QString ColunasLidas() const;  // what a SELECT of the table's rows reads
  // A stored blob of the row not read yet.
  static bool Pendente(const Linha& linha, int indice);
  // Reads the fields of indices still unread in linhas (the first is the row asked for).
  void LeBlobsPendentes(const QVector<Linha*>& linhas, const QList<int>& indices) const;
  // WHERE terms that find the stored row by its original key values.
  void CondicaoChave(const Linha& linha, QStringList& condicoes, QVariantList& parametros) const;
  void ReconstroiVisao() const;
  bool Visivel(const Linha& linha) const;
  bool LinhaCombinaMestre(const Linha& linha) const;
  // aberta: just opened, the rows are read whatever the key was.
  void SincronizaMestre(bool aberta = false);
  void NotificaDetalhes();
  void Posiciona(int posicao);
  void AposMover();
  void Calcula();
  QVector<QVariant>& Buffer();
  const QVector<QVariant>* LinhaAtual() const;
  void VerificaAtivo() const;
  void VerificaEdicao() const;
  void VerificaRegras(const QVector<QVariant>& valores, const Linha* propria) const;
  void GravaPost();
  void Registra(int tipo, const std::shared_ptr<Linha>& linha);
  void AplicaAlteracao(Alteracao& alteracao);
  int IndiceCampo(const QString& nome) const;
  QList<int> IndicesCampos(const QStringList& nomes) const;
  int Compara(const QVector<QVariant>& a, const QVector<QVariant>& b, const QList<int>& campos,
              bool semCaixa) const;
  QList<int> CamposOrdem(bool* semCaixa) const;
  void ComecaInsercao(bool noFim);
  void Notifica(TEventoDados evento, TField* campo = nullptr);
  void NotificaCursores();  // every cursor over the same rows
  template <class F>
  auto LeNaLinha(int linha, F&& leitura) const -> decltype(leitura());

  struct Formato {
    QString exibicao, edicao, mascara;
  };
  void AplicaFormatos();
  QHash<QString, Formato> formatos_;
  QSet<QString> textoVazio_;
  std::shared_ptr<Armazem> armazem_;
  std::vector<std::unique_ptr<TField>> campos_;
  TDataSetState estado_ = TDataSetState::dsInactive;
  TDataSetState estadoAntesCalculo_ = TDataSetState::dsInactive;
  QVector<QVariant> buffer_;
  QVector<QVariant> calculados_;
  std::shared_ptr<Linha> editada_;
  bool modificado_ = false;
  bool insercaoNoFim_ = false;
  mutable QVector<std::shared_ptr<Linha>> visao_;
  mutable int versaoVisao_ = -1;
  mutable int posicao_ = -1;
  mutable std::shared_ptr<Linha> atual_;
  mutable bool reconstruindo_ = false;
  bool bof_ = true;
  bool eof_ = true;
  QString indiceAtivo_;
  QStringList ordemCampos_;
  QString filtro_;
  bool filtrado_ = false;
  std::shared_ptr<TFiltroExpressao> expressao_;
  TClientDataSet* mestre_ = nullptr;
  QStringList camposDetalhe_;
  QStringList camposMestre_;
  QList<TClientDataSet*> detalhes_;
  QVariantList chaveMestre_;
  bool temChaveMestre_ = false;
  QList<std::pair<int, std::shared_ptr<OuvinteDados>>> ouvintes_;
  int proximoOuvinte_ = 1;
};
