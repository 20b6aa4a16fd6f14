#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Rules of the measurements on a stored record and of the fiducial points,
// apart from the windows.

// Channel of a lead in the 13-value blobs: the third lead of a 3-lead exam is
// channel 6.
int CanalDaDerivacao(int derivacoes, int derivacao);

// J-to-Y distance in samples by rule: 0 R-R/16, 1 R-R/8 (0 without a heart
// rate), 2 80 ms.
int DistanciaJY(int modo, int taxa, int fc);

// |x2 - x1| in ms at taxa samples per second.
double DeltaTempoMs(int x1, int x2, int taxa);

// "Delta X:  " and the whole ms between two sample positions; "Delta Y:  " and
// the difference of two sample values at umMV sample units per mV, in mV or in
// mm (10 mm/mV).
QString TextoDeltaX(int x1, int x2, int taxa);
QString TextoDeltaY(int y1, int y2, double umMV, bool mm);

// Heart rate from two R-R intervals of dt ms.
int FCDeDoisIntervalos(double dtMs);

// The averaged beat shown over 2*m samples, its cm valid samples in the
// middle, the first and last held at both sides. cm is clamped to 0..m.
std::vector<int16_t> MediaDeExibicao(const int16_t* media, int m, int cm);

// Next field after a completed measurement: STJ, ST, Amp R, FC, STJ.
int ProximoCampoMedida(int campo);

// A decimal text as a number, trying the other separator when it fails.
bool LeNumeroMedida(const QString& texto, double& valor);

// Five labels of an amplitude range (top to bottom) and the time labels
// (five or three) of a time range.
QStringList RotulosAmplitude(double topoMicroV, double baseMicroV, bool mm);
QStringList RotulosTempo(double inicioMs, double fimMs, int quantos);

// Fiducial points: the R peak of a beat (the first largest sample of 20*f
// samples from n*10/25 - 10*f), the default offsets and an offset in ms as shown.
int PicoRDaMedia(const int16_t* media, int n, int f);
int PosicaoISPPadrao(int f);
int PosicaoPTJPadrao(int f);
QString TextoMsFiducial(int amostras, int taxa);
// Index of the nearest of the points to (x, y); a tie keeps the earlier.
int CursorMaisProximo(const std::vector<std::pair<int, int>>& centros, int x, int y);
