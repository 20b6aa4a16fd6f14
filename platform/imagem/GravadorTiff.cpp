/*
 * Packs each row into three bytes per pixel, dropping alpha, and passes it to libtiff, which
 * compresses it. The tags go first, since they fix the layout of the rows. Any failure after the
 * open removes the file.
 */
#include "GravadorTiff.h"

#include <tiffio.h>

#include <QFile>
#include <vector>

bool GravaTIFF(const QImage& imagem, const QString& arquivo, int ppp) {
  if (imagem.isNull() || ppp <= 0) return false;
  // 32-bit pages are packed row by row; other formats are converted once.
  const bool trintaDois = imagem.format() == QImage::Format_RGB32 || imagem.format() == QImage::Format_ARGB32;
  const QImage rgb = trintaDois ? imagem : imagem.convertToFormat(QImage::Format_RGB888);
  TIFF* tif = TIFFOpen(QFile::encodeName(arquivo).constData(), "w");
  if (!tif) return false;
  const auto largura = static_cast<uint32_t>(rgb.width()), altura = static_cast<uint32_t>(rgb.height());
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, largura);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, altura);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(ppp));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(ppp));
  // Asked for after the width, samples and bits are set, because the default strip height is
  // worked out from the bytes in a row.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  bool ok = true;
  std::vector<uchar> linha(static_cast<std::size_t>(largura) * 3);
  for (uint32_t y = 0; ok && y < altura; ++y) {
    if (trintaDois) {
      const auto* origem = reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(y)));
      for (uint32_t x = 0; x < largura; ++x) {
        linha[3 * x] = static_cast<uchar>(qRed(origem[x]));
        linha[3 * x + 1] = static_cast<uchar>(qGreen(origem[x]));
        linha[3 * x + 2] = static_cast<uchar>(qBlue(origem[x]));
      }
    } else {
      // Leaves out the scan line's padding (5 pixels are 15 bytes of 16), and gives libtiff a
      // buffer of its own, as the horizontal predictor may rewrite the row in place.
      std::copy_n(rgb.constScanLine(static_cast<int>(y)), linha.size(), linha.begin());
    }
    ok = TIFFWriteScanline(tif, linha.data(), y, 0) >= 0;
  }
  // TIFFClose returns nothing, so the flush is what reports a failure in writing the last data.
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  if (!ok) QFile::remove(arquivo);
  return ok;
}
