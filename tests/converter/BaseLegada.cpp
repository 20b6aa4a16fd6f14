/*
 * Writes Paradox tables for the tests, and the BDE.INI alias through which they are found. The
 * GravaTabelaLegada overload that takes a function does the work: it creates the .DB from the
 * field list, encodes one record at a time into a reused buffer, closes the table and pads the .MB
 * to whole blocks. Blob values go through pxlib or through BlocosProprios, which needs a .MB whose
 * header is already on disk. pxlib errors gather in one string that is tested after each record
 * and after the close.
 */
#include "BaseLegada.h"

// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "CommonFolders.h"
#include "DataModuleParadox.h"
#include "IniFile.h"

namespace {

// Subtracted from a Julian day so that 1 January of year 1 becomes day 1; 1970-01-02 is Julian day
// 2440589 and is stored as 719164.
constexpr long DiaJulianoLegado = 1721425;
constexpr int LiderBlobLegado = 10;

// Decides whether a table gets a .MB at all. It has to agree with the default case of the record
// switch, which treats as a blob whatever has no case of its own.
bool EhBlobLegado(int tipo) {
  return tipo == pxfMemoBLOb || tipo == pxfBLOb || tipo == pxfFmtMemoBLOb || tipo == pxfOLE || tipo == pxfGraphic;
}

constexpr qint64 BlocoMBLegado = 4096;
// Bytes at the end of a blob field: 4 of offset, 4 of length and 2 of modification number. What
// comes before them is the leader, so a 20-byte field has a leader of 10.
constexpr int DescritorBlobLegado = 10;

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void Poe32(char* p, quint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

// Blobs written as pxlib lays out a blob of its own block (type 2, block count, length,
// modification number, then the data), appended to a .MB whose header pxlib wrote.
class BlocosProprios {
 public:
  explicit BlocosProprios(const QString& mb) : arquivo_(mb) {
    if (!arquivo_.open(QIODevice::ReadWrite)) throw std::runtime_error("sem acesso a " + mb.toStdString());
    // New blobs start on a block boundary, so the size is rounded up: 4096 stays 4096 and 4097
    // gives 8192.
    fim_ = (arquivo_.size() + BlocoMBLegado - 1) / BlocoMBLegado * BlocoMBLegado;
  }
  // Fills the field's leader and descriptor; a blob that fits the leader stays in the record.
  void Grava(char* campo, int tamanho, const QByteArray& blob) {
    // The caller must hand over a zeroed field: a blob that fits the leader returns early without
    // writing an offset, and the modification number sets just its low byte.
    const int lider = tamanho - DescritorBlobLegado;
    memcpy(campo, blob.constData(), static_cast<size_t>(qMin<qsizetype>(lider, blob.size())));
    Poe32(campo + lider + 4, static_cast<quint32>(blob.size()));
    campo[lider + 8] = 1;
    if (blob.size() <= lider) return;
    // The 9 bytes of block header count towards the size: 4087 bytes of data fill one block
    // exactly, 4088 need two.
    const qint64 blocos = (9 + blob.size() + BlocoMBLegado - 1) / BlocoMBLegado;
    // The block count has two bytes in the header and the offset four in the record, so a larger
    // blob or file could not be described.
    if (blocos > 0xFFFF || fim_ + blocos * BlocoMBLegado > 0xFFFFFFFFLL)
      throw std::runtime_error("blob além dos deslocamentos de 32 bits do arquivo de blobs");
    QByteArray bloco(static_cast<qsizetype>(blocos * BlocoMBLegado), '\0');
    bloco[0] = 2;
    bloco[1] = static_cast<char>(blocos & 0xFF);
    bloco[2] = static_cast<char>(blocos >> 8);
    Poe32(bloco.data() + 3, static_cast<quint32>(blob.size()));
    bloco[7] = 1;
    memcpy(bloco.data() + 9, blob.constData(), static_cast<size_t>(blob.size()));
    if (!arquivo_.seek(fim_) || arquivo_.write(bloco) != bloco.size())
      throw std::runtime_error("falha ao gravar " + arquivo_.fileName().toStdString());
    // The low byte of the offset is the index within a block, and 0xFF there marks a blob with
    // blocks of its own. No offset bit is lost, because fim_ is a multiple of 4096: 4096 is stored
    // as 0x10FF.
    Poe32(campo + lider, static_cast<quint32>(fim_) | 0xFF);
    fim_ += bloco.size();
  }

 private:
  QFile arquivo_;
  qint64 fim_ = 0;
};

// Keeps pxlib's first error (warnings aside) instead of letting it print and go on.
void GuardaErroPxlib(pxdoc_t*, int tipo, const char* mensagem, void* dados) {
  auto& erro = *static_cast<QString*>(dados);
  if (tipo != PX_Warning && erro.isEmpty()) erro = QString::fromUtf8(mensagem);
}

}  // namespace

void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       const QList<QVariantMap>& linhas) {
  // The lambda holds linhas by reference, which is enough because the rows are requested before
  // this call returns.
  GravaTabelaLegada(pasta, arquivo, campos, static_cast<int>(linhas.size()),
                    [&](int i) { return linhas[i]; });
}

