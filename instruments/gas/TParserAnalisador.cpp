/*
 * Common part of the serial analyzer parsers: a command arms a time-out of 20 ticks (2 s) and
 * moves the state on; callbacks left empty are skipped.
 */
#include "TParserAnalisador.h"

void TParserAnalisador::Recebe(const QByteArray& bytes) {
  for (char c : bytes) Recebe(static_cast<std::uint8_t>(c));
}

void TParserAnalisador::Tick() {
  if (Timeout <= 0) return;
  if (--Timeout == 0) Posta(EV_ANALISADOR_FALHA);
}

void TParserAnalisador::Comanda(char comando, int proximoEstado) {
  Timeout = 20;
  Manda(comando);
  Estado = proximoEstado;
}

void TParserAnalisador::Posta(int evento) {
  if (PostaEvento) PostaEvento(evento);
}

void TParserAnalisador::Manda(char comando) {
  if (Envia) Envia(comando);
}
