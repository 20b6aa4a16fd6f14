#pragma once

#include <cmath>
#include <cstdint>

// What the acquisition object takes from the settings when it is created.
struct TConfiguracaoEletro {
  int Taxa = 600;                      // samples per second (300 or 600)
  float PxPorCmLargura = 37.8f;        // calibrated horizontal pixels per cm of the screen
  int FrequenciaRede = 60;             // 60 selects the 60 Hz filters, anything else 50 Hz
  int CanalFCMedia = 1;                // "NumeroCanalFCMedia"
  std::int16_t LimiteAmostra = 10000;  // filler of averaged beats past their valid length
  int IntervaloLeitura = 20;           // "IntervaloTimerEletro", ms per thread turn
  int NumeroDerivacoes = 13;           // "NumeroDerivacoes"
  int NumeroCanalRitmo = 1;            // "NumeroCanalRitmo"

  int Fator() const { return Taxa / 300; }
  int AmostrasRegistro() const { return 2200 * Fator(); }
  int AmostrasMedia() const { return 240 * Fator(); }
  // QRS threshold decay in units of 1/131072.
  int FatorDecaimento() const { return static_cast<int>(std::pow(0.9921875, 1.0 / Fator()) * 131072.0); }
  // Samples per screen pixel at a sweep of mmPorSegundo.
  float EscalaDescarte(float mmPorSegundo) const {
    return static_cast<float>(Taxa) / (mmPorSegundo * 0.04f) / (PxPorCmLargura * 2.5f);
  }
};