void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       int numeroLinhas, const std::function<QVariantMap(int)>& linhaLegada,
                       BlobsLegados blobs) {
  const QString caminho = pasta + "/" + arquivo;
  QFile::remove(caminho);
  QString erro;
  pxdoc_t* px = PX_new3(&GuardaErroPxlib, nullptr, nullptr, nullptr, &erro);
  const auto confere = [&](bool ok, int linha) {
    if (ok && erro.isEmpty()) return;
    PX_delete(px);
    throw std::runtime_error(QString("pxlib falhou ao gravar %1 (linha %2): %3")
                                 .arg(arquivo)
                                 .arg(linha)
                                 .arg(erro.isEmpty() ? QString("erro sem mensagem") : erro)
                                 .toStdString());
  };
  // pxlib keeps the field array and frees it with the document.
  auto* campos_px = static_cast<pxfield_t*>(calloc(campos.size(), sizeof(pxfield_t)));
  bool temBlob = false;
  for (int i = 0; i < campos.size(); ++i) {
    // strdup is needed because the Latin-1 temporary dies at the end of the statement, while pxlib
    // keeps the pointer.
    campos_px[i].px_fname = strdup(campos[i].nome.toLatin1().constData());
    campos_px[i].px_ftype = static_cast<char>(campos[i].tipo);
    campos_px[i].px_flen = campos[i].tamanho;
    temBlob = temBlob || EhBlobLegado(campos[i].tipo);
  }
  if (PX_create_file(px, campos_px, static_cast<int>(campos.size()), QFile::encodeName(caminho).constData(),
                     pxfFileTypNonIndexDB) < 0)
    confere(false, 0);
  PX_set_parameter(px, "targetencoding", "UTF-8");
  // Matches the toUtf8() of the alpha fields below; with another input encoding accented names
  // would be stored wrongly.
  PX_set_parameter(px, "inputencoding", "UTF-8");
  const QString mb = pasta + "/" + QFileInfo(arquivo).completeBaseName() + ".MB";
  std::unique_ptr<BlocosProprios> proprios;
  if (temBlob) {
    // Also clears the way for the rename below, since QFile::rename does not overwrite an existing
    // file.
    QFile::remove(mb);
    if (blobs == BlobsLegados::BlocosProprios) {
      // pxlib writes the header of the blob file alone, through a table of its own.
      const QString auxiliar = pasta + "/CabecalhoMB.DB";
      // Recurses one level only, as the nested call uses the default pxlib mode. With no rows it
      // leaves a .MB holding just the header, and it has closed that file by the time it is
      // renamed.
      GravaTabelaLegada(pasta, "CabecalhoMB.DB", {{"Dados", pxfBLOb, DescritorBlobLegado + 1}}, 0,
                        [](int) { return QVariantMap(); });
      QFile::remove(auxiliar);
      QFile::rename(pasta + "/CabecalhoMB.MB", mb);
      proprios = std::make_unique<BlocosProprios>(mb);
    } else {
      confere(PX_set_blob_file(px, QFile::encodeName(mb).constData()) >= 0, 0);
    }
  }
  QByteArray registro(PX_get_recordsize(px), '\0');
  for (int numeroLinha = 1; numeroLinha <= numeroLinhas; ++numeroLinha) {
    const QVariantMap linha = linhaLegada(numeroLinha - 1);
    // Zero bytes are a blank value in Paradox, so a missing field needs no further work. Without
    // this, a blank would show the previous row's value.
    registro.fill('\0');
    char* d = registro.data();
    for (const CampoLegado& campo : campos) {
      const QVariant valor = linha.value(campo.nome);
      if (!valor.isNull()) {
        switch (campo.tipo) {
          case pxfAlpha: {
            QByteArray texto = valor.toString().toUtf8();
            PX_put_data_alpha(px, d, campo.tamanho, texto.data());
            break;
          }
          case pxfShort:
            PX_put_data_short(px, d, campo.tamanho, static_cast<short>(valor.toInt()));
            break;
          case pxfLong:
          case pxfAutoInc:
            PX_put_data_long(px, d, campo.tamanho, valor.toInt());
            break;
          case pxfDate:
            // Dates are day counts and times are milliseconds since midnight, both stored as long:
            // 09:30 becomes 34200000.
            PX_put_data_long(px, d, campo.tamanho, static_cast<int>(valor.toDate().toJulianDay() - DiaJulianoLegado));
            break;
          case pxfTime:
            PX_put_data_long(px, d, campo.tamanho, valor.toTime().msecsSinceStartOfDay());
            break;
          case pxfNumber:
            PX_put_data_double(px, d, campo.tamanho, valor.toDouble());
            break;
          case pxfLogical:
            PX_put_data_byte(px, d, campo.tamanho, valor.toBool() ? 1 : 0);
            break;
          case pxfBytes: {
            // Pads or cuts the value to the exact field length, so the copy neither reads past the
            // value nor runs into the next field.
            QByteArray bytes = valor.toByteArray().leftJustified(campo.tamanho, '\0', true);
            memcpy(d, bytes.constData(), campo.tamanho);
            break;
          }
          // Any type without a case above lands here, so a new non-blob type needs its own case.
          default: {
            QByteArray blob = valor.toByteArray();
            // Added before the blob is stored, so the recorded length includes it: a 5000-byte
            // picture is written as 5008.
            if (campo.tipo == pxfGraphic) blob.prepend(QByteArray(8, '\x02'));
            if (proprios)
              proprios->Grava(d, campo.tamanho, blob);
            else
              confere(PX_put_data_blob(px, d, campo.tamanho, blob.data(), static_cast<int>(blob.size())) >= 0,
                      numeroLinha);
          }
        }
      }
      // Advances for blank fields too; the order and lengths in campos are the record's layout.
      d += campo.tamanho;
    }
    confere(PX_put_record(px, registro.data()) >= 0, numeroLinha);
  }
  PX_close(px);
  // Closing can still report errors, and they reach only the callback, so the stored message is
  // tested once more before the document goes.
  confere(true, numeroLinhas);
  PX_delete(px);
  // Closes the blob file, flushing its buffered writes, before its size is measured below.
  proprios.reset();
  if (temBlob) {
    QFile arquivoMb(mb);
    arquivoMb.open(QIODevice::ReadWrite);
    // A file of 5000 bytes leaves 904 over and grows to 8192; one already in whole blocks is left
    // alone.
    const qint64 resto = arquivoMb.size() % 4096;
    if (resto) arquivoMb.resize(arquivoMb.size() + 4096 - resto);
  }
}

