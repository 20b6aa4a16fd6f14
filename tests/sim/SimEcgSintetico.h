#pragma once

#include <array>
#include <cstdint>

// Synthetic 12-lead ECG for the acquisition simulators and tests: P, QRS and T
// waves at a chosen heart rate and amplitude, with optional uniform noise.
struct TParametrosEcg {
  double Bpm = 75;
  double AmplitudeMv = 1.0;  // R wave in lead II
  double RuidoMv = 0;        // peak uniform noise
  double STmV = 0;           // ST segment shift in lead II (scaled per lead like the waves)
  int Taxa = 600;
  double Unidades1mV = 200;
  std::uint32_t Semente = 1;
};

class SimEcgSintetico {
 public:
  // Received channels in frame order: DI, DII, channel 12, V1..V6.
  static constexpr int NCanais = 9;
  static constexpr std::array<int, NCanais> CanaisEletro = {0, 1, 12, 6, 7, 8, 9, 10, 11};

  explicit SimEcgSintetico(const TParametrosEcg& p);
  // Next sample in module units, in the order of CanaisEletro.
  std::array<int, NCanais> Proxima();
  // Sample index at which the next R peak of beat k (from 0) falls.
  long long AmostraDoPicoR(long long k) const;

 private:
  double Ruido();

  TParametrosEcg p_;
  long long n_ = 0;
  std::uint32_t estado_;
};
