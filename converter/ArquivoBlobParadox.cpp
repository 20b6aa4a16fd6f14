/*
 * Fetches one blob from the bytes of its record field, either straight from the inline leader or
 * from a block of the open file. The descriptor at the end of the field gives offset and length,
 * and these choose between a block of its own and an entry in a shared block. File reads go
 * through LeTrecho, which checks the range against the size taken at opening. Data that does not
 * agree with itself ends in an exception that names the file.
 */
#include "ArquivoBlobParadox.h"

#include <stdexcept>

namespace {

constexpr qint64 TamanhoBlocoMB = 4096;
constexpr int DescritorBlob = 10;
constexpr int PrefixoGrafico = 8;
constexpr quint32 LimiteBlob = 1u << 30;

// Builds a little-endian number byte by byte, so neither alignment nor host order matters: 00 10
// 00 00 gives 4096. The top byte is widened first because shifting it as an int could overflow.
quint32 Le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<quint32>(b[3]) << 24);
}

[[noreturn]] void BlobInvalido(const QString& arquivo) {
  throw std::runtime_error(QString("Arquivo de blobs %1 danificado ou incompleto.").arg(arquivo).toStdString());
}

}  // namespace

TArquivoBlobParadox::TArquivoBlobParadox(const QString& caminho) : arquivo_(caminho) {
  if (!arquivo_.open(QIODevice::ReadOnly))
    throw std::runtime_error(QString("Não foi possível abrir o arquivo %1.").arg(caminho).toStdString());
  tamanhoArquivo_ = arquivo_.size();
}

QByteArray TArquivoBlobParadox::Le(const char* campo, int tamanho, bool grafico) {
  // What precedes the descriptor is the leader: a 20-byte field has 10 bytes there, so blobs of up
  // to 10 bytes need no file.
  const int lider = tamanho - DescritorBlob;
  if (lider < 0) BlobInvalido(arquivo_.fileName());
  const quint32 deslocamento = Le32(campo + lider);
  const quint32 comprimento = Le32(campo + lider + 4);
  if (comprimento == 0) return {};
  QByteArray dados = comprimento <= static_cast<quint32>(lider) ? QByteArray(campo, static_cast<int>(comprimento))
                                                                  : LeDoArquivo(deslocamento, comprimento);
  if (!grafico) return dados;
  if (dados.size() < PrefixoGrafico) BlobInvalido(arquivo_.fileName());
  return dados.size() == PrefixoGrafico ? QByteArray() : dados.mid(PrefixoGrafico);
}

QByteArray TArquivoBlobParadox::LeDoArquivo(quint32 deslocamento, quint32 comprimento) {
  if (!arquivo_.isOpen()) throw std::runtime_error("Arquivo de blobs não encontrado.");
  // Stops a damaged length before memory is reserved for it.
  if (comprimento > LimiteBlob) BlobInvalido(arquivo_.fileName());
  // The low byte of the offset is the entry number and the rest is the block position: 0x1005
  // means entry 5 of the block at 4096.
  const qint64 bloco = deslocamento & ~0xFFu;
  const quint32 indice = deslocamento & 0xFFu;
  if (bloco < TamanhoBlocoMB || bloco % TamanhoBlocoMB != 0) BlobInvalido(arquivo_.fileName());
  if (indice == 0xFF) {
    // A block of its own: type 2, block count, length, modification number.
    const QByteArray cabecalho = LeTrecho(bloco, 9);
    if (cabecalho[0] != 2 || Le32(cabecalho.constData() + 3) != comprimento) BlobInvalido(arquivo_.fileName());
    return LeTrecho(bloco + 9, comprimento);
  }
  // A shared block: type 3, then 64 entries of 5 bytes (offset / 16, length / 16
  // rounded up, modification number, length mod 16) from byte 12.
  if (indice >= 64) BlobInvalido(arquivo_.fileName());
  const QByteArray cabecalho = LeTrecho(bloco, 12 + 64 * 5);
  if (cabecalho[0] != 3) BlobInvalido(arquivo_.fileName());
  const auto* entrada = reinterpret_cast<const unsigned char*>(cabecalho.constData() + 12 + indice * 5);
  const qint64 inicio = entrada[0] * 16;
  const qint64 blocos16 = entrada[1];
  const qint64 resto = entrada[4];
  // The entry must give the descriptor's length: 3 units with a remainder of 8 make 2 * 16 + 8 =
  // 40 bytes. The data must also start after the entry table, at 332 or later, and end inside the
  // block.
  if (blocos16 == 0 || resto == 0 || resto > 16 || (blocos16 - 1) * 16 + resto != comprimento ||
      inicio < 12 + 64 * 5 || inicio + comprimento > TamanhoBlocoMB)
    BlobInvalido(arquivo_.fileName());
  return LeTrecho(bloco + inicio, comprimento);
}

QByteArray TArquivoBlobParadox::LeTrecho(qint64 posicao, qint64 comprimento) {
  if (posicao < 0 || comprimento < 0 || posicao + comprimento > tamanhoArquivo_ || !arquivo_.seek(posicao))
    BlobInvalido(arquivo_.fileName());
  QByteArray dados = arquivo_.read(comprimento);
  // A short read counts as damage, so callers can index the bytes they asked for.
  if (dados.size() != comprimento) BlobInvalido(arquivo_.fileName());
  return dados;
}
