/*
 * Builds command frames for the gas analyzer line and turns its data frames into breath values.
 * Numbers pass through the W14 helpers in both directions, and MontaComando closes a frame with
 * the check computed over everything before it. DecodificaQuadroDados scales the raw words first,
 * then uses the measured temperature and pressure to bring the volumes to BTPS and STPD. The
 * functions keep no state between calls.
 */
#include "ProtocoloCortex.h"

#include <cmath>

namespace ProtocoloCortex {

// The top bit of each byte is ignored: 0x68 0x07 gives 104 + 128 * 7 = 1000.
int W14(std::uint8_t b0, std::uint8_t b1) { return (b0 & 0x7F) + 128 * (b1 & 0x7F); }

int S14(std::uint8_t b0, std::uint8_t b1) {
  const int v = W14(b0, b1);
  // 8191 stays as it is, 8192 becomes -8192 and 16383 becomes -1.
  return v > 8191 ? v - 16384 : v;
}

void AcrescentaW14(QByteArray& saida, int v) {
  // 200 is written as 0x48 0x01. Bits above the 14th are lost, so a sequence of 16384 goes out as
  // 0.
  saida.append(static_cast<char>(v & 0x7F));
  saida.append(static_cast<char>((v >> 7) & 0x7F));
}

std::uint16_t Crc16Xmodem(const std::uint8_t* dados, std::size_t tamanho) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < tamanho; ++i) {
    crc ^= static_cast<std::uint16_t>(dados[i] << 8);
    for (int b = 0; b < 8; ++b)
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

std::uint16_t ChecksumW14(const std::uint8_t* dados, std::size_t tamanho) {
  const std::uint16_t crc = Crc16Xmodem(dados, tamanho);
  // Spreads the CRC so that neither byte has its top bit set: 0x31C3 becomes 0x6343, sent as 0x43
  // and then 0x63. The CRC's two highest bits are dropped.
  return static_cast<std::uint16_t>((crc & 0x7F) | (((crc >> 7) & 0x7F) << 8));
}

QByteArray MontaComando(std::uint8_t codigo, int sequencia, const QByteArray& parametros) {
  QByteArray quadro;
  quadro.append(static_cast<char>(codigo));
  quadro.append('\0');
  AcrescentaW14(quadro, sequencia);
  quadro.append(parametros);
  // Has to follow the parameters, since the check covers code, zero byte, sequence and parameters.
  const std::uint16_t check = ChecksumW14(reinterpret_cast<const std::uint8_t*>(quadro.constData()),
                                          static_cast<std::size_t>(quadro.size()));
  quadro.append(static_cast<char>(check & 0xFF));
  quadro.append(static_cast<char>(check >> 8));
  return quadro;
}

QByteArray ParametrosInicioCalibracao() {
  QByteArray p;
  for (int v : {200, 1000, 2093, 3}) AcrescentaW14(p, v);
  return p;
}

// The length is given because the text holds zero bytes; without it the array would end after the
// 0x04.
QByteArray ParametrosSegundoQuadroCalibracao() { return QByteArray("\x04\x00\x00\x00\x00\x00", 6); }

int ComprimentoQuadro(std::uint8_t tipo) {
  switch (tipo) {
    case 0x80:
      return 4;
    case 0x81:
      return 32;
    case 0x88:
      return 8;
    case 0x8B:
      return 8;
    case 0x8D:
      return 10;
    case 0x8E:
      return 40;
    case 0x90:
      return 50;
    case 0x91:
      return 28;
    case 0x94:
      return 50;
    case 0x96:
      return 10;
    case 0x97:
      return 10;
    case 0x98:
      return 8;
    case 0x9A:
      return 52;
    case 0x9B:
      return 16;
    case 0xA1:
      return 12;
    case 0xA3:
      return 8;
    case 0xA6:
      return 6;
    case 0xA9:
      return 6;
    case 0xAA:
      return 22;
    case 0xB7:
      return 6;
    case 0xD1:
      return 10;
    case 0xE2:
      return 6;
    case 0xF3:
      return 24;
    default:
      // A type not listed counts as 2 bytes.
      return 2;
  }
}

namespace {
constexpr double PH2OCorpo = 47.07;

double PressaoVapor(double temperatura) {
  // At 37 degrees the exponent is 0 and the result is exactly PH2OCorpo, so FatorBTPS is 1 there.
  return PH2OCorpo * std::pow(10.0, 6.36 * (temperatura - 37.0) / (temperatura + 232.0));
}
}  // namespace

double FatorBTPS(double temperatura, double pressao) {
  // At 20 degrees and 760 mmHg the vapour pressure is about 17.5, which gives a factor of about
  // 1.102; FatorSTPD gives about 0.910. The pressure must not equal PH2OCorpo, which would make
  // the divisor 0.
  return (pressao - PressaoVapor(temperatura)) / (pressao - PH2OCorpo) * 310.0 / (temperatura + 273.0);
}

double FatorSTPD(double temperatura, double pressao) {
  return (pressao - PressaoVapor(temperatura)) / 760.0 * 273.0 / (temperatura + 273.0);
}

ValoresRespiracao DecodificaQuadroDados(const std::uint8_t* q) {
  const auto w = [q](int offset) { return W14(q[offset], q[offset + 1]); };
  const double volume = w(8);
  ValoresRespiracao v;
  v.FeO2 = static_cast<float>(w(10) * 0.01);
  v.FeCO2 = static_cast<float>(w(12) * 0.01);
  const double temperatura = w(14) * 0.1;
  // Converts hPa to mmHg: a raw 1013 becomes about 759.8.
  const double pressao = w(16) * 0.7500617;
  const double freq = w(20) * 0.01;
  v.FreqResp = static_cast<float>(freq);
  v.Temperatura = static_cast<float>(temperatura);
  v.PressaoBarometrica = static_cast<float>(pressao);
  // A volume of 500 at a raw rate of 1500, that is 15 breaths per minute, gives 500 * 15 * 0.001 =
  // 7.5.
  const double ve = volume * freq * 0.001;
  v.VEBTPS = static_cast<float>(ve * FatorBTPS(temperatura, pressao));
  v.VESTPD = static_cast<float>(ve * FatorSTPD(temperatura, pressao));
  // The gas volumes are converted from body conditions, 310 K and saturated, and not from the
  // measured temperature as VE is. At 760 mmHg the factor is about 0.826, so a raw 2500 at 15
  // breaths gives 3.75 * 0.826, about 3.10.
  const double corpoParaSTPD = (pressao - PH2OCorpo) * 273.0 / (760.0 * 310.0);
  v.VO2STPD = static_cast<float>(w(44) * 0.1 * freq * 0.001 * corpoParaSTPD);
  v.VCO2STPD = static_cast<float>(w(46) * 0.1 * freq * 0.001 * corpoParaSTPD);
  return v;
}

}  // namespace ProtocoloCortex
