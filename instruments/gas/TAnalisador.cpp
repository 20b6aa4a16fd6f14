/*
 * Owns the analyzer's serial port, sets its line parameters and records its condition in estado_.
 * Fecha calls the virtual Termina while the port is still open, so that a derived class can send
 * its stop command.
 */
#include "TAnalisador.h"

#include "VaComm.h"

TAnalisador::TAnalisador() : porta_(std::make_unique<TVaComm>()) {
  porta_->SetBaudrate(38400);
  porta_->SetDatabits(8);
  porta_->SetParity(TParidade::Nenhuma);
  porta_->SetStopbits(1);
  porta_->SetReadBufSize(128);
}

TAnalisador::~TAnalisador() {
  if (porta_->Active()) porta_->Close();
}

bool TAnalisador::Abre() {
  // An open port keeps its number; a changed Porta counts at the next opening.
  if (porta_->Active()) return true;
  porta_->SetPortNum(Porta);
  if (porta_->Open()) {
    porta_->SetDTR(true);
    porta_->SetRTS(true);
    estado_ |= BitPortaAberta;
    return true;
  }
  estado_ &= ~BitPortaAberta;
  return false;
}

bool TAnalisador::Fecha() {
  if (!porta_->Active()) return false;
  const bool resultado = Termina();
  porta_->Close();
  estado_ = 0;
  return resultado;
}

bool TAnalisador::Inicia() { return true; }

bool TAnalisador::Termina() { return true; }
