#pragma once

#include <array>

#include "TCanalPanel.h"

// A rhythm-page trace: a panel trace carrying the state the rhythm window keeps for the
// strip it shows.
class TCanalRitmo : public TCanalPanel {
 public:
  TCanalRitmo(TPanel* painel, const TAreaTracado& area, int linhaDeBase, const TEscalasTracado& escalas = {});

  int InicioNoRegistro = 0;  // first sample shown, within the stored strip
  int IndiceRegistro = 0;    // stored strip shown
  int InicioDestaque = 0;
  int TamanhoDestaque = 0;
  bool Visivel = true;
  bool Destacado = false;
  int FrequenciaCardiaca = 0;
  int CanalRitmo = 0;  // lead 0 .. 12
  std::array<int, 13> Sensibilidades;
  int Minutos = 0, Segundos = 0;
  int SegundosTotais = 0;
  int Fase = 30;
  bool FiltroRede = false;
  bool FiltroMuscular = false;
};
