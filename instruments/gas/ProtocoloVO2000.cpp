/*
 * Follows a text-mode gas analyzer byte by byte: collects its display text, answers its prompts
 * and reads its data lines. Recebe filters display characters and then hands the same byte to
 * Comando, the state machine that sends one-character commands, posts events and gathers a line
 * for InterpretaLinha. The two stages share pula_: Recebe sets it on a marker byte, and Comando
 * clears it at the carriage return in states 0, 110 and 140. Retoma discards half-received text
 * after a loss of the line.
 */
#include "ProtocoloVO2000.h"

#include <QLocale>
#include <algorithm>

void ProtocoloVO2000::Recebe(std::uint8_t byte) {
  switch (byte) {
    case '{':
      TextoStatus.clear();
      coletando_ = true;
      break;
    case '}':
      Posta(EV_ANALISADOR_DISPLAY);
      coletando_ = false;
      break;
    case '~':
      pula_ = true;
      break;
    case 0xFF:
      pula_ = true;
      // The fifth 0xFF with no ordinary character in between lifts the skip that the first four
      // set.
      if (++sequenciaFF_ == 5) pula_ = false;
      break;
    default:
      sequenciaFF_ = 0;
      if (coletando_ && !pula_) TextoStatus.append(QChar(byte));
      break;
  }
  Comando(byte);
}

void ProtocoloVO2000::Retoma() {
  if (coletando_) {
    TextoStatus.clear();
    coletando_ = false;
  }
  // Only a half-read data line moves the state back; the other dialogue states keep their place
  // and time-out.
  if (Estado == 140) {
    LinhaDados.clear();
    Timeout = -1;
    Estado = 130;
  }
}

namespace {
// The steps taken on the closing brace of a display text: time-out (0 unchanged, -1 off),
// command sent (0 none), event posted (0 none), next state.
struct PassoChaveVO2000 {
  int estado, timeout;
  char comando;
  int evento, proximo;
};
constexpr PassoChaveVO2000 PassosChaveVO2000[] = {
    {10, 15, 'E', 0, 20},
    {20, 0, 0, EV_ANALISADOR_PARADO, 20},
    {30, 15, 'E', 0, 40},
    {40, 15, 'B', 0, 50},
    {50, 15, '1', EV_ANALISADOR_BOTOES_OFF, 60},
    {60, -1, 0, 0, 70},
    {70, 0, 0, EV_ANALISADOR_BOTOES_ON, 0},
    {80, 15, '0', 0, 90},
    {90, 40, 0, 0, 100},
    {120, -1, 0, 0, 130},
};
}  // namespace

void ProtocoloVO2000::Comando(std::uint8_t byte) {
  if (byte == '}') {
    // A brace in a state with a row is handled here alone; in a state without one it falls through
    // to the switch. In state 50 it sets Timeout to 15, sends '1', posts EV_ANALISADOR_BOTOES_OFF
    // and goes to 60.
    for (const PassoChaveVO2000& passo : PassosChaveVO2000) {
      if (passo.estado != Estado) continue;
      if (passo.timeout != 0) Timeout = passo.timeout;
      if (passo.comando != 0) Manda(passo.comando);
      if (passo.evento != 0) Posta(passo.evento);
      Estado = passo.proximo;
      return;
    }
  }
  switch (Estado) {
    case 0:
      if (byte == '\r' && pula_) pula_ = false;
      break;
    case 100:
      if (byte == '~') {
        Timeout = 15;
        Estado = 110;
      }
      break;
    case 110:
      if (byte == '\r') {
        Timeout = 15;
        Manda('B');
        Posta(EV_ANALISADOR_MEDINDO);
        pula_ = false;
        Estado = 120;
      }
      break;
    case 130:
      if (byte == 0xFF) {
        Timeout = 15;
        LinhaDados.clear();
        if (MarcaAmostra) MarcaAmostra();
        Estado = 140;
      }
      break;
    case 140:
      if (byte == '\r') {
        InterpretaLinha(LinhaDados);
        Timeout = -1;
        Posta(EV_ANALISADOR_RESULTADO);
        pula_ = false;
        Estado = 130;
      } else {
        LinhaDados.append(QChar(byte));
      }
      break;
    default:
      break;
  }
}

void ProtocoloVO2000::InterpretaLinha(const QString& linha) {
  const QLocale c = QLocale::c();
  const int ultimo = comFR_ ? 7 : 4;
  int inicio = 0;
  for (int k = 1; k <= ultimo; ++k) {
    // Field k begins after the k-th semicolon, so text before the first is not read:
    // "x;1;0.25;0.20;8.0" gives VO2 0.25, VCO2 0.20 and VE 8.0. A missing separator ends the
    // reading, and fields already stored stay.
    const int separador = linha.indexOf(';', inicio);
    if (separador < 0) return;
    inicio = separador + 1;
    float* destino = nullptr;
    if (k == 2) destino = &VO2;
    if (k == 3) destino = &VCO2;
    if (k == 4) destino = &VE;
    if (k == 7) destino = &FR;
    if (destino == nullptr) continue;
    // The field: at most 5 characters, up to the next separator.
    const int proximo = linha.indexOf(';', inicio);
    const int largura = proximo < 0 ? 5 : std::min(5, proximo - inicio);
    bool ok = false;
    const float valor = c.toFloat(linha.mid(inicio, largura).trimmed(), &ok);
    if (!ok) return;
    *destino = valor;
  }
  // A negative FR means no frequency; CalculaDerivadosGas then reports VT as -1.
  if (!comFR_) FR = -1;
}

std::array<QString, 4> LinhasDisplayVO2000(const QString& texto) {
  std::array<QString, 4> linhas;
  const int ordem[4] = {0, 2, 1, 3};  // piece k goes to line ordem[k]
  for (int k = 0; k < 4; ++k) linhas[static_cast<std::size_t>(ordem[k])] = texto.mid(k * 20, 20);
  return linhas;
}
