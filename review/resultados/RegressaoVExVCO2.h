#pragma once

#include <utility>
#include <vector>

// Least-squares line VE = a * VCO2 + b and its correlation r over gas samples
// (x = VCO2, y = VE), in single precision. Degenerate data give 0 for what it
// cannot define; r stays within [-1, 1]; no NaN or infinity comes out.
struct RegressaoVExVCO2 {
  float a = 0;  // slope
  float b = 0;  // intercept
  float r = 0;  // correlation
};
RegressaoVExVCO2 CalculaRegressaoVExVCO2(const std::vector<std::pair<float, float>>& pontos);

// Markers of the slope window.
constexpr int MarcadorInicio = 3;
constexpr int MarcadorFim = 4;
constexpr int MarcadorLimite = 8;

// Whether a marker drag to record r is accepted. f is the marker's record before
// the move; p3, p4, p8 the records of the start, end and limit markers.
bool MovimentoMarcadorAceito(int marcador, int r, int f, int p3, int p4, int p8);

// Whether the stored gas markers (start, end, limit record numbers) are loaded:
// only for a stored exam under review (console mode 20) and when they still
// lie inside the samples, start before end.
bool CarregaMarcadoresArmazenados(int modoConsole, int amostras, int inicio, int fim, int limite);
