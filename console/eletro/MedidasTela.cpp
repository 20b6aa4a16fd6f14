/*
 * Holds the arithmetic behind the on-screen ST measures and the mouse positions in trace boxes.
 * Codes select a caption and a value, while heights are cut into equal rows to find a lead.
 */
#include "MedidasTela.h"

#include "Numbers.h"
#include "TSinalEletro.h"

QString LegendaMedidaTela(int codigo) {
  switch (codigo) {
    case 0:
      return "AmpR";
    case 1:
      return "STY";
    case 2:
      return "STJ";
    case 3:
      return "IncST";
    default:
      return {};
  }
}

float ValorMedidaTela(int codigo, const TMedidaST& m, bool milimetros) {
  const float f = milimetros ? 10.0f : 1.0f;
  switch (codigo) {
    case 0:
      return f * m.AmplR;
    case 1:
      return f * m.NivelST;
    case 2:
      return f * m.NivelPTJ;
    default:
      // The slope also answers for codes outside 0..3, whose caption is empty.
      return m.InclST;
  }
}

QString FormataMedidaTela(float valor) { return FloatToStrF(valor, TFloatFormat::ffFixed, 2, 2); }

int LinhaDaColunaMedias(int y, int alturaCaixa) {
  // Integer division leaves the remainder to the last row: a height of 200 gives h = 33, so row 5
  // starts at y = 166.
  const int h = alturaCaixa / 6;
  for (int linha = 5; linha >= 1; --linha)
    if (y > linha * h) return linha;
  return 0;
}

int CanalDoBalde(int y, int altura, int tag, bool tresDerivacoes) {
  if (tresDerivacoes) {
    const int terco = altura / 3;
    // The bottom third is channel 6, not 2: at height 300, y = 201 gives 6 and y = 101 gives 1.
    if (y > 2 * terco) return 6;
    return y > terco ? 1 : 0;
  }
  return LinhaDaColunaMedias(y, altura) + 6 * tag;
}

bool RitmoRecebeLinha(bool velocidade50, bool& alterna) {
  if (!velocidade50) return true;
  // alterna must persist between calls, as it is the only memory of the previous row.
  alterna = !alterna;
  return !alterna;
}
