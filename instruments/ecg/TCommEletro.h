#pragma once

#include <QString>
#include <cstdint>

// Byte pipe to an acquisition module; every operation returns 0 on success.
class TCommEletro {
 public:
  virtual ~TCommEletro() = default;
  virtual int Abre() = 0;
  virtual void Fecha() = 0;
  virtual int Descarrega(bool transmissao, bool recepcao) = 0;
  virtual int Purga() = 0;
  virtual int Le(void* buffer, unsigned n, unsigned& lidos) = 0;
  // A read that waits at most prazoMs for its first byte; links without such a wait read plainly.
  virtual int LeComPrazo(void* buffer, unsigned n, unsigned& lidos, int /*prazoMs*/) {
    return Le(buffer, n, lidos);
  }
  virtual int Escreve(const void* buffer, unsigned n, unsigned& escritos) = 0;
  virtual int EscreveByte(std::uint8_t byte) = 0;
  virtual int Reconecta() = 0;
  virtual int BytesDisponiveis(unsigned& n, unsigned& status) = 0;

  int Handle() const { return handle_; }
  QString NumeroDeSerie() const { return serie_; }

 protected:
  int handle_ = -1;
  QString serie_;
};