// The table is built on the first call and looked up by exact name, case included: "Exames.DB" is
// found, "exames.db" gives an empty list. One field of pacientes.db is named with an SQL fragment,
// which the transport test expects to match no column.
QList<CampoLegado> CamposLegados(const QString& arquivo) {
  const CampoLegado numeroExame{"NumeroExame", pxfLong, 4};
  static const QHash<QString, QList<CampoLegado>> tabelas = {
      {"Protocolos.db",
       {{"Nome", pxfAlpha, 20}, {"Numero", pxfLong, 4}, {"Ergometro", pxfAlpha, 10}, {"Tipo", pxfAlpha, 10}}},
      {"Estagios.db",
       {{"NumeroProtocolo", pxfLong, 4},
        {"NumeroEstagio", pxfLong, 4},
        {"Tempo", pxfAlpha, 5},
        {"Velocidade", pxfNumber, 8},
        {"Elevacao", pxfNumber, 8}}},
      {"frases.db",
       {{"SuperGrupo", pxfAlpha, 10},
        {"Grupo", pxfAlpha, 70},
        {"Mnemonico", pxfAlpha, 70},
        {"Frase", pxfAlpha, 240},
        {"Texto", pxfBLOb, LiderBlobLegado + 10}}},
      {"Usuarios.db",
       {{"Numero", pxfLong, 4}, {"Nome", pxfAlpha, 40}, {"Telefone", pxfAlpha, 20}, {"Logotipo", pxfGraphic, LiderBlobLegado + 10}}},
      {"Responsaveis.db", {{"Nome", pxfAlpha, 60}, {"CRM", pxfAlpha, 15}}},
      {"Solicitantes.db", {{"Nome", pxfAlpha, 60}}},
      {"convenios.db", {{"Nome", pxfAlpha, 20}}},
      {"pacientes.db",
       {{"Nome", pxfAlpha, 60},
        {"DataNascimento", pxfDate, 4},
        {"Numero", pxfLong, 4},
        {"Sexo", pxfAlpha, 10},
        {"X; DROP TABLE PACIENTES", pxfAlpha, 10}}},
      {"Exames.DB",
       {numeroExame,
        {"TipoExame", pxfAlpha, 40},
        {"NumeroPaciente", pxfLong, 4},
        {"Data", pxfDate, 4},
        {"Hora", pxfTime, 4},
        {"Responsavel", pxfAlpha, 60},
        {"CRM", pxfAlpha, 15}}},
      {"Ergometrias.DB",
       {numeroExame,
        {"Peso", pxfNumber, 8},
        {"Idade", pxfLong, 4},
        {"PicoDoEsforcoAlterado", pxfLogical, 1},
        {"GrupoAlterado", pxfLogical, 1},
        {"NumeroDerivacoes", pxfLong, 4}}},
      {"Registros.db",
       {numeroExame,
        {"NumeroRegistro", pxfLong, 4},
        {"TipoRegistro", pxfLong, 4},
        {"FiltroMuscular", pxfLogical, 1},
        {"Imprime", pxfLogical, 1},
        {"NivelST", pxfBytes, 52},
        {"Amostras", pxfBLOb, LiderBlobLegado + 10}}},
      {"Ritmo.DB",
       {numeroExame,
        {"NumeroAmostra", pxfAutoInc, 4},
        {"Fase", pxfLong, 4},
        {"FiltroMuscular", pxfLogical, 1},
        {"Ritmo_1", pxfBLOb, LiderBlobLegado + 10}}},
      {"RegistrosRitmo.db",
       {numeroExame, {"NumeroRegistro", pxfAutoInc, 4}, {"Nota", pxfAlpha, 60}, {"Amostra", pxfBLOb, LiderBlobLegado + 10}}},
      {"RegistrosPressao.db",
       {numeroExame, {"NumeroRegistro", pxfLong, 4}, {"PAS", pxfLong, 4}, {"Tempo", pxfTime, 4}}},
      {"AmostrasGas.DB", {numeroExame, {"NumeroAmostra", pxfLong, 4}, {"VO2", pxfNumber, 8}}},
  };
  return tabelas.value(arquivo);
}

void GravaTabelasLegadas(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas) {
  // The module's own list drives the loop, so a table absent from linhas is still created, empty,
  // and a misspelt key in linhas is silently ignored.
  for (const QString& tabela : TpDataModuleParadox::Tabelas)
    GravaTabelaLegada(pasta, tabela, CamposLegados(tabela), linhas.value(tabela));
}

QString GravaBaseLegada(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas) {
  // The tables come first: if one cannot be written, the exception leaves BDE.INI as it was.
  GravaTabelasLegadas(pasta, linhas);
  TIniFile bde(PastaDadosVoran() + "/BDE.INI");
  bde.WriteString("Aliases", "DadosTolvex", pasta);
  return pasta;
}
