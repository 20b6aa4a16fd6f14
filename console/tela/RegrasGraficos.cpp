/*
 * Works out numbers, texts and axis settings for graphs as plain functions that share no state, so
 * each result depends on the arguments alone. Power is calculated first and then turned into text
 * in the unit the setting picks. The axis functions return ready sets of values for one unit or
 * the other. The rest place captions and pressure bars and format sample values.
 */
#include "RegrasGraficos.h"

#include <cmath>

#include "Numbers.h"

PotenciaExercicio CalculaPotenciaExercicio(bool bicicleta, float velocidadeOuCarga, float inclinacao, float peso) {
  PotenciaExercicio p;
  if (bicicleta) {
    p.Potencia = velocidadeOuCarga;
  } else {
    // Turns km/h into m/s: 7.2 km/h gives 2 m/s, so 70 kg on a flat belt comes to 0.5 * 70 * 2 * 2
    // = 140.
    const double v = velocidadeOuCarga * 1000.0 / 3600.0;
    const double teta = std::atan(inclinacao * 0.01);
    p.Potencia = static_cast<float>(0.5 * peso * v * v + std::sin(teta) * peso * 9.807 * v);
  }
  // A zero or negative weight gives a relative power of 0 instead of a division by zero.
  p.PotenciaRelativa = peso > 0 ? p.Potencia / peso : 0.0f;
  return p;
}

QString TextoPotencia(const PotenciaExercicio& p, int ajustePotencia) {
  if (ajustePotencia == 1) return FloatToStrF(p.PotenciaRelativa, TFloatFormat::ffFixed, 5, 2);
  return FloatToStrF(p.Potencia, TFloatFormat::ffFixed, 5, 1);
}

EixoDeUnidade EixoST(bool milimetros) {
  if (milimetros) return {"STY (mm)", "STMM", 2.0f, 1, -5.0f, true, {}};
  return {"STY (mV)", "STMV", 0.2f, 2, -0.5f, true, {}};
}

EixoDeUnidade EixoPotencia(int ajustePotencia) {
  if (ajustePotencia == 1) return {"Pot Rel", "POTENCIAREL", 0.3f, 1, 0, false, "Potência (W/kg)"};
  return {"Potência", "POTENCIA", 18.0f, 0, 0, false, "Potência (W)"};
}

EixoVO2 EixoDoVO2(bool relativo) {
  if (relativo)
    return {{"VO2 Rel", "VCO2 Rel"}, {"VO2REL", "VCO2REL"}, 2.0f, 0, {"VO2 (ml/kg.min)", "VCO2 (ml/kg.min)"}};
  return {{"VO2", "VCO2"}, {"VO2", "VCO2"}, 0.5f, 1, {"VO2 (l/min)", "VCO2 (l/min)"}};
}

// Integer division keeps the scale at 1 or more: 0 to 11 points give 1, and 12 points give 2.
int EscalaTendenciaPorPontos(int pontos) { return pontos / 12 + 1; }
int EscalaTendenciaPorContador(int segundos) { return segundos / 180 + 1; }

EixoTendenciaST EixoTendenciaDoST(bool milimetros) {
  if (milimetros) return {2.5f, -5.0f, 1, "STY (mm)", 10.0f};
  return {0.25f, -0.5f, 2, "STY (mV)", 1.0f};
}

// Steps back one row from the first with phase 30 or more, so the last earlier row is drawn too:
// phases 10, 20, 30 give row 1. If no row reaches 30, the last row is returned.
int PrimeiraBarraPressao(const QVector<int>& fases) {
  const int n = static_cast<int>(fases.size());
  if (n <= 1) return 0;
  int i = 0;
  while (i < n && fases[i] < 30) ++i;
  return std::max(0, i - 1);
}

int TempoTendenciaPressao(int fase, int segundosTotal, int tempoFimEsforco) {
  if (fase < 30) return 0;
  if (fase == 30) return segundosTotal;
  return tempoFimEsforco + segundosTotal;
}

// The added second makes 59 s land on exactly 1.0 minute.
float XBarraPressao(int segundosTendencia) { return static_cast<float>(segundosTendencia + 1) / 60.0f; }

PosicoesRotulos CalculaPosicoesRotulos(int esquerdaControle, int larguraControle, int esquerdaArea, int direitaArea,
                                       bool largo, int larguraX, const QVector<int>& largurasY,
                                       const QVector<int>& largurasY2) {
  const int g = largo ? 2 : 1, s = largo ? 7 : 2;
  PosicoesRotulos r;
  r.X = esquerdaControle + direitaArea - g - larguraX;
  int ocupadoY = 0, ocupadoY2 = 0;
  // Each width counts with a gap after it, one gap more than lies between the captions; the extra
  // s in the fit test makes up for that.
  for (int largura : largurasY) ocupadoY += largura + s;
  for (int largura : largurasY2) ocupadoY2 += largura + s;
  // Over a plot too narrow for both rows of captions they spread over the whole control.
  const bool cabe = ocupadoY + ocupadoY2 <= direitaArea - esquerdaArea - 2 * g + s;
  int esquerda = esquerdaControle + (cabe ? esquerdaArea : 0) + g;
  for (int largura : largurasY) {
    r.Y << esquerda;
    esquerda += largura + s;
  }
  int fim = esquerdaControle + (cabe ? direitaArea : larguraControle) - g;
  // Runs from the right edge inwards, so the first width gets the rightmost place.
  for (int largura : largurasY2) {
    const int l = fim - largura;
    r.Y2 << l;
    fim = l - s;
  }
  return r;
}

QString TextoGas(float valor, int decimais, bool vazioSeNegativo) {
  if (vazioSeNegativo && valor < 0) return {};
  return FloatToStrF(valor, TFloatFormat::ffFixed, 5, decimais);
}

QString TextoTempoAmostra(double dias) {
  // Rounds to whole seconds before splitting, so the seconds part never shows 60. The remainder
  // drops the hours: 01:02:05 is 3725 s, leaves 125 and reads "02:05".
  const auto segundos = static_cast<long long>(std::llround(dias * 86400.0)) % 3600;
  return QString("%1:%2").arg(segundos / 60, 2, 10, QChar('0')).arg(segundos % 60, 2, 10, QChar('0'));
}
