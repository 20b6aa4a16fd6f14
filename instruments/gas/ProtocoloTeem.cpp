#include "ProtocoloTeem.h"

#include <utility>

namespace {
constexpr int ComprimentoQuadro = 11;  // a KB1-C frame; a TEEM 100 frame has 7 bytes
}  // namespace

void ProtocoloTeem::Valor(float& destino, std::uint8_t alto) {
  const auto bruto = static_cast<std::int16_t>(baixo_ | (alto << 8));
  if (bruto >= 0) destino = static_cast<float>(bruto * 0.01);
}

void ProtocoloTeem::Recebe(std::uint8_t byte) {
  if (Estado >= 160 && Estado <= 210 && byte != 0xFF) todosFF_ = false;
  switch (Estado) {
    case 100:
      if (byte == 2 || byte == 0xFF) {
        Timeout = 15;
        Estado = 110;
      }
      break;
    case 110:
      if (byte == '\r') {
        Timeout = -1;
        Posta(EV_ANALISADOR_MEDINDO);
        Estado = 150;
      }
      break;
    case 120:
      // Longer than a frame is no frame: not kept.
      if (rajada_.size() <= ComprimentoQuadro) rajada_.append(static_cast<char>(byte));
      ouviu_ = true;
      break;
    case 150:
      Timeout = 10;
      todosFF_ = byte == 0xFF;
      if (MarcaAmostra) MarcaAmostra();
      Estado = 160;
      break;
    case 160:
    case 180:
    case 200:
      baixo_ = byte;
      Estado += 10;
      break;
    case 170:
      Valor(VO2, byte);
      Estado = 180;
      break;
    case 190:
      Valor(VCO2, byte);
      Estado = 200;
      break;
    case 210:
      Valor(VE, byte);
      if (todosFF_) {
        // The analyzer stopped; the state stays until the event's handler sets it.
        Timeout = -1;
        Posta(EV_ANALISADOR_PARADO);
      } else if (kb1c_) {
        Timeout = 5;
        extras_ = 0;
        Estado = 220;
      } else {
        Timeout = 220;
        FR = -1;
        Posta(EV_ANALISADOR_RESULTADO);
        Estado = 150;
      }
      break;
    case 220:
      if (++extras_ == 4) {
        Timeout = 220;
        FR = -1;
        Posta(EV_ANALISADOR_RESULTADO);
        Estado = 150;
      }
      break;
    default:
      break;
  }
}

void ProtocoloTeem::Retoma() {
  if (Estado == 110) {
    // A start announcement cut: awaited again.
    Timeout = -1;
    Estado = 100;
  } else if (Estado >= 120) {
    // Also a loss while a whole frame is awaited: the bytes before it never join those after it.
    rajada_.clear();
    ouviu_ = false;
    Timeout = 220;
    Estado = 120;
  }
}

void ProtocoloTeem::Tick() {
  // A tick with no byte since the last one: the line paused, the burst is whole.
  if (Estado == 120 && !std::exchange(ouviu_, false) && !rajada_.isEmpty()) TomaRajada();
  TParserAnalisador::Tick();
}

void ProtocoloTeem::TomaRajada() {
  const QByteArray rajada = std::exchange(rajada_, {});
  const bool inicio = rajada.size() == 2 && (rajada[0] == '\x02' || rajada[0] == '\xFF') && rajada[1] == '\r';
  const bool quadro = rajada.size() == (kb1c_ ? ComprimentoQuadro : 7) || rajada == QByteArray(7, '\xFF');
  if (!inicio && !quadro) return;
  Estado = inicio ? 100 : 150;
  Recebe(rajada);
}
