#pragma once

#include <QImage>
#include <QString>

// Writes an image as a GIF file with a 256-colour palette (giflib).
bool GravaGIF(const QImage& imagem, const QString& arquivo);
