/*
 * Turns speeds and grades into the byte frames and numeric codes of several treadmill protocols,
 * and checks the answers of the two that carry a check value. The functions keep no state: a code
 * function gives a number that a frame function then packs. The RT300 and KR320 validators
 * recompute the same XOR or sum that the frame builders append, so both sides must change
 * together.
 */
#include "ProtocoloEsteira.h"

#include <algorithm>
#include <cmath>

namespace ProtocoloEsteira {

namespace {
char Digito(int valor) { return static_cast<char>('0' + valor % 10); }
}  // namespace

int Decimos(double valor) { return static_cast<int>(std::trunc(valor * 10.0 + 0.5)); }

QByteArray QuadroKT(int modelo, std::int16_t velocidade, std::uint8_t inclinacao) {
  QByteArray quadro;
  quadro.append(static_cast<char>(0xA0));
  // Without this high byte the speed must fit in 0..255, as the low eight bits are what remains of
  // it.
  if (modelo == 4) quadro.append(static_cast<char>((velocidade >> 8) & 0xFF));
  quadro.append(static_cast<char>(velocidade & 0xFF));
  quadro.append(static_cast<char>(inclinacao));
  return quadro;
}

QByteArray TextoEG700X(std::uint8_t comando, int valor) {
  QByteArray texto;
  texto.append(static_cast<char>(comando));
  // The clamp holds the field at four digits: 42 goes out as "0042" and a negative value as
  // "0000".
  texto.append(QByteArray::number(std::clamp(valor, 0, 9999)).rightJustified(4, '0'));
  return texto;
}

int VelocidadeEG700X(float kmh) {
  // 10 km/h gives 62.137 + 0.5, cut to 62, that is 6.2 mph.
  return static_cast<int>(std::trunc(static_cast<double>(kmh) * 10.0 * 0.62137119 + 0.5));
}

int InclinacaoEG700X(float grau) { return Decimos(grau); }

QByteArray QuadroTrackmaster(std::uint8_t comando, float valor) {
  // 12.34 becomes 123 and is sent as the digits 0123; the clamp tops the field at 99.9.
  const int n = std::clamp(Decimos(valor), 0, 999);
  QByteArray quadro;
  quadro.append(static_cast<char>(comando));
  quadro.append('0');
  quadro.append(Digito(n / 100));
  quadro.append(Digito(n / 10));
  quadro.append(Digito(n));
  return quadro;
}

int CodigoVelocidadeKelvanor(float kmh) {
  if (kmh == 0.0f) return 0;
  const double v = std::min(static_cast<double>(kmh), 21.0);
  // Code 0 is kept for a stopped belt, so 1.5 km/h maps to 1 and 18.0 to 166. A nonzero speed must
  // be at least 1.5.
  return static_cast<int>(std::trunc((v - 1.5) * 10.0 + 1.0 + 0.5));
}

int CodigoInclinacaoKelvanor(float grau) {
  const double g = std::clamp(static_cast<double>(grau), 0.0, 26.0);
  // Whole grades up to 25 are their own code and the halves follow from 26: 3.5 gives 29, 25.5
  // gives 51, and 26.0 takes 52.
  const bool meio = g - std::floor(g) > 0.49;
  if (g > 25.0) return meio ? 51 : 52;
  return meio ? static_cast<int>(std::trunc(g)) + 26 : static_cast<int>(std::trunc(g));
}

QByteArray QuadroKelvanor(char comando, int codigo) {
  QByteArray quadro;
  quadro.append(char(0x02));
  quadro.append(comando);
  quadro.append(static_cast<char>(codigo & 0xFF));
  return quadro;
}

QByteArray QuadroKelvanor300(char comando, int valor) {
  QByteArray quadro;
  quadro.append(char(0x02));
  quadro.append(comando);
  quadro.append(static_cast<char>((valor >> 8) & 0xFF));
  quadro.append(static_cast<char>(valor & 0xFF));
  return quadro;
}

int CodigoVelocidadeRT300(float kmh) {
  if (kmh == 0.0f) return 0;
  const double v = std::min(static_cast<double>(kmh), 25.5);
  return static_cast<int>(std::trunc((v - 1.5) * 10.0 + 1.0 + 0.5));
}

int CodigoInclinacaoRT300(float grau) {
  // The fraction is dropped, not rounded: 7.9 gives 7.
  return std::clamp(static_cast<int>(std::trunc(static_cast<double>(grau))), 0, 25);
}

std::uint8_t XorBytes(const char* bytes, int quantidade) {
  std::uint8_t x = 0;
  for (int i = 0; i < quantidade; ++i) x ^= static_cast<std::uint8_t>(bytes[i]);
  return x;
}

QByteArray QuadroRT300(std::uint8_t endereco, std::uint8_t comando, const QByteArray& dados) {
  QByteArray quadro;
  quadro.append('3');
  quadro.append(static_cast<char>(endereco));
  quadro.append(static_cast<char>(comando));
  quadro.append(static_cast<char>(dados.size()));
  quadro.append(dados);
  // The XOR is computed before the append, so it doesn't include itself.
  quadro.append(static_cast<char>(XorBytes(quadro.constData(), static_cast<int>(quadro.size()))));
  return quadro;
}

bool RespostaRT300Valida(const QByteArray& resposta) {
  if (resposta.size() < 5 || resposta[0] != '3') return false;
  const int m = static_cast<std::uint8_t>(resposta[3]);
  // The length byte counts the data alone; the other five bytes are the header of four and the
  // XOR.
  if (resposta.size() != m + 5) return false;
  const int ultimo = static_cast<int>(resposta.size()) - 1;
  return static_cast<std::uint8_t>(resposta[ultimo]) == XorBytes(resposta.constData(), ultimo);
}

QByteArray ChecksumKR320(const char* bytes, int quantidade) {
  int soma = 0;
  for (int i = 0; i < quantidade; ++i) soma += static_cast<std::uint8_t>(bytes[i]);
  // Digito keeps one decimal digit, so the hundreds vanish: the command GO sums 50 + 71 + 79 = 200
  // and gives "00", ST sums 217 and gives "17".
  soma %= 256;
  QByteArray digitos;
  digitos.append(Digito(soma / 10));
  digitos.append(Digito(soma));
  return digitos;
}

namespace {
QByteArray FechaKR320(QByteArray quadro) {
  quadro.append(ChecksumKR320(quadro.constData() + 1, static_cast<int>(quadro.size()) - 1));
  quadro.append(':');
  quadro.append('\0');
  return quadro;
}
}  // namespace

QByteArray QuadroKR320Comando(const char* letras) {
  QByteArray quadro(";2");
  quadro.append(letras, 2);
  return FechaKR320(quadro);
}

QByteArray QuadroKR320Valor(char letra, float valor) {
  const int n = std::clamp(Decimos(valor), 0, 9999);
  QByteArray quadro(";2");
  quadro.append(letra);
  quadro.append(Digito(n / 1000));
  quadro.append(Digito(n / 100));
  quadro.append(Digito(n / 10));
  quadro.append(Digito(n));
  return FechaKR320(quadro);
}

bool RespostaKR320Valida(const QByteArray& resposta) {
  const int n = static_cast<int>(resposta.size());
  if (n < 5 || resposta[0] != ';' || resposta[n - 1] != ':') return false;
  // The sum covers n - 4 bytes: the answer without ';', the two checksum digits and ':'. The
  // closing 0x00 of sent frames must not be part of the answer.
  return resposta.mid(n - 3, 2) == ChecksumKR320(resposta.constData() + 1, n - 4);
}

}  // namespace ProtocoloEsteira
