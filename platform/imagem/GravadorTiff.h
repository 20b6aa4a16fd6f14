#pragma once

#include <QImage>
#include <QString>

// Writes an image as a TIFF file: 8-bit RGB, LZW, ppp dots per inch. False when the
// file cannot be written (a partial file is removed).
bool GravaTIFF(const QImage& imagem, const QString& arquivo, int ppp = 300);
