// TEsteira: the Kip KR320 (answered frames, lock held).
#include "TEsteira.h"

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Keeps at most one frame in flight and queues what is commanded meanwhile. A command goes out at
// once when OcupadaKR320_ is clear; otherwise it waits in FilaKR320_ until RecebeKR320 sees a
// valid answer and ProximoKR320 takes the next from the front. VigiaKR320 covers a missing answer
// by resending the last frame. They share one parser state and one deadline, so the lock must be
// held throughout.
void TEsteira::EnviaQuadroKR320(const QByteArray& quadro) {
  DescartaEntrada();
  ErroRespostaKR320_ = false;
  Resposta_.clear();
  EstadoResposta_ = 10;
  UltimoQuadroKR320_ = quadro;
  Escreve(quadro);
  TentativasKR320_ = 0;
  OcupadaKR320_ = true;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
}

void TEsteira::VelocidadeKR320(float k) {
  VelocidadeEsteira_ = k;
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_VELOCIDADE, k, 0, false});
  else
    EnviaQuadroKR320(P::QuadroKR320Valor('V', k));
}

void TEsteira::InclinacaoKR320(float g) {
  InclinacaoEsteira_ = g;
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_INCLINACAO, g, 0, false});
  else
    EnviaQuadroKR320(P::QuadroKR320Valor('E', g));
}

void TEsteira::PartidaKR320() {
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_HABILITA, 0, 0, true});
  else
    EnviaQuadroKR320(P::QuadroKR320Comando("GO"));
  // The start was just sent or queued, so OcupadaKR320_ is set and both values wait behind it.
  VelocidadeKR320(VelocidadeEsteira_);
  InclinacaoKR320(InclinacaoEsteira_);
}

void TEsteira::ParadaKR320() {
  if (OcupadaKR320_) {
    // A stop overrides what is waiting, but the frame in flight must first be answered or given
    // up.
    FilaKR320_.clear();
    FilaKR320_.push_back({CMD_PARA, 0, 0, false});
  } else {
    EnviaQuadroKR320(P::QuadroKR320Comando("ST"));
  }
}

void TEsteira::RecebeKR320(std::uint8_t byte) {
  auto aceita = [&](int proximo) {
    if (Resposta_.size() < 10) Resposta_.append(static_cast<char>(byte));
    EstadoResposta_ = proximo;
  };
  auto rejeita = [&] {
    ErroRespostaKR320_ = true;
    Resposta_.clear();
    EstadoResposta_ = 10;
  };
  const bool digito = byte >= '0' && byte <= '9';
  switch (EstadoResposta_) {
    case 10:
      if (byte == ';') {
        Resposta_ = Byte(byte);
        EstadoResposta_ = 20;
      }
      break;
    case 20:
      byte == '2' ? aceita(30) : rejeita();
      break;
    case 30:
      if (byte == 'V')
        aceita(100);
      else if (byte == 'E')
        aceita(140);
      else if (byte == 'G' || byte == 'S')
        aceita(40);
      else
        rejeita();
      break;
    case 40:
      byte == 'O' || byte == 'T' ? aceita(80) : rejeita();
      break;
    // Values come as four digits: '0', then 0 to 2, then two more, the last being 0 or 5 for a
    // grade. A speed of 0125 passes through states 100, 110, 120 and 130 to reach 80.
    case 100:
    case 140:
      byte == '0' ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 110:
    case 150:
      byte >= '0' && byte <= '2' ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 120:
    case 160:
      digito ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 130:
      digito ? aceita(80) : rejeita();
      break;
    case 170:
      byte == '0' || byte == '5' ? aceita(80) : rejeita();
      break;
    case 80:
      aceita(90);
      break;
    case 90:
      aceita(180);
      break;
    case 180:
      aceita(10);
      if (P::RespostaKR320Valida(Resposta_)) {
        // Cleared before ProximoKR320, whose command would otherwise return to the queue instead
        // of going out. An invalid answer leaves the frame pending for the watchdog.
        OcupadaKR320_ = false;
        SemResposta_ = false;
        ProximoKR320();
      }
      if (EstadoResposta_ == 10) Resposta_.clear();
      break;
    default:
      break;
  }
}

void TEsteira::ProximoKR320() {
  if (FilaKR320_.empty()) return;
  const Comando comando = FilaKR320_.front();
  FilaKR320_.pop_front();
  switch (comando.Codigo) {
    case CMD_VELOCIDADE:
      VelocidadeKR320(comando.Valor);
      break;
    case CMD_INCLINACAO:
      InclinacaoKR320(comando.Valor);
      break;
    case CMD_HABILITA:
      PartidaKR320();
      break;
    case CMD_PARA:
      ParadaKR320();
      break;
    default:
      break;
  }
}

void TEsteira::VigiaKR320() {
  if (!OcupadaKR320_ || Relogio::now() < PrazoVigia_) return;
  // With three tries, the first two expiries resend and the third gives up a frame that is not a
  // stop.
  if (ReenviaSemResposta(TentativasKR320_, UltimoQuadroKR320_, UltimoQuadroKR320_.mid(2, 2) == "ST")) return;
  // Looked up before the queue is cleared, so a stop waiting behind an abandoned frame still goes
  // out.
  const bool parar = std::any_of(FilaKR320_.begin(), FilaKR320_.end(),
                                 [](const Comando& c) { return c.Codigo == CMD_PARA; });
  FilaKR320_.clear();
  OcupadaKR320_ = false;
  if (parar) ParadaKR320();
}
