#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <array>
#include <exception>
#include <functional>
#include <memory>

// The exam file (.tcp) at the byte level: UTF-16LE text without a byte-order
// mark, a header that counts the blocks per table, then one block per row with
// its fields as name;size;value;. Nothing here touches a dataset: the checking
// pass gets the tables' field lists from the caller.

constexpr int TabelasArquivoExame = 9;

struct CampoArquivoExame {
  QString Nome;
  bool Blob = false;
};

struct TabelaArquivoExame {
  QString Nome;  // the name used in messages
  QList<CampoArquivoExame> Campos;
  // Throws when a column can't take a value's text (non-blob fields: name, text).
  std::function<void(const QString&, const QString&)> Confere;
};

using EsquemaArquivoExame = std::array<TabelaArquivoExame, TabelasArquivoExame>;

// Name of table n in the import's messages ("Pacientes", "Exames", ...).
QString NomeTabelaArquivoExame(int tabela);

// A reading or conversion failure that ends the import (reading primitives,
// table numbers, integers).
class EErroArquivoExame : public std::exception {
 public:
  explicit EErroArquivoExame(QString mensagem) : mensagem_(std::move(mensagem)), utf8_(mensagem_.toUtf8()) {}
  const char* what() const noexcept override { return utf8_.constData(); }
  QString Mensagem() const { return mensagem_; }

 private:
  QString mensagem_;
  QByteArray utf8_;
};

// Not an exam file of an accepted version (edition word or version).
class EFormatoArquivoExame : public EErroArquivoExame {
 public:
  using EErroArquivoExame::EErroArquivoExame;
};

// Appends the file's elements to a byte buffer, or writes them to a device
// through a small buffer (blobs go straight through).
class TEscritorArquivoExame {
 public:
  explicit TEscritorArquivoExame(QByteArray& destino) : destino_(destino) {}
  explicit TEscritorArquivoExame(QIODevice& saida) : destino_(pendente_), saida_(&saida) {}
  ~TEscritorArquivoExame();
  TEscritorArquivoExame(const TEscritorArquivoExame&) = delete;
  TEscritorArquivoExame& operator=(const TEscritorArquivoExame&) = delete;
  void Texto(const QString& texto);
  void Numero(qint64 numero);
  // The raw bytes, plus one zero byte when their count is odd.
  void Bytes(const QByteArray& bytes);

  // Edition word, version, LF and the counts title.
  void Cabecalho();
  void Contagem(int tabela, int blocos);
  // Block marker, tag, field count and header end.
  void InicioBloco(int tabela, int campos);
  void CampoTexto(const QString& nome, const QString& valor);
  void CampoBlob(const QString& nome, const QByteArray& valor);

 private:
  // Hands the buffer to the device once it holds at least minimo bytes.
  void Escoa(qsizetype minimo);

  QByteArray pendente_;
  QByteArray& destino_;
  QIODevice* saida_ = nullptr;
};

// Reads the file's elements from bytes in memory or from a device opened for
// reading, through a small window: only the blobs asked for are copied whole.
// Every count is checked against the bytes left before anything is read or
// allocated.
class TLeitorArquivoExame {
 public:
  explicit TLeitorArquivoExame(QByteArray dados);
  explicit TLeitorArquivoExame(QIODevice& origem);
  ~TLeitorArquivoExame();
  TLeitorArquivoExame(const TLeitorArquivoExame&) = delete;
  TLeitorArquivoExame& operator=(const TLeitorArquivoExame&) = delete;

  QString leAteSeparador();
  QString leNumeroDeCaracteres(qint64 n);
  QByteArray leNumeroDeBytes(qint64 n);
  void pulaBytes(qint64 n);
  // Skips TAB, LF, CR and blanks; never moves before the start of the data.
  void pulaEspacos();
  // Moves just past the next block marker (three LF), or to the end.
  void procuraProximoBloco();

  qint64 Posicao() const { return pos_; }
  void VaiPara(qint64 posicao) { pos_ = posicao; }
  qint64 Restante() const { return tamanho_ - pos_; }
  qint64 Tamanho() const { return tamanho_; }

 private:
  bool LeUnidade(char16_t& unidade);
  // Reads n bytes at posicao from the device; raises when they don't come.
  void LeDoDispositivo(qint64 posicao, char* destino, qint64 n);

  std::unique_ptr<QIODevice> proprio_;
  QIODevice* origem_;
  qint64 tamanho_;
  QByteArray janela_;
  qint64 inicioJanela_ = 0;
  qint64 pos_ = 0;
};

// A decimal integer without sign or with '-', within int32; raises the
// conversion message otherwise.
int InteiroArquivoExame(const QString& texto);

// Header check and checking pass. On return the reader is back just after the
// header. Raises EFormatoArquivoExame for the edition word and the version and
// EErroArquivoExame when the data ends inside an element or a number is not one.
struct VerificacaoArquivoExame {
  bool Valido = true;
  QString Mensagem;
  std::array<int, TabelasArquivoExame> Contagens{};
};
VerificacaoArquivoExame VerificaArquivoExame(TLeitorArquivoExame& leitor, const EsquemaArquivoExame& esquema);

// True when the blob sizes of one row fit the stored layout of its table
// (size 0 always does); campo gets the first one that does not.
bool TamanhosBlobValidos(int tabela, const QList<QPair<QString, qint64>>& tamanhos, QString& campo);
