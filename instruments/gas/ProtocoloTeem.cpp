#include "ProtocoloTeem.h"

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
