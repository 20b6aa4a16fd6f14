/*
 * Prepares exam series for charting: axis steps and origins, measured ranges, a starting row and
 * decoded trend points.
 */
#include "EscalasGraficos.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Numbers.h"
#include "dvlGraph.h"

// Samples take 4 bytes: 480 bytes are 120 samples, giving 10 + 1 = 11.
int EscalaXGraficos(int bytesSerieFC) { return bytesSerieFC / 4 / 12 + 1; }

EixoYGrafico EixoYDaFaixa(int maior, int menor) {
  EixoYGrafico eixo;
  eixo.origem = menor;
  // Three steps cover the range plus 5%: 70 to 180 gives 38.5, cut to 38. Narrow ranges cut to 0
  // are raised to 1 below.
  if (maior != menor) eixo.escala = static_cast<int>(Trunc((maior - menor) * 1.05 / 3));
  if (eixo.escala == 0) eixo.escala = 1;
  return eixo;
}

std::optional<FaixaMedida> FaixaDosMedidos(const std::vector<float>& valores) {
  std::optional<FaixaMedida> faixa;
  for (const float v : valores) {
    if (std::isnan(v)) continue;
    const int valor = static_cast<int>(v);
    if (!faixa) faixa = FaixaMedida{valor, valor};
    faixa->menor = std::min(faixa->menor, valor);
    faixa->maior = std::max(faixa->maior, valor);
  }
  return faixa;
}

int LinhaInicialPressao(const std::vector<int>& fases) {
  const int total = static_cast<int>(fases.size());
  if (total == 0) return -1;
  if (total == 1) return 0;
  // Finds the first phase of 30 or more, or the last row, then steps back one: 10, 20, 30 gives
  // row 1.
  int linha = 0;
  while (linha < total - 1 && fases[linha] < 30) ++linha;
  return linha > 0 ? linha - 1 : 0;
}

std::vector<PontoTendencia> PontosTendencia(const QByteArray& serieFC, const QByteArray& serieST) {
  std::vector<PontoTendencia> pontos;
  const int quantos = static_cast<int>(serieFC.size() / 4);
  const int quantosST = static_cast<int>(serieST.size() / 4);
  pontos.reserve(quantos);
  // Declared outside the loop so a shorter ST series repeats its last value.
  float st = NaoMedido;
  for (int i = 0; i < quantos; ++i) {
    if (i < quantosST) {
      const quint32 bits = qFromLittleEndian<quint32>(serieST.constData() + 4 * i);
      std::memcpy(&st, &bits, sizeof st);
    }
    pontos.push_back({ValorMedido(qFromLittleEndian<qint32>(serieFC.constData() + 4 * i)), st});
  }
  return pontos;
}
