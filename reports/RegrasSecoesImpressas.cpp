/*
 * Computes the texts of the printed sections from plain values, without touching tables or blocks.
 * Inputs of 0 stand for not known and give empty texts, which matches how the print code reads
 * missing fields.
 */
#include "RegrasSecoesImpressas.h"

#include "Numbers.h"

namespace {
// A value that cannot be computed (a measured value of 0 or less, a divisor not known) prints empty.
QString FormatoUmaCasa(bool calculado, float v) { return calculado ? FormatFloat("0.0", static_cast<double>(v)) : QString(); }
}  // namespace

// Pulse is relative VO2 times weight over heart rate. With 40, 70 and 175 measured it is 16.0;
// with 45, 70 and 180 predicted, 17.5; the percentage is then 91.4. Each flag guards its own
// division, so one missing value empties only the labels that depend on it.
TRotulosPrevAval CalculaRotulosPrevAval(const TValoresPrevAval& v) {
  const bool comPulsoAval = v.FCMAXAVAL >= 1 && v.VO2RELMAXAVAL > 0 && v.PESO > 0;
  const bool comPulsoPrev = v.FCMAXPREV >= 1 && v.VO2MAXRELPREV > 0 && v.PESO > 0;
  const float pulsoAval = comPulsoAval ? v.VO2RELMAXAVAL * v.PESO / v.FCMAXAVAL : 0.0f;
  const float pulsoPrev = comPulsoPrev ? v.PESO * v.VO2MAXRELPREV / v.FCMAXPREV : 0.0f;
  const bool comPorcFC = v.FCMAXAVAL >= 1 && v.FCMAXPREV >= 1;
  const bool comPorcVO2 = v.VO2RELMAXAVAL > 0 && v.VO2MAXRELPREV > 0;
  const bool comPorcVE = v.VEMAXAVAL > 0 && v.MVV > 0;
  return {FormatoUmaCasa(comPulsoAval, pulsoAval),
          FormatoUmaCasa(comPulsoPrev, pulsoPrev),
          FormatoUmaCasa(comPulsoAval && comPulsoPrev, comPulsoPrev ? pulsoAval / pulsoPrev * 100.0f : 0.0f),
          FormatoUmaCasa(comPorcFC, comPorcFC ? v.FCMAXAVAL / v.FCMAXPREV * 100.0f : 0.0f),
          FormatoUmaCasa(comPorcVO2, comPorcVO2 ? v.VO2RELMAXAVAL / v.VO2MAXRELPREV * 100.0f : 0.0f),
          FormatoUmaCasa(comPorcVE, comPorcVE ? v.VEMAXAVAL / v.MVV * 100.0f : 0.0f)};
}

// Percentages of the measured maximum: a marker at 140 with a maximum of 175 prints 80.0. Heart
// rate and VO2 are checked separately.
TRotulosMarcador CalculaRotulosMarcador(float fcMarcador, float fcMaxAval, float vo2AbsMarcador, float vo2AbsMaxAval) {
  const bool comFC = fcMarcador > 0 && fcMaxAval >= 1;
  const bool comVO2 = vo2AbsMarcador > 0 && vo2AbsMaxAval > 0;
  return {FormatoUmaCasa(comFC, comFC ? fcMarcador / fcMaxAval * 100.0f : 0.0f),
          FormatoUmaCasa(comVO2, comVO2 ? vo2AbsMarcador / vo2AbsMaxAval * 100.0f : 0.0f)};
}

// Only unit 0 converts to miles: 10 km prints "6.21 Milhas". A distance of 0 or less prints
// nothing.
QString TextoDistanciaPercorrida(double distanciaKm, int unidadeVelocidade) {
  if (distanciaKm <= 0) return {};
  if (unidadeVelocidade != 0) return FormatFloat("0.00", distanciaKm) + " km";
  return FormatFloat("0.00", distanciaKm * 0.62137119) + " Milhas";
}

QString TextoAptidao(const QString& aptidao, const QString& tabela) {
  return aptidao.isEmpty() ? QString() : aptidao + "  (" + tabela + ")";
}

// An index outside 0 to 2 tags no title. If both indices name the same marker it gets both
// suffixes, " (Máximo)" first; the colon is added last so that it ends the title.
TTitulosMarcadores CalculaTitulosMarcadores(const std::array<QString, 3>& nomes, int marcadorMaximo, int marcadorLA) {
  TTitulosMarcadores t;
  t.Titulos = nomes;
  if (marcadorMaximo >= 0 && marcadorMaximo <= 2) {
    t.Titulos[static_cast<std::size_t>(marcadorMaximo)] += " (Máximo)";
    t.Maximo = marcadorMaximo;
  }
  if (marcadorLA >= 0 && marcadorLA <= 2) {
    t.Titulos[static_cast<std::size_t>(marcadorLA)] += " (L.A.)";
    t.LA = marcadorLA;
  }
  for (QString& titulo : t.Titulos) titulo += ":";
  return t;
}

// The limits belong to the lower class: 16.9 gives 0 and 25 gives 1. A value of 0 or less gives
// -1, meaning no class.
int ClasseCondicionamento(double vo2RelMaxAval) {
  if (vo2RelMaxAval <= 0) return -1;
  if (vo2RelMaxAval > 25) return 2;
  if (vo2RelMaxAval > 16.9) return 1;
  return 0;
}

// The number before the rows counts the filled ones (10, 8 and 9); the trailing {} entries only
// pad the array to ten.
const TTabelaCondicionamento& TabelaCondicionamento(int classe) {
  static const std::array<TTabelaCondicionamento, 3> tabelas{{
      {"pPanelTabelaCondicionamento0_16",
       "abaixo de 16,9 ml / kg / min",
       10,
       {{{1600, 24, "4"},
         {1600, 20, "4"},
         {2000, 25, "4"},
         {2400, 30, "4"},
         {3200, 40, "4"},
         {3200, 34, "4"},
         {3200, 34, "4"},
         {3200, 30, "4"},
         {3200, 30, "4"},
         {4000, 38, "4"}}}},
      {"pPanelTabelaCondicionamento16_25",
       "de 16,9 a 25,0 ml / kg / min",
       8,
       {{{2400, 30, "5"},
         {2800, 35, "5"},
         {3200, 40, "5"},
         {3200, 34, "5"},
         {3600, 38, "5"},
         {4000, 43, "5"},
         {4400, 47, "5"},
         {4800, 45, "5"},
         {},
         {}}}},
      {"pPanelTabelaCondicionamento25",
       "acima de 25,0 ml / kg / min",
       9,
       {{{3200, 40, "5"},
         {3600, 45, "5"},
         {4000, 50, "5"},
         {4400, 47, "5"},
         {4800, 51, "4 - 5"},
         {4800, 45, "4 - 5"},
         {5200, 49, "4 - 5"},
         {5600, 53, "3 - 5"},
         {5600, 49, "3 - 5"},
         {}}}},
  }};
  // Any other class, -1 included, falls back to table 0, so the index stays in range.
  return tabelas[static_cast<std::size_t>(classe == 1 || classe == 2 ? classe : 0)];
}

// Unit 1 prints millimetres at 10 mm per mV, so 0.15 mV becomes 1.50. UnidadeTabelaRegistros must
// test the same value, or heading and figures would disagree.
QString TextoValorTabelaRegistros(double valorMv, int unidadeAmplitude) {
  return FormatFloat("0.00", unidadeAmplitude == 1 ? valorMv * 10 : valorMv);
}

QString UnidadeTabelaRegistros(int unidadeAmplitude) { return unidadeAmplitude == 1 ? "[mm]" : "[mV]"; }
