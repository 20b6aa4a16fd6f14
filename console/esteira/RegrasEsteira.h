#pragma once

#include <QString>

#include "EstagiosProtocolo.h"

// Rules of the console's treadmill entries and ramps, without widgets.

constexpr float CargaMaximaBicicleta = 1000;

// An entry's number checked against its limits: the value kept (km/h, W or %), the text
// the entry shows, or, refused, the message and the previous text.
struct TEntradaEsteira {
  bool Aceita = false;
  float Valor = 0;
  QString Texto;
  QString Mensagem;
};
// The text of the speed (km/h kept, shown in mph with unidadeVelocidade 0) or load in force.
QString TextoVelocidadeEmVigor(float valor, bool bicicleta, int unidadeVelocidade);
QString TextoInclinacaoEmVigor(float valor);
// Speed (treadmill, km/h or mph by unidadeVelocidade: 0 mph) or load (cycle ergometer).
TEntradaEsteira AvaliaEntradaVelocidade(double numero, float anterior, bool bicicleta, int unidadeVelocidade,
                                        float velocidadeMaxima);
TEntradaEsteira AvaliaEntradaInclinacao(double numero, float anterior, float inclinacaoMaxima);

// One ramp step: the value rises by passo while the final value is more than a step
// away, or, when the protocol ramps the quantity (passos not 0), up to the maximum.
// False when it does not move.
bool PassoRampa(float& valor, float final, int passos, float maximo, float passo);
inline bool PassoRampaVelocidade(float& v, float final, int passos, float maxima) {
  return PassoRampa(v, final, passos, maxima, 0.1f);
}
inline bool PassoRampaInclinacao(float& g, float final, int passos, float maxima) {
  return PassoRampa(g, final, passos, maxima, 0.5f);
}
inline bool PassoRampaCarga(float& carga, float final, int passos) {
  return PassoRampa(carga, final, passos, CargaMaximaBicicleta, 5.0f);
}
