#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "VaComm.h"

// Events of the oximeter message (WM_EVENTO_OXIMETRO).
enum EventoOximetro {
  EV_OXIMETRO_ALARME = 10,
  EV_OXIMETRO_AVISO = 20,
  EV_OXIMETRO_NORMAL = 30,
  EV_OXIMETRO_TIMEOUT = 40,
  EV_OXIMETRO_VALOR = 50,
};

// Line settings and stream family of each oximeter type ("Tipo Oximetro").
struct ModeloOximetro {
  const char* Nome;
  int Baud;
  int BitsDados;
  TParidade Paridade;
  int BitsParada;
  bool FamiliaB;
};
constexpr ModeloOximetro ModelosOximetro[] = {
    {"OxiScan", 4800, 8, TParidade::Impar, 1, false},
    {"3700", 1200, 7, TParidade::Impar, 1, true},
    {"3800", 9600, 8, TParidade::Nenhuma, 1, true},
};
const ModeloOximetro& ModeloDoOximetro(int tipo);  // an unknown type takes type 0

// Sets port number, the type's line settings, DTR/RTS and the receive buffer; opens.
bool AbrePortaOximetro(TVaComm& porta, int tipo, int numero);

// The oximeter's text stream: families A (type 0) and B (types 1 and 2), bytes in, events
// and SpO2Atual out. The time-out counts ticks of 100 ms.
class ProtocoloOximetro {
 public:
  explicit ProtocoloOximetro(int tipo) : familiaB_(ModeloDoOximetro(tipo).FamiliaB) {}

  int Estado = 0;    // EstadoRecepcaoOximetro (0 idle)
  int Timeout = -1;  // TimeoutOximetro
  QString Texto;     // TextoOximetro
  float SpO2Atual = -1;

  std::function<void(int evento)> PostaEvento;

  void Recebe(std::uint8_t byte);
  void Recebe(const QByteArray& bytes);
  // One tick of the time-out timer: at 0 event 40 goes out.
  void Tick();
  // What event 40 does to the parser: value dropped, time-out off, state 10 in a live test.
  void Reinicia(bool aoVivo);

 private:
  void RecebeA(std::uint8_t byte);
  void RecebeB(std::uint8_t byte);
  // The saturation field: two characters, a third only while the value stays within 100.
  // True when the field is complete (consumido tells whether this byte went into it).
  bool CampoSaturacao(std::uint8_t byte, bool& consumido);
  void ComecaCampo();  // the saturation field starts
  void Posta(int evento);

  bool familiaB_;
  int contador_ = 0;
};
