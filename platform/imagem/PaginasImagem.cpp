/*
 * Holds report pages in two places: the one being drawn as a bitmap in atual_, the finished ones
 * as compressed files in a temporary folder. Abre hands out the bitmap and sends the page before
 * it through GuardaPagina; LePagina gives a page back from memory or from its file. indiceAtual_
 * and guardadas_ record where a slot's page is, so they change together with the bitmap and the
 * file. Writer and reader share one layout: two 32-bit sizes, then a raw deflate stream.
 */
#include "PaginasImagem.h"

#include <zlib.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <vector>

#include "PastaPrivada.h"

TPaginasImagem::TPaginasImagem(QString pastaTemporaria) : pastaBase_(std::move(pastaTemporaria)) {}

TPaginasImagem::~TPaginasImagem() { Limpa(); }

// The folder is made when the first page is stored, and again after Limpa has dropped it.
bool TPaginasImagem::GaranteTemporaria() {
  if (pasta_ && pasta_->isValid()) return true;
  const QString base = pastaBase_.isEmpty() ? QDir::tempPath() : pastaBase_;
  const QString privada = PastaPrivada(base.endsWith('/') ? base : base + "/");
  if (privada.isEmpty()) return false;
  pasta_ = std::make_unique<QTemporaryDir>(privada + "paginas-XXXXXX");
  return pasta_->isValid();
}

// A path comes back only while the slot's guardadas_ flag is set, so callers set the flag before
// asking and clear it after. Slot 0 is pagina-001.img, slot 149 pagina-150.img.
QString TPaginasImagem::Arquivo(int indice) const {
  if (indice < 0 || indice >= MaximoPaginas || !guardadas_[static_cast<std::size_t>(indice)] || !pasta_)
    return {};
  return pasta_->filePath(QString("pagina-%1.img").arg(indice + 1, 3, 10, QChar('0')));
}

bool TPaginasImagem::Guarda() {
  if (!atual_) return true;
  // The bitmap leaves memory whether or not the write succeeds, so a pointer obtained from Abre is
  // dead after this.
  QImage pagina = std::move(*atual_);
  atual_.reset();
  return GuardaPagina(pagina);
}

// Width and height, then the 32-bit rows raw-deflated (no checksum: the file is
// private and its size is checked on reading) at the fastest level, streamed to
// the file so that no second page-sized buffer is needed.
bool TPaginasImagem::GuardaPagina(const QImage& pagina) {
  // Needs the index of the page being stored, so indiceAtual_ must still be the old slot on entry.
  // On failure the slot ends up empty.
  const int indice = indiceAtual_;
  indiceAtual_ = -1;
  if (!GaranteTemporaria()) return false;
  guardadas_[static_cast<std::size_t>(indice)] = true;
  const QString arquivo = Arquivo(indice);
  QFile saida(arquivo);
  if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    guardadas_[static_cast<std::size_t>(indice)] = false;
    return false;
  }
  saida.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  QDataStream cabecalho(&saida);
  cabecalho << qint32(pagina.width()) << qint32(pagina.height());
  z_stream z{};
  bool ok = deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  std::vector<Bytef> bloco(1 << 20);
  z.next_in = const_cast<Bytef*>(pagina.constBits());
  // RGB32 rows have no padding: 2480 x 3508 pixels give 34,799,360 bytes, handed to deflate in one
  // go.
  z.avail_in = static_cast<uInt>(pagina.sizeInBytes());
  for (int r = Z_OK; ok && r != Z_STREAM_END;) {
    z.next_out = bloco.data();
    z.avail_out = static_cast<uInt>(bloco.size());
    // All input is already there, hence Z_FINISH from the first call; Z_OK means only that the 1
    // MiB block filled up and another round is needed.
    r = deflate(&z, Z_FINISH);
    const auto n = static_cast<qint64>(bloco.size() - z.avail_out);
    ok = (r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR) &&
         saida.write(reinterpret_cast<const char*>(bloco.data()), n) == n;
  }
  deflateEnd(&z);
  // QFile buffers writes, so a full disk may show only at the flush.
  if (!ok || !saida.flush()) {
    saida.remove();
    guardadas_[static_cast<std::size_t>(indice)] = false;
    return false;
  }
  return true;
}

