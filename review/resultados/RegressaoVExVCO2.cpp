/*
 * Fits the line from running sums in one pass and takes the correlation from deviations in a
 * second; two plain rule checks for the slope window's markers follow.
 */
#include "RegressaoVExVCO2.h"

#include <algorithm>
#include <cmath>

namespace {
float FinitoOuZero(float valor) { return std::isfinite(valor) ? valor : 0.0f; }
}  // namespace

RegressaoVExVCO2 CalculaRegressaoVExVCO2(const std::vector<std::pair<float, float>>& pontos) {
  RegressaoVExVCO2 reta;
  const int quantos = static_cast<int>(pontos.size());
  if (quantos < 2) return reta;
  const float n = static_cast<float>(quantos);
  float sx = 0, sy = 0, sxy = 0, sx2 = 0, sy2 = 0;
  for (const auto& [x, y] : pontos) {
    sx += x;
    sy += y;
    sxy += x * y;
    sx2 += x * x;
    sy2 += y * y;
  }
  const float denominador = n * sx2 - sx * sx;
  if (denominador != 0.0f) {
    // For (1, 30) and (2, 60) the divisor is 2 * 5 - 3 * 3 = 1, so a = 2 * 150 - 3 * 90 = 30 and b
    // = 5 * 90 - 3 * 150 = 0.
    reta.a = FinitoOuZero((n * sxy - sx * sy) / denominador);
    reta.b = FinitoOuZero((sx2 * sy - sx * sxy) / denominador);
  }
  const float varianciaX = (sx2 - sx * sx / n) / (n - 1.0f);
  const float varianciaY = (sy2 - sy * sy / n) / (n - 1.0f);
  // Written as a negated test so that NaN also leaves here, with r still 0 and the slope kept.
  if (!(varianciaX > 0.0f) || !(varianciaY > 0.0f)) return reta;
  const float mx = sx / n;
  const float my = sy / n;
  float c = 0;
  for (const auto& [x, y] : pontos) c += (x - mx) * (y - my);
  const float divisor = (n - 1.0f) * std::sqrt(varianciaX) * std::sqrt(varianciaY);
  if (divisor != 0.0f) reta.r = std::clamp(FinitoOuZero(c / divisor), -1.0f, 1.0f);
  return reta;
}

bool MovimentoMarcadorAceito(int marcador, int r, int f, int p3, int p4, int p8) {
  if (r == f) return false;
  switch (marcador) {
    case MarcadorInicio:
      return r < p4;
    case MarcadorFim:
      // The end marker stays after the start and up to the limit; when it directly follows the
      // start, any move forward is accepted, even past the limit.
      return (p3 < r && r <= p8) || (p4 == p3 + 1 && r > f);
    case MarcadorLimite:
      if (p8 - p4 > 1 || p4 - p3 > 1) return r >= p4;
      return p8 - p4 == 1 && r > f;
    default:
      return false;
  }
}

bool CarregaMarcadoresArmazenados(int modoConsole, int amostras, int inicio, int fim, int limite) {
  if (modoConsole != 20 || amostras <= 0) return false;
  return 1 <= inicio && inicio < fim && fim <= amostras && 1 <= limite && limite <= amostras;
}
