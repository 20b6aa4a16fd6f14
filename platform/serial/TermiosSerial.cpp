/*
 * Turns line settings into a raw termios structure and compares a requested structure with the one
 * a device holds. Nothing here opens or configures a port: the caller supplies the current
 * settings and applies the result.
 */
#include "TermiosSerial.h"

#include <array>
#include <utility>

bool VelocidadeTermios(int baud, speed_t& velocidade) {
  static constexpr std::array<std::pair<int, speed_t>, 19> tabela{{
      {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
  }};
  for (const auto& [taxa, constante] : tabela)
    if (taxa == baud) {
      velocidade = constante;
      return true;
    }
  return false;
}

bool MontaTermios(const TLinhaSerial& linha, termios& t) {
  speed_t velocidade{};
  if (!VelocidadeTermios(linha.baud, velocidade)) return false;
  if (linha.bits != 7 && linha.bits != 8) return false;
  if (linha.parada != 1 && linha.parada != 2) return false;

  // Built on a copy, so a speed refused further down leaves t as it was.
  termios novo = t;
  cfmakeraw(&novo);
  novo.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  // Cleared before setting, since size, parity and stop bits left in t would otherwise mix with
  // the new ones.
  novo.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  novo.c_cflag |= CLOCAL | CREAD | (linha.bits == 7 ? CS7 : CS8);
  if (linha.paridade != TParidade::Nenhuma) {
    novo.c_cflag |= PARENB;
    if (linha.paridade == TParidade::Impar) novo.c_cflag |= PARODD;
  }
  if (linha.parada == 2) novo.c_cflag |= CSTOPB;
  // With both at zero a read returns at once, even with no bytes.
  novo.c_cc[VMIN] = 0;
  novo.c_cc[VTIME] = 0;
  if (cfsetispeed(&novo, velocidade) != 0 || cfsetospeed(&novo, velocidade) != 0) return false;
  t = novo;
  return true;
}

bool LinhaMantidaSemFormato(const termios& pedida, const termios& atual) {
  // Size and parity enable are left out: a 7E1 request matches a line held at 8N1. Stop bits and
  // PARODD must still agree.
  const tcflag_t formato = CSIZE | PARENB;
  return cfgetispeed(&pedida) == cfgetispeed(&atual) && cfgetospeed(&pedida) == cfgetospeed(&atual) &&
         pedida.c_iflag == atual.c_iflag && pedida.c_oflag == atual.c_oflag && pedida.c_lflag == atual.c_lflag &&
         (pedida.c_cflag & ~formato) == (atual.c_cflag & ~formato) && pedida.c_cc[VMIN] == atual.c_cc[VMIN] &&
         pedida.c_cc[VTIME] == atual.c_cc[VTIME];
}
