#pragma once

#include <QByteArray>
#include <cstdint>

// Frames and codes of the treadmill serial protocols. Speeds are km/h and
// grades percent; values sent as digits or codes are rounded to the nearest tenth.
namespace ProtocoloEsteira {

// Tenths of a value, rounded half up: trunc(x*10 + 0.5).
int Decimos(double valor);

// KT: 0xA0, speed (low byte; model 4 high and low), grade in 0.5 % units.
QByteArray QuadroKT(int modelo, std::int16_t velocidade, std::uint8_t inclinacao);

// EG700X: command byte (0xA3 speed, 0xA4 grade) and the value as four ASCII digits.
QByteArray TextoEG700X(std::uint8_t comando, int valor);
int VelocidadeEG700X(float kmh);   // tenths of mph
int InclinacaoEG700X(float grau);  // tenths of a percent

// Trackmaster: command byte, '0' and the tens, units and tenths of the value.
QByteArray QuadroTrackmaster(std::uint8_t comando, float valor);

// Kelvanor (model 7).
int CodigoVelocidadeKelvanor(float kmh);
int CodigoInclinacaoKelvanor(float grau);
QByteArray QuadroKelvanor(char comando, int codigo);
// Kelvanor 300 (model 9): STX, letter, value big-endian.
QByteArray QuadroKelvanor300(char comando, int valor);

// RT300 Pro: '3', address, command, length, data, XOR of the bytes before it.
constexpr std::uint8_t RT300_CORRER = 0x70;
constexpr std::uint8_t RT300_PARAR = 0x80;
constexpr std::uint8_t RT300_REINICIAR = 0x10;
int CodigoVelocidadeRT300(float kmh);
int CodigoInclinacaoRT300(float grau);
QByteArray QuadroRT300(std::uint8_t endereco, std::uint8_t comando, const QByteArray& dados = {});
std::uint8_t XorBytes(const char* bytes, int quantidade);
// A complete answer: first byte '3', length m+5, last byte the XOR of the others.
bool RespostaRT300Valida(const QByteArray& resposta);

// Kip KR320: ';' '2' letters or digits, two checksum digits, ':', 0x00.
QByteArray QuadroKR320Comando(const char* letras);     // "GO" or "ST"
QByteArray QuadroKR320Valor(char letra, float valor);  // 'V' speed, 'E' grade
// Sum of the bytes from '2' up to the checksum, mod 256, as tens and units digits.
QByteArray ChecksumKR320(const char* bytes, int quantidade);
bool RespostaKR320Valida(const QByteArray& resposta);

}  // namespace ProtocoloEsteira
