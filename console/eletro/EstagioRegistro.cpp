/*
 * Works out what is stored and shown for a record's stage: its code, its speed and grade or cycle
 * load, and its caption. Speeds leave PegaVelocidadeInclinacao in km/h, and TextoDoEstagio
 * converts to mph only for display.
 */
#include "EstagioRegistro.h"

#include "Numbers.h"

// The rule itself is in AplicaEstagioEletro; only these three inputs are set, the rest stay as
// TEntradaEstagioEletro creates them.
int CodigoDoEstagio(int fase, int indiceManobra, int numeroEstagio) {
  TEntradaEstagioEletro e;
  e.Fase = fase;
  e.IndiceManobra = indiceManobra;
  e.NumeroEstagio = numeroEstagio;
  TEstadoConsoleEletro estado;
  AplicaEstagioEletro(e, estado);
  return estado.Estagio;
}

bool PegaVelocidadeInclinacao(const TEntradaVelocidadeRegistro& e, float& v, float& i) {
  constexpr float kmPorMilha = 1.609344f;
  // Text that is not a number counts as 0.
  const auto numero = [](const QString& t) { return static_cast<float>(StrToFloatDef(t, 0)); };
  switch (e.Fase) {
    case 5:
    case 10:
      v = i = 0;
      return true;
    case 20:
      if (!e.Esteira) {
        v = numero(e.TextoVelocidade);
        i = 0;
      } else if (e.ControleAutomatico) {
        v = e.VelocidadeEsteira;
        i = e.InclinacaoEsteira;
      } else {
        // Only typed speeds follow the chosen unit: "5" in mph becomes about 8.05 km/h.
        v = numero(e.TextoVelocidade) * (e.UnidadeMph ? kmPorMilha : 1.0f);
        i = numero(e.TextoInclinacao);
      }
      return true;
    case 30:
      if (e.Rampa) {
        v = e.Esteira ? e.VelocidadeRampa : e.CargaAtual;
        i = e.Esteira ? e.InclinacaoRampa : 0;
      } else {
        v = e.VelocidadeEstagio * (e.Esteira && e.ProtocoloMph ? kmPorMilha : 1.0f);
        i = e.Esteira ? e.ElevacaoEstagio : 0;
      }
      return true;
    case 40:
      if (e.Esteira && e.ControleAutomatico) {
        v = e.VelocidadeEsteira;
        i = e.InclinacaoEsteira;
      } else {
        v = i = 0;
      }
      return true;
    default:
      // Other phases leave v and i untouched, so the caller's values stand.
      return false;
  }
}

QString TextoDoEstagio(int codigo, float v, float i, bool ciclo, bool mph) {
  static const char* const legendas[] = {"Recuperação", "Pré-esforço", "Hiperpnéia", "Apnéia Exp.",
                                         "Apnéia Insp.", "Em Pé",       "Deitado"};
  // Adding 8 maps the codes to the table: -8 is entry 0, "Recuperação", and -2 is entry 6,
  // "Deitado". Code -1 and those below -8 give an empty text.
  if (codigo <= -2 && codigo >= -8) return QString::fromUtf8(legendas[codigo + 8]);
  if (codigo < 0) return {};
  if (ciclo) return FormatFloat("###0", v) + " W";
  const QString velocidade = mph ? FormatFloat("#0.0", v * 0.62137119) + " mph  " : FormatFloat("#0.0", v) + " km/h  ";
  return velocidade + FormatFloat("#0.0", i) + " %";
}
