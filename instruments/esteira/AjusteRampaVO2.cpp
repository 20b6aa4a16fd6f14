/*
 * Solves one linear oxygen-uptake equation in both directions, so that speed or grade can be
 * recomputed while the uptake stays put.
 */
#include "AjusteRampaVO2.h"

#include <algorithm>
#include <cmath>

TCoeficientesVO2 CoeficientesVO2(int tipoExercicio) {
  if (tipoExercicio == 1) return {3.35f, 0.15075f};
  return {1.675f, 0.3015f};
}

float VO2Esteira(const TCoeficientesVO2& c, float velocidade, float inclinacao) {
  return c.A * velocidade + c.B * velocidade * inclinacao + 3.5f;
}

float InclinacaoParaVO2(const TCoeficientesVO2& c, float vo2, float v, float inclinacaoMaxima) {
  if (v == 0) return inclinacaoMaxima;
  const float x = (vo2 - c.A * v - 3.5f) / (c.B * v);
  // Doubling before the truncation gives half-point steps: 3.3 becomes 7.1, is cut to 7 and yields
  // 3.5.
  const float g = static_cast<float>(std::trunc(static_cast<double>(x) * 2 + 0.5) * 0.5);
  return std::clamp(g, 0.0f, inclinacaoMaxima);
}

float VelocidadeParaVO2(const TCoeficientesVO2& c, float vo2, float g, float velocidadeMaxima) {
  return std::clamp((vo2 - 3.5f) / (c.B * g + c.A), 0.0f, velocidadeMaxima);
}
