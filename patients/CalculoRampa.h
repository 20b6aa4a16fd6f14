#pragma once

#include <QString>

#include "TAtomico.h"

// The individual ramp: start and end values, step counts, step intervals and
// rates, in single precision. Speeds in km/h, grades in %, loads in W, VO2 in
// ml/kg/min, times in s. The console's ramp timers read the end values, step
// counts and intervals from their own thread.
class TCalculoRampa {
 public:
  float VelocidadeInicial = -1;  // -1: taken from the protocol
  TAtomico<float> VelocidadeFinal;
  float InclinacaoInicial = -1;
  TAtomico<float> InclinacaoFinal;
  float CargaInicial = -1;
  TAtomico<float> CargaFinal;
  float VO2Alvo = 0;
  float RazaoVelocidade = 0, RazaoInclinacao = 0, RazaoCarga = 0;  // per minute
  TAtomico<float> IntervaloVelocidade, IntervaloInclinacao, IntervaloCarga;
  TAtomico<int> PassosVelocidade, PassosInclinacao, PassosCarga;
  int DuracaoTeste = 0;
  int TipoRampa = 0;  // 0 walking, 1 running
  bool AjusteDuranteExame = false;
  float PesoPaciente = 0;

  // What the ramp works with: ergometer, treadmill limits, correction terms.
  bool Bicicleta = false;
  float VelocidadeMaxima = 0, InclinacaoMaxima = 0;
  float T1 = 1, T2 = 0;

  // Treadmill end point that reaches VO2Alvo; VO2Alvo becomes what it reaches.
  // The limit messages go through the dialog layer.
  void CalculaRampaPeloVO2();
  // Step counts, intervals and rates from the start and end values and the duration.
  void AtualizaTaxasDaRampa();
  // Cycle set-up from the predicted VO2max: the end load (0..1000 W) and the start
  // load not above it, VO2Alvo of the end load, then the rates.
  void PreparaBicicleta(float vo2MaxPrevisto);

  float VO2Esteira(float velocidade, float inclinacao) const;  // corrected, by TipoRampa
  float VO2Bicicleta(float carga) const;
  float CargaPeloVO2(float vo2) const;

  // "mm:ss": digits, ':' third; the text is cut to those five characters.
  static bool ConverteTempoMMSS(QString& texto, int& segundos);
};
