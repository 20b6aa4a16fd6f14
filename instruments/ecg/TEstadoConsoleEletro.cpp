/*
 * Derives the console's stage number, speed and elevation from the phase of the test. Phases
 * outside a protocol stage get negative stage numbers. The speed and elevation come from the
 * treadmill under automatic control, and otherwise from typed text or the protocol, with mph
 * turned into km/h.
 */
#include "TEstadoConsoleEletro.h"

namespace {
constexpr float KmPorMilha = 1.609344f;

// Accepts a decimal comma: "2,5" gives 2.5. Empty or unreadable text gives 0.
float Numero(const QString& texto) {
  QString t = texto.trimmed();
  t.replace(',', '.');
  return t.toFloat();
}
}  // namespace

void AplicaEstagioEletro(const TEntradaEstagioEletro& e, TEstadoConsoleEletro& estado) {
  estado.Fase = e.Fase;
  switch (e.Fase) {
    case 5:
    case 10:
      // Manoeuvre index 0 gives -2 and index 3 gives -5.
      estado.Estagio = -e.IndiceManobra - 2;
      break;
    case 20:
      estado.Estagio = -7;
      break;
    case 30:
      estado.Estagio = e.NumeroEstagio;
      break;
    case 40:
      estado.Estagio = -8;
      break;
    default:
      estado.Estagio = -1;
  }
  // Without a treadmill the elevation is left as it was.
  if (!e.Esteira) {
    switch (e.Fase) {
      case 5:
      case 10:
      case 40:
        estado.Velocidade = 0;
        break;
      case 20:
        estado.Velocidade = Numero(e.TextoVelocidade);
        break;
      case 30:
        estado.Velocidade = e.VelocidadeEstagio;
        break;
      default:
        break;
    }
    return;
  }
  switch (e.Fase) {
    case 5:
    case 10:
      estado.Velocidade = estado.Elevacao = 0;
      break;
    case 20:
      if (e.ControleAutomatico) {
        estado.Velocidade = e.VelocidadeEsteira;
        estado.Elevacao = e.InclinacaoEsteira;
      } else {
        // A typed 2.5 mph becomes 4.02336.
        estado.Velocidade = Numero(e.TextoVelocidade) * (e.UnidadeMph ? KmPorMilha : 1.0f);
        estado.Elevacao = Numero(e.TextoInclinacao);
      }
      break;
    case 30:
      if (e.ControleAutomatico) {
        estado.Velocidade = e.VelocidadeEsteira;
        estado.Elevacao = e.InclinacaoEsteira;
      } else {
        estado.Velocidade = e.VelocidadeEstagio * (e.ProtocoloMph ? KmPorMilha : 1.0f);
        estado.Elevacao = e.ElevacaoEstagio;
      }
      break;
    case 40:
      if (e.ControleAutomatico) {
        estado.Velocidade = e.VelocidadeEsteira;
        estado.Elevacao = e.InclinacaoEsteira;
      } else {
        estado.Velocidade = estado.Elevacao = 0;
      }
      break;
    default:
      break;
  }
}
