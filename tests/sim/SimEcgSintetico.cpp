#include "SimEcgSintetico.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::array<double, SimEcgSintetico::NCanais> EscalaDerivacao = {0.6, 1.0, 1.0, -0.5, 0.8,
                                                                          1.0, 1.2, 1.1, 0.9};
constexpr double PrimeiroPico = 0.2;  // s

double Gauss(double t, double sigma) { return std::exp(-0.5 * (t / sigma) * (t / sigma)); }

// 1 from inicio to fim after the R peak, with soft edges of 10 ms.
double Patamar(double t, double inicio, double fim) {
  if (t < inicio) return Gauss(t - inicio, 0.01);
  if (t > fim) return Gauss(t - fim, 0.01);
  return 1;
}
}  // namespace

SimEcgSintetico::SimEcgSintetico(const TParametrosEcg& p) : p_(p), estado_(p.Semente ? p.Semente : 1) {}

double SimEcgSintetico::Ruido() {
  estado_ = estado_ * 1664525u + 1013904223u;
  return (static_cast<double>(estado_ >> 8) / 16777216.0 * 2 - 1) * p_.RuidoMv;
}

long long SimEcgSintetico::AmostraDoPicoR(long long k) const {
  return std::llround((PrimeiroPico + k * 60.0 / p_.Bpm) * p_.Taxa);
}

std::array<int, SimEcgSintetico::NCanais> SimEcgSintetico::Proxima() {
  const double rr = 60.0 / p_.Bpm;
  const double t = static_cast<double>(n_++) / p_.Taxa - PrimeiroPico;
  double u = std::fmod(t, rr);
  if (u < 0) u += rr;
  if (u >= rr / 2) u -= rr;
  const double tOnda = 0.16 * std::min(1.0, rr / 0.6);
  double mv = 0;
  for (const double x : {u - rr, u, u + rr})
    mv += 0.12 * Gauss(x + tOnda, 0.02) - 0.1 * Gauss(x + 0.025, 0.008) + Gauss(x, 0.01) -
          0.2 * Gauss(x - 0.025, 0.008) + 0.3 * Gauss(x - 1.6 * tOnda, 0.04);
  double st = 0;
  if (p_.STmV != 0)
    for (const double x : {u - rr, u, u + rr}) st += p_.STmV * Patamar(x, 0.04, 1.25 * tOnda);
  std::array<int, NCanais> v{};
  for (int c = 0; c < NCanais; ++c)
    v[static_cast<std::size_t>(c)] = static_cast<int>(std::lround(
        ((mv * p_.AmplitudeMv + st) * EscalaDerivacao[static_cast<std::size_t>(c)] + Ruido()) * p_.Unidades1mV));
  return v;
}
