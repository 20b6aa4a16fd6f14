#pragma once

#include <QImage>
#include <QString>

// The help pages of the measurements window, one per field (0 STJ, 1 ST,
// 2 InclST, 3 Amp R, 4 FC): heading, instructions, the caption of the example
// and the example picture, drawn here: a synthetic ECG with the points the
// user marks numbered in order.
QString TituloAjudaMedida(int campo);
QString InstrucaoAjudaMedida(int campo);
QString LegendaAjudaMedida(int campo);
QImage FiguraAjudaMedida(int campo);

// Colours of the example: trace and numbered marks.
constexpr QRgb CorTracadoAjuda = 0xFF000000;
constexpr QRgb CorMarcaAjuda = 0xFFD00000;
