#pragma once

// Screen and sampling scales that the trace renderers need, copied by their owner from
// the settings object and the sampling-rate constants.
struct TEscalasTracado {
  int TaxaDeAmostragem = 600;            // samples per second
  float PxPorCm_Largura = 40;            // horizontal screen calibration
  float TaxaAmplitudeVideo_Amostra = 5;  // sample units per pixel at 10 mm/mV
  int ValorMaximoAmostra = 2047;         // device sample limit

  // Samples per pixel at a paper speed in mm/s; 0 for a speed or calibration <= 0.
  float EscalaDeDescarte(float velocidade) const {
    if (!(velocidade > 0) || !(PxPorCm_Largura > 0)) return 0;
    return static_cast<float>(TaxaDeAmostragem / (velocidade * 0.04) / (PxPorCm_Largura * 2.5));
  }
};
