/*
 * Chooses label colours that stay readable on the window's colour, and builds the names of the
 * labels concerned. Nothing here touches a widget or keeps state. One suffix table feeds both name
 * lists, so a change to its text or order alters the names in each.
 */
#include "CoresRotulosCanais.h"

namespace {
const char* const CoresRotulosSufixos[12] = {"DI", "DII", "DIII", "aVR", "aVL", "aVF",
                                             "V1", "V2", "V3", "V4", "V5", "V6"};
}  // namespace

TColor CorContrasteRotulos(TColor janela) { return janela == clWhite ? clBlack : clWhite; }

// A red font on a blue window is kept and a blue one there turns yellow, but on white even red
// becomes blue.
TColor CorValorMedida(TColor fonte, TColor janela) {
  if (fonte != janela && janela != clWhite) return fonte;
  if (janela == clYellow) return clBlack;
  if (janela == clWhite) return clBlue;
  return clYellow;
}

QStringList RotulosValoresMedidas(int derivacoes) {
  QStringList r;
  if (derivacoes == 1) {
    for (int m = 1; m <= 2; ++m) r << QString("pLabelMedidaTela%1Graficos").arg(m);
  } else if (derivacoes == 3) {
    for (int k = 1; k <= 3; ++k)
      for (int m = 1; m <= 2; ++m) r << QString("pLabelMedida%1Canal%2").arg(m).arg(k);
  } else {
    for (int m = 1; m <= 2; ++m) {
      for (const char* s : CoresRotulosSufixos) r << QString("pLabelMedidaTela%1%2").arg(m).arg(s);
      r << QString("pLabelMedidaTela%1CM5").arg(m);
    }
  }
  return r;
}

QStringList RotulosNomesCanais() {
  QStringList r;
  for (const char* s : CoresRotulosSufixos) {
    // Upper case matters for the augmented leads: aVR gives pStaticTextAVR here, while the measure
    // names keep aVR.
    const QString canal = QString(s).toUpper();
    r << "pStaticText" + canal << "pLabelMedida" + canal;
  }
  r << "pStaticTextCM5" << "pLabelNomeCM5";
  for (int m = 1; m <= 2; ++m) {
    // Stops after the first six suffixes, DI to aVF.
    for (int i = 0; i < 6; ++i) r << QString("pLabelNomeMedidaTela%1%2").arg(m).arg(CoresRotulosSufixos[i]);
    r << QString("pLabelNomeMedidaTela%1CM5").arg(m) << QString("pLabelNomeMedidaTela%1Graficos").arg(m);
    for (int k = 1; k <= 3; ++k) r << QString("pLabelMedida%1Media%2").arg(m).arg(k);
  }
  for (int k = 1; k <= 3; ++k) r << QString("pStaticTextNomeCanal%1").arg(k);
  return r;
}
