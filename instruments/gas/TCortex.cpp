/*
 * Sends numbered command frames to the analyzer and waits for replies while events keep running.
 * Bytes from the port go through RecebeDados, which assembles a frame and passes it to the virtual
 * TrataPacote. A request clears its visto flag, and EnviaEEspera repeats the frame until that flag
 * turns true or the tries run out. Conecta has to come first: Identifica and VerificaEstado send
 * nothing until visto80_ is true.
 */
#include "TCortex.h"

#include "EsperaEventos.h"
#include "ProtocoloCortex.h"
#include "VaComm.h"

TCortex::TCortex() {
  porta_->OnRxChar = [this](TVaComm* porta, int) {
    const QByteArray bytes = porta->ReadAll();
    RecebeDados(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()));
  };
}

bool TCortex::Abre() {
  if (!TAnalisador::Abre()) {
    estado_ = 0;
    return false;
  }
  sequencia_ = 0;
  calibrado_ = false;
  const bool conectado = Conecta();
  // A missing reply gives false but leaves the port open, with BitPortaAberta still set.
  return conectado && Identifica();
}

void TCortex::EnviaSemEsperar(std::uint8_t codigo, const QByteArray& parametros) {
  sequencia_ = (sequencia_ + 1) % 16384;
  // The receiver is armed before the write, since in state 0 it would drop the reply. A frame half
  // assembled is abandoned.
  estadoRecepcao_ = 10;
  const QByteArray quadro = ProtocoloCortex::MontaComando(codigo, sequencia_, parametros);
  porta_->WriteBuf(quadro.constData(), static_cast<int>(quadro.size()));
}

bool TCortex::EnviaEEspera(std::uint8_t codigo, const QByteArray& parametros, int tentativas,
                           const bool& visto) {
  // visto refers to a member that changes during the wait, so the caller must clear it first; if
  // it is already true, nothing is sent. Four tries at the default 500 ms take about 2 s.
  for (int i = 0; i < tentativas && !visto; ++i) {
    EnviaSemEsperar(codigo, parametros);
    EsperaProcessandoEventos(TempoResposta, [&visto] { return visto; });
  }
  return visto;
}

bool TCortex::Conecta() {
  visto80_ = false;
  if (!porta_->Active()) return false;
  return EnviaEEspera(0x80, {}, 4, visto80_);
}

bool TCortex::Identifica() {
  // Without a link the answer is the identification already held.
  if (!porta_->Active() || !visto80_) return TemBit(BitIdentificado);
  vistoIdentificacao_ = false;
  // State 0 closes the receiver until the next send arms it again.
  if (EnviaEEspera(0xC0, {}, 4, vistoIdentificacao_)) estadoRecepcao_ = 0;
  return TemBit(BitIdentificado);
}

bool TCortex::VerificaEstado() {
  if (!porta_->Active() || !visto80_) return false;
  vistoStatus_ = false;
  if (!EnviaEEspera(0xC9, {}, 4, vistoStatus_)) return false;
  estadoRecepcao_ = 0;
  return !TemBit(BitAutoTeste) && !TemBit(BitFalhaFluxo);
}

bool TCortex::Inicia() {
  estado_ &= ~BitMedindo;
  if (!VerificaEstado() || !Identifica()) return false;
  vistoAck_ = false;
  if (!EnviaEEspera(0xB0, {}, 1, vistoAck_)) return false;
  estado_ |= BitMedindo;
  return true;
}

bool TCortex::Termina() {
  vistoAck_ = false;
  if (!TemBit(BitArAmbiente) && !TemBit(BitMedindo)) return true;
  // Without an acknowledgement the bits stay set, so a later call sends the stop again.
  if (!EnviaEEspera(0xB6, {}, 4, vistoAck_)) return false;
  calibrado_ = false;
  estadoRecepcao_ = 0;
  estado_ &= ~(BitArAmbiente | BitMedindo);
  return true;
}

bool TCortex::IniciaCalibracao() {
  vistoAck_ = false;
  estado_ &= ~BitArAmbiente;
  if (!VerificaEstado() || !Identifica()) return false;
  if (!EnviaEEspera(0xA1, ProtocoloCortex::ParametrosInicioCalibracao(), 1, vistoAck_)) return false;
  // This frame is not waited for, and the receiver stays armed after it.
  EnviaSemEsperar(0x8F, ProtocoloCortex::ParametrosSegundoQuadroCalibracao());
  estado_ |= BitArAmbiente;
  return true;
}

bool TCortex::TerminaCalibracao(bool aprovada) {
  vistoAck_ = false;
  if (TemBit(BitArAmbiente)) EnviaEEspera(0xB9, {}, 1, vistoAck_);
  const bool resultado = Termina();
  // This has to follow Termina, which clears calibrado_ when its stop is acknowledged.
  calibrado_ = aprovada;
  return resultado;
}

void TCortex::RecebeDados(const std::uint8_t* dados, int tamanho) {
  for (int i = 0; i < tamanho; ++i) {
    const std::uint8_t byte = dados[i];
    switch (estadoRecepcao_) {
      case 10:
        // Payload and check bytes are 7-bit: a type byte starts every frame, so a lost byte
        // costs one frame, not every later one.
        if (byte < 0x80) break;
        quadro_[0] = byte;
        contagem_ = 1;
        comprimento_ = ProtocoloCortex::ComprimentoQuadro(byte);
        estadoRecepcao_ = 20;
        break;
      case 20:
        quadro_[static_cast<std::size_t>(contagem_++)] = byte;
        // comprimento_ counts the type byte but not the two check bytes, which states 30 and 40
        // read low byte first.
        if (contagem_ >= comprimento_) estadoRecepcao_ = 30;
        break;
      case 30:
        checksum_ = byte;
        estadoRecepcao_ = 40;
        break;
      case 40:
        checksum_ = static_cast<std::uint16_t>(checksum_ | (byte << 8));
        // Set before the call, so that a state chosen while the frame is handled is not
        // overwritten.
        estadoRecepcao_ = 10;
        TrataPacote(quadro_.data(), comprimento_, checksum_);
        break;
      default:
        return;  // state 0: the rest of the block is dropped
    }
  }
}

void TCortex::TrataPacote(const std::uint8_t*, int, std::uint16_t) {}
