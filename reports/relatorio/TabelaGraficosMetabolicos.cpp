/*
 * Ties the index of a console plot object to the names of the paint box, X label and Y labels it
 * is printed with. The names are plain strings, so the compiler cannot tell when one no longer
 * matches its control.
 */
#include "TabelaGraficosMetabolicos.h"

const std::array<TGraficoMetabolicoImpresso, 15>& TabelaGraficosMetabolicos() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Boxes are numbered from 0 and X labels from 1: entry 9 pairs pPaintBoxGrafico9 with
  // pLabelGraficoX10. An empty last list means no labels for the second Y axis.
  static const std::array<TGraficoMetabolicoImpresso, 15> tabela = {{
      {"pPaintBoxGrafico0", "pLabelGraficoX1", {"pLabelGraficoFC"}, {"pLabelGraficoPASPAD"}},
      {"pPaintBoxGrafico1", "pLabelGraficoX2", {"pLabelGraficoVE"}, {"pLabelGraficoFR"}},
      {"pPaintBoxGrafico2", "pLabelGraficoX3", {"pLabelGraficoVO2", "pLabelGraficoVCO2"}, {}},
      {"pPaintBoxGrafico3", "pLabelGraficoX4", {"pLabelGraficoVEVO2", "pLabelGraficoVEVCO2"}, {}},
      {"pPaintBoxGrafico4", "pLabelGraficoX5", {"pLabelGraficoR"}, {}},
      {"pPaintBoxGrafico5", "pLabelGraficoX6", {"pLabelGraficoVO2FC"}, {}},
      {"pPaintBoxGrafico6", "pLabelGraficoX7", {"pLabelGraficoST"}, {"pLabelGraficoSpO2"}},
      {"pPaintBoxGrafico7", "pLabelGraficoX8", {"pLabelGraficoFeO2", "pLabelGraficoFeCO2"}, {}},
      {"pPaintBoxGrafico8", "pLabelGraficoX9", {"pLabelGraficoVEXVCO2"}, {}},
      {"pPaintBoxGrafico9", "pLabelGraficoX10", {"pLabelGraficoPotencia"}, {"pLabelGraficoBorg"}},
      {"pPaintBoxGrafico10", "pLabelGraficoX11", {"pLabelGraficoVCxVE"}, {}},
      {"pPaintBoxGrafico11", "pLabelGraficoX12", {"pLabelGraficoVO2xPotencia"}, {}},
      {"pPaintBoxGrafico12", "pLabelGraficoX13", {"pLabelGraficoVCO2xVO2"}, {}},
      {"pPaintBoxGrafico13", "pLabelGraficoX14", {"pLabelGraficoFCxVO2"}, {}},
      {"pPaintBoxGrafico14",
       "pLabelGraficoX15",
       {"pLabelGraficoCalTot", "pLabelGraficoCalCarb", "pLabelGraficoCalGord"},
       {"pLabelGraficoFCCal"}},
  }};
  return tabela;
}
