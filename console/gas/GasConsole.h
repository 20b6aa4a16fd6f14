#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "AmostraGasConsole.h"
#include "ProtocoloOximetro.h"
#include "ResultadoGas.h"
#include "TParserAnalisador.h"

class QTimer;
class TMetaSoft;
class TMetalyzerII;
class TVaComm;

// The console's analyzer and oximeter side: ports, parsers, drivers and the running
// values of the gas analysis. Owned by the main window; GUI thread, but the pending
// result, which a driver's timer thread may fill.
struct TGasConsole {
  TGasConsole();
  ~TGasConsole();

  int Tipo = -1;  // analyzer type the set-up ran for
  TVaComm* pComAnalisador = nullptr;
  QTimer* pTimerTimeoutAnalisador = nullptr;
  QTimer* pTimerPortaAnalisador = nullptr;    // watches the serial analyzer's line (types 0 to 3)
  std::unique_ptr<TParserAnalisador> Parser;  // types 0 to 3
  std::unique_ptr<TMetalyzerII> Metalyzer;    // type 4
  std::unique_ptr<TMetaSoft> MetaSoft;        // types 5 to 7
  int EstadoSemParser = 0;                    // EstadoRecepcaoAnalisador of types 4 to 7

  bool AnalisadorEmReset = false;
  int NumeroAmostraGas = 0;
  bool PrimeiraAmostraGas = true;
  TVO2Minimo VO2Minimo;  // with its own first-VO2 flag
  TCalorimetria Calorimetria;
  ResultadoGas Atual;
  CaloriasMinuto CaloriasAtuais;
  bool Esperando = false;  // a button or the ambient fetch waits processing events
  // Longest wait for the ambient reply (ms).
  int LimiteAmbiente = 10000;

  // A result handed over by a driver (any thread) with the instant it arrived.
  void GuardaResultado(const ResultadoGas& r, long long instanteMs);
  bool PegaResultado(ResultadoGas& r, long long& instanteMs);

  TVaComm* pComOximetro = nullptr;
  QTimer* pTimerTimeoutOximetro = nullptr;
  std::unique_ptr<ProtocoloOximetro> Oximetro;

 private:
  std::mutex mutex_;
  bool temPendente_ = false;
  ResultadoGas pendente_;
  long long instantePendente_ = 0;
};

// Monotonic milliseconds of the result instants.
long long InstanteGasMs();
