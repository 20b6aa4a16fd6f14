/*
 * Reads a Paradox table through pxlib and hands its records out as Qt values. The constructor
 * finds and checks the file, then works out where each field lies in the record. LeRegistro and
 * LeCampo both load the raw record through Registro, which keeps the last one in a shared buffer,
 * and convert its bytes in Valor. Ordem and Agrupa build on LeCampo and return record numbers, not
 * rows, so a caller sorts or groups first and reads whole records later. pxlib's errors are stored
 * by a callback and leave as exceptions through Falha.
 */
#include "TabelaParadox.h"

// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// Day number of 1 January of year 1 in pxlib's dates, as a Julian day.
constexpr qint64 DiaJulianoParadox = 1721425;

// A null that still carries its type, so a blank field keeps the kind of value its column has.
QVariant NuloParadox(QMetaType::Type tipo) { return QVariant(QMetaType(tipo)); }

// Gives the order that Ordem sorts by, with nulls first and equal to each other. Texts that differ
// only in case fall back to their bytes: "Ana" comes before "ana" because A is 0x41 and a is 0x61.
// The branch is chosen from the type of a, so both values must come from the same field.
int ComparaValoresParadox(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
  if (a.typeId() == QMetaType::QString) {
    const QString x = a.toString();
    const QString y = b.toString();
    const int semCaixa = x.compare(y, Qt::CaseInsensitive);
    if (semCaixa != 0) return semCaixa;
    const QByteArray bx = x.toUtf8();
    const QByteArray by = y.toUtf8();
    return bx < by ? -1 : (by < bx ? 1 : 0);
  }
  if (a.typeId() == QMetaType::QByteArray) {
    const QByteArray x = a.toByteArray();
    const QByteArray y = b.toByteArray();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  const QPartialOrdering ordem = QVariant::compare(a, b);
  return ordem == QPartialOrdering::Less ? -1 : (ordem == QPartialOrdering::Greater ? 1 : 0);
}

}  // namespace

bool CampoParadox::Texto() const { return tipo == pxfAlpha; }
bool CampoParadox::Logico() const { return tipo == pxfLogical; }

