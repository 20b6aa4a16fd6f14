#pragma once

#include <termios.h>

#include <QByteArray>
#include <QString>
#include <cstddef>

// The device side of a serial line for simulators: a pseudo-terminal pair whose slave the
// program opens as its serial port (linked as COMn in PastaPortas()), while the simulator
// reads and writes the master. The pair keeps a slave descriptor of its own, so the line
// stays up while the program closes and reopens the port, and the program's line settings
// can be read back with TermiosEscravo(). Reads and writes may run on a simulator thread.
class PseudoTerminal {
 public:
  // Creates the pair; with porta > 0 also links it as COM<porta>. Valido() tells success.
  explicit PseudoTerminal(int porta = 0);
  ~PseudoTerminal();  // removes its link and closes both sides
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Valido() const { return mestre_ >= 0; }
  // Links COM<porta> in PastaPortas() (created when missing) to the slave, replacing any entry.
  bool LigaComoPorta(int porta);
  QString CaminhoEscravo() const { return escravo_; }
  int Mestre() const { return mestre_; }  // non-blocking
  termios TermiosEscravo() const;

  // Writes every byte, waiting for room; false when the line stays full for timeoutMs.
  bool EscreveBytes(const void* dados, std::size_t tamanho, int timeoutMs = 5000);
  bool Escreve(const QByteArray& dados, int timeoutMs = 5000);
  // Waits up to timeoutMs for something to read and returns up to maximo bytes (empty on time-out).
  QByteArray Le(std::size_t maximo, int timeoutMs);
  // Reads until n bytes came or timeoutMs passed; returns what came.
  QByteArray LeExato(std::size_t n, int timeoutMs);

  // Closes the device side: the program's port sees its device vanish.
  void Desliga();

 private:
  int mestre_ = -1;
  int escravoProprio_ = -1;
  QString escravo_;
  QString link_;
};
