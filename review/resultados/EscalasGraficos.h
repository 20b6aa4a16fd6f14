#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

// X scale per division (minutes) of the result graphs for a heart-rate series
// of the given size in bytes (4 bytes a point, 4 points a minute).
int EscalaXGraficos(int bytesSerieFC);

// Y origin and scale per division of a graph showing values from menor to maior:
// three divisions with 5 % room; never a zero scale.
struct EixoYGrafico {
  int origem = 0;
  int escala = 1;
};
EixoYGrafico EixoYDaFaixa(int maior, int menor);

// Smallest and largest of the values measured (NaN: not measured); none when no value was, so that
// a value not measured never sets an axis.
struct FaixaMedida {
  int menor = 0;
  int maior = 0;
};
std::optional<FaixaMedida> FaixaDosMedidos(const std::vector<float>& valores);

// Fixed Y axis of the systolic/diastolic pressure graphs, on screen and on paper:
// 0 to 300 mmHg, the whole range a pressure entry accepts.
struct EixoPressao {
  static constexpr int origem = 0;
  static constexpr int escala = 100;
  static constexpr int divisoes = 3;
};

// First pressure row (0-based) drawn: with several rows, the one before the first
// row of phase 30 or more (the next-to-last when there is none); -1 without rows.
int LinhaInicialPressao(const std::vector<int>& fases);

// Points of the stored heart-rate (32-bit integers) and ST (32-bit floats) series,
// read in step until the heart-rate series ends. A value not measured is NaN: a heart
// rate of 0, a stored NaN ST; an ST value missing at the end repeats the previous one
// (not measured when there is none).
struct PontoTendencia {
  float fc = 0;
  float st = 0;
};
std::vector<PontoTendencia> PontosTendencia(const QByteArray& serieFC, const QByteArray& serieST);
