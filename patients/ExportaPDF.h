#pragma once

#include <QImage>
#include <QString>
#include <functional>

// The rendered report pages an export reads, one at a time (a page image is
// tens of megabytes).
struct TPaginasExportacao {
  int Quantidade = 0;
  std::function<QImage(int indice)> Pagina;
};

// A page image as a 300-dpi TIFF file; false when it could not be written.
bool SalvaBitmapComoTIFF(const QImage& pagina, const QString& caminho);

// base + ".pdf": PDF 1.4, compressed streams, one page per image with the
// image's TIFF copy (base + "_" + i + ".tif") drawn at the origin on a media
// box of its pixels x 0.24 points. Library failures are told to the user
// ("Falha..."); false when the PDF was not finished.
bool ExportaPDF(const TPaginasExportacao& paginas, const QString& base);
