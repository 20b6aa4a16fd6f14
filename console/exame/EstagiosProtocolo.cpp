/*
 * Validates a protocol's stages, finds the one in force for the elapsed seconds, and formats
 * speeds and status lines. ProblemaEstagios has to pass first, because the search parses the times
 * without checking them and reads the last row unconditionally.
 */
#include "EstagiosProtocolo.h"

#include "CronometroExame.h"
#include "Numbers.h"

QString ProblemaEstagios(const QString& nomeProtocolo, const QList<EstagioProtocolo>& estagios) {
  int mmss = 0;
  bool valido = !estagios.isEmpty();
  for (const EstagioProtocolo& e : estagios) valido = valido && NumeroMMSS(e.Tempo, mmss);
  if (valido) return {};
  return "O protocolo \"" + nomeProtocolo + "\" não tem estágios com tempos válidos (MM:SS).";
}

BuscaEstagio VerificaEstagio(const QList<EstagioProtocolo>& estagios, int segundos, int indiceAtual) {
  BuscaEstagio b;
  const auto fim = [&](int i) {
    int mmss = 0;
    NumeroMMSS(estagios[i].Tempo, mmss);
    return mmss;
  };
  const int ultimo = static_cast<int>(estagios.size()) - 1;
  b.FimDoEstagio = fim(ultimo);
  b.Indice = indiceAtual;
  // Past the last end, the kept index is returned unchanged with result 40.
  if (segundos >= SegundosMMSS(b.FimDoEstagio)) {
    b.Resultado = 40;
    return b;
  }
  // Stops without a bounds test because the check above guarantees that the last end is later than
  // segundos. With ends 03:00, 06:00 and 09:00, 200 s gives index 1; exactly 180 s does too.
  int i = 0;
  while (SegundosMMSS(fim(i)) <= segundos) ++i;
  // If the kept index is already 2, it stays 2 at 200 s and the end becomes 900 (09:00).
  b.Indice = std::max(i, indiceAtual);
  b.FimDoEstagio = fim(b.Indice);
  b.Resultado = 30;
  return b;
}

float VelocidadeKmh(float velocidade, bool estagioEmMph) {
  return estagioEmMph ? velocidade * KmPorMilha : velocidade;
}

float VelocidadeExibida(float velocidade, bool estagioEmMph, bool exibeMph) {
  // A speed already in the display unit is returned untouched, avoiding a rounding round trip.
  if (exibeMph) return estagioEmMph ? velocidade : velocidade * MilhasPorKm;
  return estagioEmMph ? velocidade * KmPorMilha : velocidade;
}

QString TextoEstagio(const EstagioProtocolo& e, bool bicicleta, bool estagioEmMph, bool exibeMph,
                     const QString& sufixo) {
  // For a cycle ergometer the Velocidade field holds watts, so no unit conversion applies.
  if (bicicleta) return FormatFloat("###0", e.Velocidade) + " W";
  return FormatFloat("#0.0", VelocidadeExibida(e.Velocidade, estagioEmMph, exibeMph)) +
         (exibeMph ? " mph  " : " km/h  ") + FormatFloat("#0.0", e.Elevacao) + sufixo;
}

QString LinhaEsteira1(float velocidadeKmh, float inclinacao, float distanciaKm, bool exibeMph) {
  if (exibeMph)
    return FormatFloat("#0.0", velocidadeKmh * 0.621371192) + " mph  " + FormatFloat("#0.0", inclinacao) + "%  " +
           FormatFloat("#0.00", distanciaKm * 0.621371192) + " Milhas";
  return FormatFloat("#0.0", velocidadeKmh) + " km/h  " + FormatFloat("#0.0", inclinacao) + "%  " +
         FormatFloat("#0.00", distanciaKm) + " km";
}

QString LinhaEsteira2(const QString& protocolo, bool rampa, const QString& estado, int indiceEstagio) {
  if (rampa) return protocolo + "  " + estado + "  " + "Rampa";
  return protocolo + "    " + estado + "    " + QString::number(indiceEstagio + 1);
}
