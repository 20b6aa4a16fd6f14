#pragma once

#include <cstdint>

#include "TValoresProporcionaisAAmostragem.h"

class TpFrmDialogoConfigGerais;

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

  // The current sampling rate and the settings object's values.
  static TConfiguracaoEletro DasConfiguracoes(const TpFrmDialogoConfigGerais& c);

  TValoresAmostragem Valores() const { return TValoresProporcionaisAAmostragem::CalculaValores(Taxa); }
  int Fator() const { return Valores().FatorProporcional; }
  int AmostrasRegistro() const { return Valores().AmostrasRegistro; }
  int AmostrasMedia() const { return Valores().AmostrasMedia; }
  // QRS threshold decay in units of 1/131072.
  int FatorDecaimento() const { return Valores().FatorDecaimento; }
  // Samples per screen pixel at a sweep of mmPorSegundo.
  float EscalaDescarte(float mmPorSegundo) const {
    return static_cast<float>(Taxa) / (mmPorSegundo * 0.04f) / (PxPorCmLargura * 2.5f);
  }
};
