#pragma once

#include <QString>
#include <cstdint>

// Console state the acquisition thread stores with each rhythm strip,
// published by the GUI thread.
struct TEstadoConsoleEletro {
  std::int32_t Fase = 0;
  std::int32_t Estagio = -1;  // stage code
  float Velocidade = 0, Elevacao = 0;
  std::int32_t Minutos = 0, Segundos = 0, SegundosTotal = 0;
};

// What the console knows when it works out the stage code, speed and grade.
struct TEntradaEstagioEletro {
  int Fase = 0;
  int IndiceManobra = 0;
  int NumeroEstagio = 0;                               // current ESTAGIOS row
  bool Esteira = true;                                 // "TipoErgometro" 0
  bool ControleAutomatico = true;                      // "ControleAutomatico"
  bool UnidadeMph = true;                              // "UnidadeVelocidade" 0
  QString TextoVelocidade, TextoInclinacao;            // the console's entry boxes
  float VelocidadeEsteira = 0, InclinacaoEsteira = 0;  // the treadmill driver's current values
  float VelocidadeEstagio = 0, ElevacaoEstagio = 0;    // ESTAGIOS.VELOCIDADE and ELEVACAO
  bool ProtocoloMph = false;                           // PROTOCOLOS.TIPO_VELOCIDADE is "mph"
};

// Fills Fase, Estagio, Velocidade and Elevacao of estado from the entry;
// speed and grade stay as they were where the rules leave them.
void AplicaEstagioEletro(const TEntradaEstagioEletro& e, TEstadoConsoleEletro& estado);
