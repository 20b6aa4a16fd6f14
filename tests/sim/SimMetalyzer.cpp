/*
 * Plays a serial analyzer. Recebe gathers incoming bytes into a command, and Executa records it,
 * checks its CRC and answers with a frame chosen by the command code and the state the test has
 * set. The static builders fill a zeroed body with 14-bit values, and Quadro then stamps the type
 * and appends the check. A test passes such frames to EnviaQuadro to send data unasked, with one
 * byte removed if wanted.
 */
#include "SimMetalyzer.h"

#include <cmath>

namespace {
// Low 7 bits first, so both bytes stay below 0x80: 1013 becomes 117 and 7, as 7 * 128 + 117 =
// 1013. Values above 16383 lose their upper bits.
void W14Sim(QByteArray& q, int offset, int v) {
  q[offset] = static_cast<char>(v & 0x7F);
  q[offset + 1] = static_cast<char>((v >> 7) & 0x7F);
}

// Whole length in bytes, with the start byte and the two check bytes.
int ComprimentoComandoSim(std::uint8_t codigo) {
  if (codigo == 0xA1) return 14;
  if (codigo == 0x8F) return 12;
  return 6;
}
}  // namespace

SimMetalyzer::SimMetalyzer() { Inicia(); }

SimMetalyzer::~SimMetalyzer() { Para(); }

// Bit by bit, highest bit first, from a start value of 0. The single byte 0x01 is shifted up to
// 0x8000 and then gives 0x1021.
std::uint16_t SimMetalyzer::Crc(const QByteArray& bytes) {
  std::uint16_t crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
    for (int i = 0; i < 8; ++i)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The type replaces byte 0 before the CRC is taken, so the check covers it. Only the low 14 bits
// of the CRC are sent, and the frame is two bytes longer than the body.
QByteArray SimMetalyzer::Quadro(std::uint8_t tipo, QByteArray corpo) {
  corpo[0] = static_cast<char>(tipo);
  const std::uint16_t crc = Crc(corpo);
  corpo.append(static_cast<char>(crc & 0x7F));
  corpo.append(static_cast<char>((crc >> 7) & 0x7F));
  return corpo;
}

QByteArray SimMetalyzer::Quadro80() { return Quadro(0x80, QByteArray(4, '\0')); }

// Fractions and rate go in hundredths, temperature and gas volumes in tenths: 16.5 % is sent as
// 1650, bytes 114 and 12.
QByteArray SimMetalyzer::QuadroDados(const Respiracao& r) {
  QByteArray q(50, '\0');
  W14Sim(q, 8, r.VolumeMl);
  W14Sim(q, 10, static_cast<int>(std::lround(r.FeO2 * 100)));
  W14Sim(q, 12, static_cast<int>(std::lround(r.FeCO2 * 100)));
  W14Sim(q, 14, static_cast<int>(std::lround(r.Temperatura * 10)));
  W14Sim(q, 16, r.PressaoHpa);
  W14Sim(q, 20, static_cast<int>(std::lround(r.FreqResp * 100)));
  W14Sim(q, 44, static_cast<int>(std::lround(r.O2Ml * 10)));
  W14Sim(q, 46, static_cast<int>(std::lround(r.CO2Ml * 10)));
  return Quadro(0x94, q);
}

// Negative fractions wrap at 14 bits: -0.5 % is -50 and goes out as 16334.
QByteArray SimMetalyzer::QuadroFracoes(double fo2, double fco2) {
  QByteArray q(10, '\0');
  W14Sim(q, 6, static_cast<int>(std::lround(fo2 * 100)) & 0x3FFF);
  W14Sim(q, 8, static_cast<int>(std::lround(fco2 * 100)) & 0x3FFF);
  return Quadro(0x97, q);
}

QByteArray SimMetalyzer::QuadroAmbiente(double temperatura, int pressaoHpa) {
  QByteArray q(52, '\0');
  W14Sim(q, 16, static_cast<int>(std::lround(temperatura * 10)) & 0x3FFF);
  W14Sim(q, 18, pressaoHpa);
  return Quadro(0x9A, q);
}

void SimMetalyzer::CodigoDispositivo(std::uint8_t codigo) {
  std::lock_guard trava(mutex_);
  codigo_ = codigo;
}

void SimMetalyzer::AutoTeste(bool ligado) {
  std::lock_guard trava(mutex_);
  autoTeste_ = ligado;
}

void SimMetalyzer::FalhaFluxo(bool ligada) {
  std::lock_guard trava(mutex_);
  falhaFluxo_ = ligada;
}

void SimMetalyzer::PerdeByte(int posicao) {
  std::lock_guard trava(mutex_);
  perde_ = posicao;
}

std::vector<SimMetalyzer::Comando> SimMetalyzer::Comandos() const {
  std::lock_guard trava(mutex_);
  return comandos_;
}

int SimMetalyzer::Contagem(std::uint8_t codigo) const {
  int n = 0;
  for (const Comando& c : Comandos()) n += c.Codigo == codigo;
  return n;
}

void SimMetalyzer::EnviaQuadro(const QByteArray& quadro) {
  QByteArray bytes = quadro;
  {
    std::lock_guard trava(mutex_);
    // The check bytes are not recomputed. A position past the end removes nothing, yet the request
    // is used up all the same.
    if (perde_ >= 0 && perde_ < bytes.size()) bytes.remove(perde_, 1);
    perde_ = -1;
  }
  Envia(bytes);
}

void SimMetalyzer::Recebe(std::uint8_t byte) {
  // Outside a command, bytes without the top bit are skipped, so reception falls back into step at
  // the next start byte.
  if (entrada_.isEmpty() && byte < 0x80) return;
  entrada_.append(static_cast<char>(byte));
  if (entrada_.size() < ComprimentoComandoSim(static_cast<std::uint8_t>(entrada_[0]))) return;
  const QByteArray comando = entrada_;
  entrada_.clear();
  Executa(comando);
}

void SimMetalyzer::Executa(const QByteArray& comando) {
  const auto codigo = static_cast<std::uint8_t>(comando[0]);
  const int sequencia = (comando[2] & 0x7F) + 128 * (comando[3] & 0x7F);
  // Recorded before the check, so Comandos and Contagem include commands with a bad CRC. Sequence
  // bytes 5 and 1 give 5 + 128 = 133.
  comandos_.push_back({codigo, sequencia, comando});
  const QByteArray corpo = comando.left(comando.size() - 2);
  const std::uint16_t crc = Crc(corpo);
  if (static_cast<std::uint8_t>(comando[comando.size() - 2]) != (crc & 0x7F) ||
      static_cast<std::uint8_t>(comando[comando.size() - 1]) != ((crc >> 7) & 0x7F))
    return;  // a bad check goes unanswered
  switch (codigo) {
    case 0x80:
      Responde(Quadro80());
      break;
    case 0xC0: {
      QByteArray q(32, '\0');
      q[4] = static_cast<char>(codigo_);
      Responde(Quadro(0x81, q));
      break;
    }
    case 0xC9: {
      QByteArray q(16, '\0');
      W14Sim(q, 4, autoTeste_ ? 7 : 1);
      // As two 7-bit bytes 0x2000 is sent as 00 40.
      W14Sim(q, 6, falhaFluxo_ ? 0x2000 : 0);
      Responde(Quadro(0x9B, q));
      break;
    }
    case 0xA1:
    case 0xB0:
    case 0xB6:
    case 0xB9:
      Responde(Quadro(0x8B, QByteArray(8, '\0')));
      break;
    default:
      break;
  }
}
