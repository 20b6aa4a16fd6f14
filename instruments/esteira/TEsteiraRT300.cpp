// TEsteira: the RT300 Pro and the answered frames it shares with the KR320 (lock held).
#include "TEsteira.h"

#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

using namespace EsteiraComum;
namespace P = ProtocoloEsteira;

// Sends a framed command with a fresh answer parser (lock held).
void TEsteira::ReenviaQuadro(const QByteArray& quadro) {
  DescartaEntrada();
  Resposta_.clear();
  EstadoResposta_ = 10;
  Escreve(quadro);
}

// The console is told once that the treadmill stopped answering (lock held).
void TEsteira::AvisaSemResposta() {
  if (SemResposta_) return;
  SemResposta_ = true;
  AvisaFalhaT(FalhaEsteira::ComandoSemResposta);
}

void TEsteira::EnviaQuadroRT300(const QByteArray& quadro) {
  QuadroRT300_ = quadro;
  ReenviaQuadro(quadro);
  TentativasRT300_ = 0;
  OcupadaRT300_ = true;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
}

void TEsteira::CorridaRT300(float v, float g) {
  QByteArray dados;
  dados.append(static_cast<char>(P::CodigoVelocidadeRT300(v)));
  dados.append(static_cast<char>(P::CodigoInclinacaoRT300(g)));
  EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_CORRER, dados));
}

// A queued command keeps the speed and grade as they were when it was given, so the
// belt goes through the commands in order and never back to an older value.
void TEsteira::VelocidadeRT300(float k) {
  if (k == 0) {
    HabilitaRT300(false);
    return;
  }
  VelocidadeEsteira_ = k;
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_VELOCIDADE, k, InclinacaoEsteira_, false});
  else
    CorridaRT300(k, InclinacaoEsteira_);
}

void TEsteira::InclinacaoRT300(float g) {
  InclinacaoEsteira_ = g;
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_INCLINACAO, VelocidadeEsteira_, g, false});
  else if (VelocidadeEsteira_ > 0)
    CorridaRT300(VelocidadeEsteira_, g);
}

void TEsteira::HabilitaRT300(bool liga) {
  if (!liga) {
    VelocidadeEsteira_ = 0;
    InclinacaoEsteira_ = 0;
  }
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_HABILITA, VelocidadeEsteira_, InclinacaoEsteira_, liga});
  else if (liga)
    CorridaRT300(VelocidadeEsteira_, InclinacaoEsteira_);
  else
    EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_PARAR));
}

void TEsteira::ReiniciaRT300() {
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  if (OcupadaRT300_) {
    FilaRT300_.clear();
    FilaRT300_.push_back({CMD_PARA, 0, 0, false});
    return;
  }
  EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_REINICIAR));
}

void TEsteira::RecebeRT300(std::uint8_t byte) {
  auto guarda = [&] {
    if (Resposta_.size() < 10) Resposta_.append(static_cast<char>(byte));
  };
  switch (EstadoResposta_) {
    case 10:
      if (byte == '3') {
        Resposta_ = Byte(byte);
        EstadoResposta_ = 20;
      }
      break;
    case 20:
      guarda();
      EstadoResposta_ = byte == 0x01 ? 30 : 0;
      break;
    case 30:
      guarda();
      EstadoResposta_ = byte == 0x06 ? 40 : byte == STATUS_RECUSA ? 50 : 0;
      break;
    case 40:
      guarda();
      if (Resposta_.size() == 7) {
        EstadoResposta_ = 0;
        if (P::RespostaRT300Valida(Resposta_)) {
          OcupadaRT300_ = false;
          SemResposta_ = false;
          ProximoRT300();
        }
        Resposta_.clear();
      }
      break;
    case 50:
      guarda();
      if (Resposta_.size() == 6) {
        EstadoResposta_ = 0;
        Resposta_.clear();
      }
      break;
    default:
      break;
  }
}

void TEsteira::ProximoRT300() {
  // A grade at speed 0 sends nothing: the next command follows at once.
  while (!OcupadaRT300_ && !FilaRT300_.empty()) {
    const Comando comando = FilaRT300_.front();
    FilaRT300_.pop_front();
    switch (comando.Codigo) {
      case CMD_VELOCIDADE:
        CorridaRT300(comando.Valor, comando.Inclinacao);
        break;
      case CMD_INCLINACAO:
        if (comando.Valor > 0) CorridaRT300(comando.Valor, comando.Inclinacao);
        break;
      case CMD_HABILITA:
        if (comando.Liga)
          CorridaRT300(comando.Valor, comando.Inclinacao);
        else
          EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_PARAR));
        break;
      default:
        EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_REINICIAR));
        break;
    }
  }
}

bool TEsteira::ReenviaSemResposta(int& tentativas, const QByteArray& quadro, bool parada) {
  ++tentativas;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
  if (tentativas < TENTATIVAS_VIGIA) {
    ReenviaQuadro(quadro);
    return true;
  }
  AvisaSemResposta();
  // A stop is never abandoned: it is sent again until the treadmill answers.
  if (parada) {
    tentativas = 0;
    ReenviaQuadro(quadro);
    return true;
  }
  return false;
}

void TEsteira::VigiaRT300() {
  if (!OcupadaRT300_ || Relogio::now() < PrazoVigia_) return;
  const auto comando = static_cast<std::uint8_t>(QuadroRT300_[2]);
  if (ReenviaSemResposta(TentativasRT300_, QuadroRT300_,
                         comando == P::RT300_PARAR || comando == P::RT300_REINICIAR))
    return;
  std::optional<Comando> parada;
  for (const Comando& c : FilaRT300_)
    if (c.Codigo == CMD_PARA || (c.Codigo == CMD_HABILITA && !c.Liga)) parada = c;
  FilaRT300_.clear();
  OcupadaRT300_ = false;
  if (parada) {
    FilaRT300_.push_back(*parada);
    ProximoRT300();
  }
}
