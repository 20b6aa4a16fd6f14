#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

// Events of the analyzer message (WM_EVENTO_ANALISADOR).
enum EventoAnalisador {
  EV_ANALISADOR_PARADO = 10,
  EV_ANALISADOR_RESULTADO = 20,
  EV_ANALISADOR_MEDINDO = 30,
  EV_ANALISADOR_FALHA = 40,
  EV_ANALISADOR_BOTOES_OFF = 60,
  EV_ANALISADOR_BOTOES_ON = 70,
  EV_ANALISADOR_DISPLAY = 80,
};

// Whether the console reads an analyzer of that type ("Tipo Analisador") on its own serial port:
// types 0 to 4; the others go through their maker's program or driver.
inline bool AnalisadorNaPortaSerial(int tipo) { return tipo >= 0 && tipo < 5; }

// The stream parser of a serial analyzer read by the console: bytes in; commands, events
// and the result fields out. The time-out counts ticks of 100 ms.
class TParserAnalisador {
 public:
  virtual ~TParserAnalisador() = default;

  int Estado = 0;    // EstadoRecepcaoAnalisador
  int Timeout = -1;  // TimeoutAnalisador: ticks left, -1 or 0 off
  float VO2 = 0, VCO2 = 0, VE = 0, FR = -1;

  std::function<void(char comando)> Envia;
  std::function<void(int evento)> PostaEvento;
  std::function<void()> MarcaAmostra;  // sample timing of a result about to come

  virtual void Recebe(std::uint8_t byte) = 0;
  void Recebe(const QByteArray& bytes);
  // One tick of the time-out timer: at 0 the failure event goes out.
  virtual void Tick();
  // The port was opened again after its device went away: what the loss cut is not read on.
  virtual void Retoma() {}

  // The buttons' first commands.
  void ComandoInicia() { Comanda('D', 80); }
  void ComandoTermina() { Comanda('E', 10); }
  void ComandoCalibra() { Comanda('E', 30); }

 protected:
  void Comanda(char comando, int proximoEstado);
  void Posta(int evento);
  void Manda(char comando);
};
