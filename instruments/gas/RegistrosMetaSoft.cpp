/*
 * Builds the byte records sent to the analyzer's program and decodes those that come back. The
 * builders append their fields through I16, I32 and TextoComTamanho, so the order of the appends
 * is the record layout, with no alignment padding. The readers take absolute offsets and leave the
 * size check to their caller, as Amostra does before its LeI32 calls. Nothing is kept between
 * calls.
 */
#include "RegistrosMetaSoft.h"

#include <cmath>
#include <numbers>

#include "CodigoAnsi.h"
#include "Numbers.h"

namespace RegistrosMetaSoft {

namespace {
// Writes the low byte first and drops what lies above 16 bits: 300 (0x012C) becomes 2C 01.
void I16(QByteArray& s, int v) {
  s.append(static_cast<char>(v & 0xFF));
  s.append(static_cast<char>((v >> 8) & 0xFF));
}

void I32(QByteArray& s, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Length byte (low byte of the whole text's length), then at most largura bytes padded with zeros.
void TextoComTamanho(QByteArray& s, const QString& texto, int largura) {
  s.append(static_cast<char>(texto.size() & 0xFF));
  // The text is cut before conversion, so the field keeps its width as long as a character
  // converts to at most one byte.
  QByteArray bytes = ParaCP1252(texto.left(largura));
  bytes.append(QByteArray(largura - bytes.size(), '\0'));
  s.append(bytes);
}
}  // namespace

QByteArray Comando(std::int16_t comando) {
  QByteArray s;
  I16(s, comando);
  for (int i = 0; i < 3; ++i) I16(s, 0);
  return s;
}

QByteArray FaseEsforco(std::uint8_t estagio) {
  QByteArray s;
  I16(s, estagio);
  s.append(QByteArray(6, '\0'));
  return s;
}

QByteArray Janela(std::uint32_t identificador) {
  QByteArray s;
  I32(s, static_cast<std::int32_t>(identificador));
  return s;
}

QByteArray DadosEsteira(float velocidade, float inclinacao, int fc, int pas, int pad) {
  QByteArray s;
  // 10 km/h gives 2777.8, sent as 2778 mm/s.
  I16(s, static_cast<int>(Arredonda(velocidade * 1000000.0 / 3600.0)));
  // The grade is a tangent in percent: 10 % is atan(0.1), 5.71 degrees, sent as 571.
  I16(s, static_cast<int>(Arredonda(std::atan(inclinacao * 0.01) * 100.0 * 180.0 / std::numbers::pi)));
  I16(s, fc);
  I16(s, pas);
  I16(s, pad);
  return s;
}

QByteArray DadosBicicleta(int carga, int cadencia, int fc, int pas, int pad) {
  QByteArray s;
  for (int v : {carga, cadencia, fc, pas, pad}) I16(s, v);
  return s;
}

QByteArray TipoErgometro(std::int16_t primeira, std::int16_t esteira) {
  QByteArray s;
  I16(s, primeira);
  I16(s, esteira);
  return s;
}

// flags must point to at least three bytes; the record always takes 15: length, 10 of text, the
// flags and the closing byte.
QByteArray NomeDoPrograma(const QString& nome, const std::uint8_t flags[3]) {
  QByteArray s;
  TextoComTamanho(s, nome, 10);
  for (int i = 0; i < 3; ++i) s.append(static_cast<char>(flags[i]));
  s.append('\x03');
  return s;
}

QByteArray Paciente(const PacienteMetaSoft& p) {
  QByteArray s;
  TextoComTamanho(s, p.Sobrenome, 28);
  TextoComTamanho(s, p.Nome, 28);
  TextoComTamanho(s, p.Prontuario, 20);
  // An invalid date converts to an empty text, so the field becomes length 0 and ten zero bytes,
  // and the later fields keep their offsets.
  TextoComTamanho(s, p.Nascimento.toString(QStringLiteral("dd.MM.yyyy")), 10);
  s.append(p.Masculino ? '\x01' : '\0');
  I16(s, static_cast<int>(Arredonda(p.Altura)));
  I16(s, static_cast<int>(Arredonda(p.Peso)));
  I32(s, p.Atividade);
  I32(s, p.OrdemMascara);
  return s;
}

int CodigoAtividade(const QString& condicionamento) {
  // The comparison is exact, case included: "ativo" gives 1.
  if (condicionamento == QStringLiteral("Ativo")) return 3;
  if (condicionamento == QStringLiteral("Atleta")) return 4;
  return 1;
}

std::int32_t LeI32(const QByteArray& d, int o) {
  std::uint32_t v = 0;
  // Each byte goes through an unsigned type first; a plain char of 0x80 or more could be
  // sign-extended and overwrite the higher bytes. The caller guarantees that o + 3 lies inside the
  // data.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[o + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::int16_t LeI16(const QByteArray& d, int o) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(d[o]) |
                                   (static_cast<std::uint8_t>(d[o + 1]) << 8));
}

std::optional<AmostraMetaSoft> Amostra(const QByteArray& d) {
  // 40 bytes cover the last field read, four bytes at offset 36. The size test must stay first,
  // since it guards the read at offset 12.
  if (d.size() < 40 || LeI32(d, 12) < 1) return std::nullopt;
  AmostraMetaSoft a;
  // The fields are scaled integers: 1250 at offset 4 becomes 1.25. The factors differ from field
  // to field.
  a.VO2STPD = static_cast<float>(LeI32(d, 4) * 0.001);
  a.VCO2STPD = static_cast<float>(LeI32(d, 8) * 0.001);
  a.VEBTPS = static_cast<float>(LeI32(d, 12) * 0.1);
  a.PetO2 = static_cast<float>(LeI32(d, 16) * 0.1);
  a.PetCO2 = static_cast<float>(LeI32(d, 20) * 0.1);
  a.FEO2 = static_cast<float>(LeI32(d, 24) * 0.01);
  a.FECO2 = static_cast<float>(LeI32(d, 28) * 0.01);
  a.VT = static_cast<float>(LeI32(d, 32) * 0.01);
  a.FreqResp = static_cast<float>(LeI32(d, 36) * 0.1);
  return a;
}

}  // namespace RegistrosMetaSoft