QImage* TPaginasImagem::Abre(int indice, QSize tamanho) {
  if (indice < 0 || indice >= MaximoPaginas) return nullptr;
  // The page being drawn keeps its bitmap when its size stays.
  if (indice == indiceAtual_ && atual_ && atual_->size() == tamanho) return &*atual_;
  // Same slot at another size: the old drawing is discarded, not stored.
  if (indice == indiceAtual_) {
    atual_.reset();
    indiceAtual_ = -1;
  }
  // The finished page's memory serves the new page: a fresh page-sized block costs
  // a page fault per 4 KiB.
  std::optional<QImage> anterior = std::move(atual_);
  // Moving from an optional leaves it engaged, so it has to be emptied explicitly.
  atual_.reset();
  if (anterior) GuardaPagina(*anterior);
  if (guardadas_[static_cast<std::size_t>(indice)]) {
    // Arquivo needs the flag still set, so the file goes first.
    QFile::remove(Arquivo(indice));
    guardadas_[static_cast<std::size_t>(indice)] = false;
  }
  if (anterior && anterior->size() == tamanho)
    atual_ = std::move(anterior);
  else
    atual_.emplace(tamanho, QImage::Format_RGB32);
  atual_->setDotsPerMeterX(11811);  // 300 dpi
  atual_->setDotsPerMeterY(11811);
  // Reused memory still shows the previous page.
  atual_->fill(Qt::white);
  indiceAtual_ = indice;
  return &*atual_;
}

bool TPaginasImagem::Ocupada(int indice) const {
  if (indice < 0 || indice >= MaximoPaginas) return false;
  return indice == indiceAtual_ || guardadas_[static_cast<std::size_t>(indice)];
}

QImage TPaginasImagem::Pagina(int indice) const {
  QImage pagina;
  LePagina(indice, pagina);
  return pagina;
}

bool TPaginasImagem::LePagina(int indice, QImage& destino) const {
  if (indice == indiceAtual_ && atual_) {
    destino = *atual_;
    return true;
  }
  const QString arquivo = Arquivo(indice);
  if (arquivo.isEmpty()) return false;
  QFile entrada(arquivo);
  if (!entrada.open(QIODevice::ReadOnly)) return false;
  QDataStream cabecalho(&entrada);
  qint32 largura = 0, altura = 0;
  cabecalho >> largura >> altura;
  // Bounds the allocation before the file's sizes are used; the largest, 20000 x 20000 x 4 = 1.6
  // GB, still fits zlib's 32-bit counter.
  if (largura <= 0 || altura <= 0 || largura > 20000 || altura > 20000) return false;
  if (destino.size() != QSize(largura, altura) || destino.format() != QImage::Format_RGB32)
    destino = QImage(largura, altura, QImage::Format_RGB32);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  // bits() detaches an image that shares its pixels, so other copies keep their contents.
  z.next_out = destino.bits();
  z.avail_out = static_cast<uInt>(destino.sizeInBytes());
  std::vector<Bytef> bloco(1 << 20);
  int r = Z_OK;
  while (r == Z_OK) {
    const qint64 lidos =
        entrada.read(reinterpret_cast<char*>(bloco.data()), static_cast<qint64>(bloco.size()));
    if (lidos <= 0) break;
    z.next_in = bloco.data();
    z.avail_in = static_cast<uInt>(lidos);
    r = inflate(&z, Z_NO_FLUSH);
  }
  // Both tests are needed: a short page leaves room in the buffer, a long or truncated stream does
  // not reach its end.
  const bool ok = r == Z_STREAM_END && z.avail_out == 0;
  inflateEnd(&z);
  if (!ok) {
    destino = QImage();
    return false;
  }
  destino.setDotsPerMeterX(11811);
  destino.setDotsPerMeterY(11811);
  return true;
}

void TPaginasImagem::Limpa() {
  atual_.reset();
  indiceAtual_ = -1;
  guardadas_.fill(false);
  pasta_.reset();  // removes the folder and its files
}
