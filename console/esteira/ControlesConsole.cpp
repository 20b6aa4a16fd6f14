/*
 * Decides what follows from the controls dialog and the phase button, as plain functions of their
 * arguments.
 */
#include "ControlesConsole.h"

#include <algorithm>

AcaoBeep DecideBeep(bool caixaMarcada, bool configuracao) { return {caixaMarcada, caixaMarcada != configuracao}; }

AjusteRampa AjustaRampa(float velocidadeRampa, float velocidadeFinal, float ajustada) {
  AjusteRampa a;
  a.VelocidadeFinal = velocidadeFinal;
  // The 0.099 limit lets a remaining rise of 0.1 count despite float error.
  if (velocidadeFinal - velocidadeRampa < 0.099f || ajustada <= velocidadeRampa) a.VelocidadeFinal = ajustada;
  a.VelocidadeRampa = ajustada;
  // Steps are 0.1 each, rounded: final 8.0 and adjusted 6.0 give 20. A new speed above the final
  // one gives 0.
  a.PassosVelocidade = std::max(0, static_cast<int>((a.VelocidadeFinal - ajustada) * 10 + 0.5f));
  return a;
}

int IntervaloRampaMs(float segundosPorPasso) { return static_cast<int>(segundosPorPasso * 1000.0f); }

int FaseAposRepouso(bool utilizarTreinamento, int tipoErgometro, bool controleAutomatico) {
  if (!utilizarTreinamento) return 30;
  if (tipoErgometro == 1) return 20;
  return controleAutomatico ? 20 : 30;
}
