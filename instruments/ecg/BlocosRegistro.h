#pragma once

#include <QString>
#include <vector>

// Channels stored, block after block, in a record's AMOSTRAS and MEDIAS for a
// lead count: 13 all; 12 the first twelve (MEDIAS adds the rhythm channel's
// beat); 3 channels 0, 1 and 6; otherwise channel 0.
struct BlocosRegistro {
  std::vector<int> Amostras, Medias;
};

BlocosRegistro BlocosDoRegistro(int derivacoes, int canalRitmo);

// The first channel that a record's blobs, cut short, leave without its block (the samples
// checked before the beats); -1 when both hold every block or a blob is empty. bytesAmostras and
// bytesMedias are the blobs' sizes, s and m the samples per block.
int CanalIncompleto(const BlocosRegistro& blocos, int bytesAmostras, int bytesMedias, int s, int m);
// How a record cut short is said, on screen and on paper; canal is 0-based.
QString TextoRegistroIncompleto(int canal);
// How a record without samples is said, on screen and on paper.
QString TextoRegistroSemAmostras();
// The paper speed (mm/s) a record is drawn at, on screen and on paper, from its stored VELOCIDADE:
// 50 when 50, 25 for any other value (0 when it was never stored).
int VelocidadeDoRegistro(int velocidade);
// How that speed is named beside the record, on screen and on paper: "25 mm/s".
QString TextoVelocidadeDoRegistro(int velocidade);
