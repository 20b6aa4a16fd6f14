#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "ArquivoBlobParadox.h"

struct px_doc;

// One field of a legacy table.
struct CampoParadox {
  QString nome;
  int tipo = 0;     // pxlib's field type
  int tamanho = 0;  // bytes in the record
  int deslocamento = 0;
  bool Texto() const;
  bool Logico() const;
};

// A legacy Paradox table: records read through pxlib, blobs through our own
// bounded .MB reader. Files are found in the folder without regard to case;
// texts come in the table's code page and leave as UTF-8.
//
// Values: texts QString; logicals 1 or 0 (empty 0); Short, Long, AutoInc int;
// Number, Currency, BCD double; Date QDate; Time QTime; Timestamp QDateTime;
// Bytes, blobs, memos and graphics QByteArray. Empty values are null variants.
class TTabelaParadox {
 public:
  // Throws std::runtime_error when the table cannot be opened or its file
  // holds fewer blocks than its header promises.
  TTabelaParadox(const QString& pasta, const QString& arquivo);
  ~TTabelaParadox();
  TTabelaParadox(const TTabelaParadox&) = delete;
  TTabelaParadox& operator=(const TTabelaParadox&) = delete;

  // The file of a name in the folder, whatever its case; empty when absent.
  static QString LocalizaArquivo(const QString& pasta, const QString& nome);

  QString NomeArquivo() const { return nomeArquivo_; }
  const QList<CampoParadox>& Campos() const { return campos_; }
  int NumeroRegistros() const { return numeroRegistros_; }
  int IndiceCampo(const QString& nome) const;  // -1 when absent

  // Every field of record n (from 0). Throws std::runtime_error on a read error; a blob out of
  // reach is named by its record (from 1) and field.
  QVariantList LeRegistro(int n);
  // One field of record n (blobs are not read here).
  QVariant LeCampo(int n, int campo);

  // Record numbers in the order of the fields: texts without regard to case,
  // then by their bytes; empty values first; equal keys keep record order.
  QList<int> Ordem(const QStringList& campos);
  // Record numbers grouped by an integer field, each group in the given order.
  QHash<qint64, QList<int>> Agrupa(const QString& campo, const QList<int>& ordem);

 private:
  const char* Registro(int n);
  QVariant Valor(const CampoParadox& campo, const char* dados, bool comBlobs);
  static void ErroPxlib(px_doc* px, int tipo, const char* mensagem, void* dados);
  [[noreturn]] void Falha(const QString& detalhe) const;

  struct FechaPx {
    void operator()(px_doc* px) const;
  };
  std::unique_ptr<px_doc, FechaPx> px_;
  QString nomeArquivo_;
  QList<CampoParadox> campos_;
  int numeroRegistros_ = 0;
  QByteArray registro_;
  int registroLido_ = -1;
  QString ultimoErro_;
  std::unique_ptr<TArquivoBlobParadox> blobs_;
};
