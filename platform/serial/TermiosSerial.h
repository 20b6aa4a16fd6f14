#pragma once

#include <termios.h>

#include "VaComm.h"

// Line settings of a serial port and their termios form.
struct TLinhaSerial {
  int baud = 9600;
  int bits = 8;  // 7 or 8
  TParidade paridade = TParidade::Nenhuma;
  int parada = 1;  // stop bits, 1 or 2
};

// Speed constant of a baud rate; false when the rate is not one termios knows.
bool VelocidadeTermios(int baud, speed_t& velocidade);

// Raw binary line (no echo, no translation, no flow control, receiver on, modem lines
// ignored) with the given settings, on top of t. False, leaving t untouched, when a value
// is not supported.
bool MontaTermios(const TLinhaSerial& linha, termios& t);

// Whether the device holds the requested line but for the character format it forces (a
// pseudo-terminal keeps 8 bits without parity whatever is asked, and refuses a request that
// would change nothing else).
bool LinhaMantidaSemFormato(const termios& pedida, const termios& atual);
