/*
 * Opens the oximeter's port with its model's settings and parses the incoming bytes in one of two
 * formats. Both wait in state 10 for ':', read the saturation in state 30, then the status, and
 * return to 10; in state 0 bytes are ignored. A complete frame posts its status event first and
 * EV_OXIMETRO_VALOR last, when SpO2Atual is final, with -1 meaning no reading. The steps re-arm
 * Timeout, which Tick counts down.
 */
#include "ProtocoloOximetro.h"

const ModeloOximetro& ModeloDoOximetro(int tipo) {
  constexpr int total = static_cast<int>(sizeof ModelosOximetro / sizeof ModelosOximetro[0]);
  // An unknown type falls back to the first model, so the reference is valid for any number.
  return ModelosOximetro[tipo >= 0 && tipo < total ? tipo : 0];
}

bool AbrePortaOximetro(TVaComm& porta, int tipo, int numero) {
  const ModeloOximetro& modelo = ModeloDoOximetro(tipo);
  porta.SetPortNum(numero);
  porta.SetBaudrate(modelo.Baud);
  porta.SetDatabits(modelo.BitsDados);
  porta.SetParity(modelo.Paridade);
  porta.SetStopbits(modelo.BitsParada);
  porta.SetReadBufSize(100);
  if (!porta.Open()) return false;
  porta.SetDTR(true);
  porta.SetRTS(true);
  return true;
}

void ProtocoloOximetro::Recebe(const QByteArray& bytes) {
  for (char c : bytes) Recebe(static_cast<std::uint8_t>(c));
}

void ProtocoloOximetro::Recebe(std::uint8_t byte) {
  if (Estado == 0) return;
  if (familiaB_)
    RecebeB(byte);
  else
    RecebeA(byte);
}

void ProtocoloOximetro::Posta(int evento) {
  if (PostaEvento) PostaEvento(evento);
}

void ProtocoloOximetro::Tick() {
  // Zero or less means off, so the event goes out once, on the step from 1 to 0. The state is left
  // alone, and a late byte still continues the frame.
  if (Timeout <= 0) return;
  if (--Timeout == 0) Posta(EV_OXIMETRO_TIMEOUT);
}

void ProtocoloOximetro::Reinicia(bool aoVivo) {
  SpO2Atual = -1;
  // The time-out stays off until the first ':' arrives.
  Timeout = -1;
  Estado = aoVivo ? 10 : 0;
}

namespace {
float SaturacaoDoCampo(const QString& campo) {
  bool ok = false;
  const int valor = campo.trimmed().toInt(&ok);
  return ok && valor >= 0 ? static_cast<float>(valor) : -1.0f;
}
}  // namespace

// Returns true once the field has ended, which takes a third byte to know. After "10" a '0' is
// taken, giving 100; after "98" a '5' would make 985, so the value stays 98 and consumido is
// false, telling the caller that the byte lies beyond the field.
bool ProtocoloOximetro::CampoSaturacao(std::uint8_t byte, bool& consumido) {
  consumido = false;
  if (Texto.size() < 2) {
    Texto.append(QChar(byte));
    consumido = true;
    return false;
  }
  if (Texto.size() == 2 && byte >= '0' && byte <= '9') {
    const QString tres = Texto + QChar(byte);
    bool ok = false;
    const int valor = tres.trimmed().toInt(&ok);
    if (ok && valor <= 100) {
      Texto = tres;
      consumido = true;
    }
  }
  SpO2Atual = SaturacaoDoCampo(Texto);
  return true;
}

void ProtocoloOximetro::ComecaCampo() {
  Timeout = 10;
  Texto.clear();
  contador_ = 0;
  Estado = 30;
}

void ProtocoloOximetro::RecebeA(std::uint8_t byte) {
  switch (Estado) {
    case 10:
      if (byte == ':') ComecaCampo();
      break;
    case 30: {
      bool consumido = false;
      if (!CampoSaturacao(byte, consumido)) break;
      Timeout = 15;
      // The six skipped bytes follow the value; a byte that did not extend it is the first.
      contador_ = consumido ? 0 : 1;
      Estado = 40;
      break;
    }
    case 40:
      // A count begun at 0 skips six more bytes, one begun at 1 skips five; the status text starts
      // with the byte after them.
      if (++contador_ >= 6) {
        Timeout = 10;
        Texto.clear();
        contador_ = 0;
        Estado = 50;
      }
      break;
    case 50:
      if (byte == '\r') {
        // Only the first two characters before the carriage return were kept. Text that matches
        // none of the codes, even an empty one, counts as an alarm.
        if (Texto == QLatin1String("NA")) {
          Posta(EV_OXIMETRO_NORMAL);
        } else if (Texto == QLatin1String("SP") || Texto == QLatin1String("LQ")) {
          Posta(EV_OXIMETRO_AVISO);
          SpO2Atual = -1;
        } else {
          Posta(EV_OXIMETRO_ALARME);
          SpO2Atual = -1;
        }
        Posta(EV_OXIMETRO_VALOR);
        Timeout = 25;
        Estado = 10;
      } else if (Texto.size() < 2) {
        Texto.append(QChar(byte));
      }
      break;
    default:
      break;
  }
}

void ProtocoloOximetro::RecebeB(std::uint8_t byte) {
  switch (Estado) {
    case 10:
      if (byte == ':') {
        Timeout = 10;
        Estado = 20;
      }
      break;
    case 20:
      if (byte == '=') ComecaCampo();
      break;
    case 30: {
      // A dash in either of the first two places means no reading, so the number parser is
      // bypassed.
      if (Texto.size() < 2 && byte == '-') {
        SpO2Atual = -1;
        Timeout = 10;
        Estado = 40;
        break;
      }
      bool consumido = false;
      if (!CampoSaturacao(byte, consumido)) break;
      Timeout = 10;
      Estado = 40;
      break;
    }
    case 40:
      if (byte == '\n') {
        Posta(EV_OXIMETRO_NORMAL);
        Posta(EV_OXIMETRO_VALOR);
        Timeout = 25;
        Estado = 10;
      } else if (byte == '*') {
        Timeout = 10;
        contador_ = 0;
        Estado = 50;
      }
      break;
    case 50:
      // The first byte after '*' is dropped and the second opens the status word: in "* LOW " the
      // text starts at 'L'.
      if (++contador_ == 2) {
        Texto = QString(QChar(byte));
        Timeout = 15;
        Estado = 60;
      }
      break;
    case 60:
      // The word ends at the first space, so only a single word is compared.
      if (byte == ' ') {
        Posta(Texto == QLatin1String("INTERFERENCE") || Texto == QLatin1String("LOW") ? EV_OXIMETRO_AVISO
                                                                                      : EV_OXIMETRO_ALARME);
        Timeout = 10;
        Estado = 70;
      } else {
        Texto.append(QChar(byte));
      }
      break;
    case 70:
      if (byte == '\n') {
        // A frame with a warning or an alarm reports no reading, even if a number was parsed
        // earlier in it.
        SpO2Atual = -1;
        Posta(EV_OXIMETRO_VALOR);
        Timeout = 25;
        Estado = 10;
      }
      break;
    default:
      break;
  }
}
