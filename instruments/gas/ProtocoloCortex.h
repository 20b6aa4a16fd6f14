#pragma once

#include <QByteArray>
#include <cstdint>

// Frames of the Cortex analyzer line: numbers travel as 7-bit groups, least significant
// first; the check is CRC-16/XMODEM carried as W14 of its low 14 bits.
namespace ProtocoloCortex {

int W14(std::uint8_t b0, std::uint8_t b1);
int S14(std::uint8_t b0, std::uint8_t b1);  // above 8191 stands for value - 16384
// Appends v (0..16383) as two 7-bit groups.
void AcrescentaW14(QByteArray& saida, int v);
std::uint16_t Crc16Xmodem(const std::uint8_t* dados, std::size_t tamanho);
// The check word of a frame: the CRC's low 14 bits as W14 bytes, low byte first.
std::uint16_t ChecksumW14(const std::uint8_t* dados, std::size_t tamanho);

// A command frame: code, 0, sequence (W14), parameters, check.
QByteArray MontaComando(std::uint8_t codigo, int sequencia, const QByteArray& parametros = {});
QByteArray ParametrosInicioCalibracao();         // of 0xA1
QByteArray ParametrosSegundoQuadroCalibracao();  // of 0x8F

// Length of a received frame by its type, counted from byte 0, check not included.
int ComprimentoQuadro(std::uint8_t tipo);

struct ValoresRespiracao {
  float VEBTPS = 0, VESTPD = 0, VO2STPD = 0, VCO2STPD = 0, FeO2 = 0, FeCO2 = 0, FreqResp = 0;
  float Temperatura = 0;         // degrees C
  float PressaoBarometrica = 0;  // mmHg
};

// Breath values of a data frame 0x94 (at least 48 bytes).
ValoresRespiracao DecodificaQuadroDados(const std::uint8_t* quadro);
// BTPS and STPD factors at T degrees C and PB mmHg (the VE factors of the data frame).
double FatorBTPS(double temperatura, double pressao);
double FatorSTPD(double temperatura, double pressao);

}  // namespace ProtocoloCortex