QString TTabelaParadox::LocalizaArquivo(const QString& pasta, const QString& nome) {
  const QDir dir(pasta);
  // The exact spelling is tried first, so it wins where a folder holds two names that differ only
  // in case.
  if (dir.exists(nome)) return dir.filePath(nome);
  for (const QString& entrada : dir.entryList(QDir::Files))
    if (entrada.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(entrada);
  return {};
}

// pxlib calls this from C code, which an exception must not cross, so the text is only stored for
// Falha to raise later. Warnings are dropped and do not make a read fail.
void TTabelaParadox::ErroPxlib(px_doc*, int tipo, const char* mensagem, void* dados) {
  if (tipo != PX_Warning) static_cast<TTabelaParadox*>(dados)->ultimoErro_ = QString::fromUtf8(mensagem);
}

void TTabelaParadox::Falha(const QString& detalhe) const {
  throw std::runtime_error(QString("Erro ao ler a tabela %1: %2").arg(nomeArquivo_, detalhe).toStdString());
}

TTabelaParadox::TTabelaParadox(const QString& pasta, const QString& arquivo) : nomeArquivo_(arquivo) {
  const QString caminho = LocalizaArquivo(pasta, arquivo);
  if (caminho.isEmpty()) Falha("arquivo não encontrado.");
  px_.reset(PX_new3(&TTabelaParadox::ErroPxlib, nullptr, nullptr, nullptr, this));
  if (!px_) Falha("memória insuficiente.");
  if (PX_open_file(px_.get(), QFile::encodeName(caminho).constData()) < 0) Falha(ultimoErro_);
  const pxhead_t* cabecalho = px_->px_head;
  if (cabecalho->px_filetype != pxfFileTypIndexDB && cabecalho->px_filetype != pxfFileTypNonIndexDB)
    Falha("não é uma tabela.");
  // pxlib hands out blank records for blocks the file lacks: refuse a short file.
  const qint64 tamanhoBloco = static_cast<qint64>(cabecalho->px_maxtablesize) * 1024;
  // The block size is held in units of 1024 bytes. A header of 2048 bytes with 3 blocks of size 4
  // needs 2048 + 3 * 4096 = 14336 bytes; a longer file passes. The 64-bit type keeps the product
  // from overflowing.
  const qint64 esperado = cabecalho->px_headersize + static_cast<qint64>(cabecalho->px_fileblocks) * tamanhoBloco;
  if (QFileInfo(caminho).size() < esperado) Falha("arquivo incompleto.");
  // numeroRegistros_ is later the upper bound for reading, so a count that the header itself
  // contradicts is refused here.
  if (cabecalho->px_numrecords < 0 || cabecalho->px_numrecords > cabecalho->px_theonumrecords)
    Falha("arquivo incompleto.");
  // Valor decodes texts with fromUtf8, which relies on this setting being made before the first
  // record is read.
  PX_set_parameter(px_.get(), "targetencoding", "UTF-8");
  numeroRegistros_ = cabecalho->px_numrecords;
  int deslocamento = 0;
  bool temBlobs = false;
  for (int i = 0; i < PX_get_num_fields(px_.get()); ++i) {
    const pxfield_t* campo = PX_get_field(px_.get(), i);
    CampoParadox c;
    c.nome = QString::fromLatin1(campo->px_fname);
    c.tipo = campo->px_ftype;
    c.tamanho = campo->px_flen;
    c.deslocamento = deslocamento;
    // Each field starts where the one before it ended: lengths 4, 30 and 8 give offsets 0, 4 and
    // 34 and a record of 42 bytes.
    deslocamento += c.tamanho;
    temBlobs = temBlobs || c.tipo == pxfMemoBLOb || c.tipo == pxfBLOb || c.tipo == pxfFmtMemoBLOb ||
               c.tipo == pxfOLE || c.tipo == pxfGraphic;
    campos_ << c;
  }
  // If the sum differs from pxlib's record size, the offsets would point at the wrong bytes, so
  // the table is refused.
  if (deslocamento != PX_get_recordsize(px_.get())) Falha("registro inválido.");
  registro_.resize(deslocamento);
  // blobs_ gets a reader even without a .MB file, so Valor can call it without testing the
  // pointer.
  blobs_ = std::make_unique<TArquivoBlobParadox>();
  if (temBlobs) {
    const QString mb = LocalizaArquivo(QFileInfo(caminho).path(), QFileInfo(caminho).completeBaseName() + ".MB");
    if (!mb.isEmpty()) blobs_ = std::make_unique<TArquivoBlobParadox>(mb);
  }
}

void TTabelaParadox::FechaPx::operator()(px_doc* px) const {
  PX_close(px);
  PX_delete(px);
}

TTabelaParadox::~TTabelaParadox() = default;

int TTabelaParadox::IndiceCampo(const QString& nome) const {
  for (int i = 0; i < campos_.size(); ++i)
    if (campos_[i].nome.compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Returns a pointer into the shared buffer, valid until another record is read. Repeated calls for
// the same record cost no new read, which is what makes field-by-field access through LeCampo
// cheap.
const char* TTabelaParadox::Registro(int n) {
  if (n == registroLido_) return registro_.constData();
  if (n < 0 || n >= numeroRegistros_) Falha("registro inexistente.");
  int apagado = 0;
  pxdatablockinfo_t bloco{};
  ultimoErro_.clear();
  // Forgotten before the read, so a buffer left half filled by a failure is not taken for a loaded
  // record afterwards.
  registroLido_ = -1;
  // An error reported through the callback refuses the record even when pxlib returns one.
  if (!PX_get_record2(px_.get(), n, registro_.data(), &apagado, &bloco) || !ultimoErro_.isEmpty())
    Falha(ultimoErro_.isEmpty() ? QString("registro %1 ilegível.").arg(n + 1) : ultimoErro_);
  registroLido_ = n;
  return registro_.constData();
}

QVariantList TTabelaParadox::LeRegistro(int n) {
  const char* dados = Registro(n);
  QVariantList valores;
  for (const CampoParadox& campo : campos_) {
    try {
      valores << Valor(campo, dados + campo.deslocamento, true);
    } catch (const std::runtime_error& erro) {
      // A blob out of reach refuses the row, by name: nothing is skipped.
      Falha(QString("registro %1, campo %2: %3").arg(n + 1).arg(campo.nome, QString::fromUtf8(erro.what())));
    }
  }
  return valores;
}

QVariant TTabelaParadox::LeCampo(int n, int campo) {
  const char* dados = Registro(n);
  // The index must be valid here; a caller has to deal with the -1 of IndiceCampo first.
  const CampoParadox& c = campos_.at(campo);
  return Valor(c, dados + c.deslocamento, false);
}

// Converts one field's bytes by its type; a getter result of zero or less becomes a typed null,
// except for logicals, which give 0. The const_cast is there because pxlib's getters take a
// non-const pointer.
QVariant TTabelaParadox::Valor(const CampoParadox& campo, const char* dados, bool comBlobs) {
  char* d = const_cast<char*>(dados);
  px_doc* px = px_.get();
  switch (campo.tipo) {
    case pxfAlpha: {
      char* texto = nullptr;
      if (PX_get_data_alpha(px, d, campo.tamanho, &texto) <= 0 || !texto) return NuloParadox(QMetaType::QString);
      const QString valor = QString::fromUtf8(texto);
      // pxlib allocated the text, so it goes back through pxlib's own free, after the QString has
      // copied it.
      px->free(px, texto);
      return valor;
    }
    case pxfLogical: {
      char valor = 0;
      return PX_get_data_byte(px, d, campo.tamanho, &valor) > 0 && valor != 0 ? 1 : 0;
    }
    case pxfShort: {
      short valor = 0;
      // The lowest 16-bit value, -32768, stands for a blank Short.
      if (PX_get_data_short(px, d, campo.tamanho, &valor) <= 0 || valor == SHRT_MIN) return NuloParadox(QMetaType::Int);
      return static_cast<int>(valor);
    }
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime: {
      long valor = 0;
      // A blank Long, Date or Time reads as the lowest 32-bit value.
      if (PX_get_data_long(px, d, campo.tamanho, &valor) <= 0 || valor == INT_MIN)
        return NuloParadox(campo.tipo == pxfDate ? QMetaType::QDate
                                          : (campo.tipo == pxfTime ? QMetaType::QTime : QMetaType::Int));
      // Day 730120 gives Julian day 2451545, which is 1 January 2000.
      if (campo.tipo == pxfDate) return QDate::fromJulianDay(valor + DiaJulianoParadox);
      if (campo.tipo == pxfTime) return QTime::fromMSecsSinceStartOfDay(static_cast<int>(valor));
      return static_cast<int>(valor);
    }
    case pxfNumber:
    case pxfCurrency: {
      double valor = 0;
      if (PX_get_data_double(px, d, campo.tamanho, &valor) <= 0) return NuloParadox(QMetaType::Double);
      return valor;
    }
    case pxfTimestamp: {
      double valor = 0;
      if (PX_get_data_double(px, d, campo.tamanho, &valor) <= 0) return NuloParadox(QMetaType::QDateTime);
      // A timestamp counts milliseconds: the quotient by 86400000 is the day and the remainder the
      // time. 63082371600000 splits into day 730120 and 3600000 ms, so 1 January 2000 at 01:00.
      const qint64 ms = static_cast<qint64>(valor);
      const QDate dia = QDate::fromJulianDay(ms / 86400000 + DiaJulianoParadox);
      return QDateTime(dia, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % 86400000)));
    }
    case pxfBCD: {
      char* texto = nullptr;
      if (PX_get_data_bcd(px, reinterpret_cast<unsigned char*>(d), campo.tamanho, &texto) <= 0 || !texto)
        return NuloParadox(QMetaType::Double);
      const double valor = QString::fromLatin1(texto).toDouble();
      px->free(px, texto);
      return valor;
    }
    case pxfBytes:
      // pxlib takes a leading zero byte for an empty value: the bytes are copied as they are.
      return QByteArray(dados, campo.tamanho);
    default: {
      if (!comBlobs) return NuloParadox(QMetaType::QByteArray);
      const QByteArray blob = blobs_->Le(dados, campo.tamanho, campo.tipo == pxfGraphic);
      // A null array becomes a null variant, while an array that is empty but not null stays a
      // value.
      return blob.isNull() ? NuloParadox(QMetaType::QByteArray) : QVariant(blob);
    }
  }
}

QList<int> TTabelaParadox::Ordem(const QStringList& campos) {
  QList<int> indices;
  for (const QString& nome : campos) {
    const int i = IndiceCampo(nome);
    if (i < 0) Falha("campo " + nome + " não encontrado.");
    indices << i;
  }
  // The keys are read once up front, so the sort compares values in memory and does not go back to
  // the file. Names "bia", blank and "Ana" in records 0, 1 and 2 give the order 1, 2, 0.
  QList<QPair<QVariantList, int>> chaves;
  for (int n = 0; n < numeroRegistros_; ++n) {
    QVariantList chave;
    for (int i : indices) chave << LeCampo(n, i);
    chaves.append({chave, n});
  }
  std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) {
    for (int i = 0; i < a.first.size(); ++i) {
      const int c = ComparaValoresParadox(a.first[i], b.first[i]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  QList<int> ordem;
  for (const auto& chave : chaves) ordem << chave.second;
  return ordem;
}

QHash<qint64, QList<int>> TTabelaParadox::Agrupa(const QString& campo, const QList<int>& ordem) {
  const int i = IndiceCampo(campo);
  if (i < 0) Falha("campo " + campo + " não encontrado.");
  QHash<qint64, QList<int>> grupos;
  for (int n : ordem) {
    const QVariant chave = LeCampo(n, i);
    // Records with a blank key join no group, so a caller that must account for them has to look
    // for them itself. With order 2, 0, 1 and keys 7, 5, 7 in records 0, 1, 2, group 7 holds 2, 0
    // and group 5 holds 1.
    if (!chave.isNull()) grupos[chave.toLongLong()] << n;
  }
  return grupos;
}
