/*
 * Reduces the image to at most 256 colours, then hands giflib the palette and one row of indices
 * at a time. The first failed step stops the writing, and a file already created is then removed.
 */
#include "GravadorGif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <QFile>
#include <vector>

bool GravaGIF(const QImage& imagem, const QString& arquivo) {
  if (imagem.isNull()) return false;
  const QImage indexada =
      imagem.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  const QList<QRgb> tabela = indexada.colorTable();
  // The map is made with 256 entries whatever the table holds: with 10 colours, the other 246 stay
  // black.
  std::vector<GifColorType> cores(256, GifColorType{0, 0, 0});
  for (int i = 0; i < tabela.size() && i < 256; ++i)
    cores[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(tabela[i])),
                                                      static_cast<GifByteType>(qGreen(tabela[i])),
                                                      static_cast<GifByteType>(qBlue(tabela[i]))};
  // Created with the mode every other file gets (0666 less the umask); the GIF
  // library's own open would make it 0600.
  const int descritor = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descritor < 0) return false;
  int erro = 0;
  GifFileType* gif = EGifOpenFileHandle(descritor, &erro);
  if (!gif) {
    ::close(descritor);
    QFile::remove(arquivo);
    return false;
  }
  ColorMapObject* mapa = GifMakeMapObject(256, cores.data());
  bool ok = mapa && EGifPutScreenDesc(gif, indexada.width(), indexada.height(), 8, 0, mapa) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, indexada.width(), indexada.height(), false, nullptr) == GIF_OK;
  std::vector<GifPixelType> linha(static_cast<std::size_t>(indexada.width()));
  for (int y = 0; ok && y < indexada.height(); ++y) {
    // Only the width is copied, as scan lines are padded to four bytes: a row of 5 pixels occupies
    // 8.
    std::copy_n(indexada.constScanLine(y), linha.size(), linha.begin());
    ok = EGifPutLine(gif, linha.data(), indexada.width()) == GIF_OK;
  }
  GifFreeMapObject(mapa);
  // The close comes before "&& ok" so that it runs after a failure too; it also closes the
  // descriptor.
  ok = EGifCloseFile(gif, &erro) == GIF_OK && ok;
  if (!ok) QFile::remove(arquivo);
  return ok;
}
