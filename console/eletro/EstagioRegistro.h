#pragma once

#include <QString>

#include "TEstadoConsoleEletro.h"

// What the console knows for the speed and grade (or cycle load) of a record.
struct TEntradaVelocidadeRegistro : TEntradaEstagioEletro {
  bool Rampa = false;  // PROTOCOLOS.TIPO is "Rampa"
  float VelocidadeRampa = 0, InclinacaoRampa = 0, CargaAtual = 0;
};

// Stage code stored with records: the same rule the acquisition thread gets.
int CodigoDoEstagio(int fase, int indiceManobra, int numeroEstagio);
// Speed (km/h, or load in W) and grade in %; false in phases that set nothing.
bool PegaVelocidadeInclinacao(const TEntradaVelocidadeRegistro& e, float& velocidade, float& inclinacao);
// Caption of a stage code: maneuvers, pre-exercise, recovery, or speed and grade (load).
QString TextoDoEstagio(int codigo, float velocidade, float inclinacao, bool cicloergometro, bool unidadeMph);
