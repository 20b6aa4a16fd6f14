/*
 * Turns panel sizes into the proportions of the metabolic and monitor screens, and picks the side
 * page and rhythm channel for a lead count. The functions keep no state: results depend only on
 * the arguments, so they must be called again when a size or the lead count changes. Divisions
 * between integers drop the remainder, while scaled values that pass through Proximo are rounded.
 */
#include "GeometriaTelas.h"

#include <algorithm>

int Proximo(double x) { return static_cast<int>(x + 0.5); }

int DivisaoQueCabe(int espaco, int margem, int divisoes) {
  // A count of zero or less skips the division. Room 100, margin 10 and 60 divisions give 1,
  // raised to 2.
  return divisoes > 0 ? std::max(2, (espaco - margem) / divisoes) : 2;
}

GeometriaMetabolica CalculaGeometriaMetabolica(int alturaNotebook, int larguraGraficos, int alturaECGGraficos,
                                               int alturaBaseEsquerda, int larguraBaseEsquerda) {
  GeometriaMetabolica g;
  // Multiplies first, because 465 / 580 alone would be zero in integers.
  g.AlturaGraficos = alturaNotebook * 465 / 580;
  g.LarguraBaseEsquerda = Proximo(larguraGraficos * 276.0 / 1024.0);
  g.AlturaFaixas = alturaECGGraficos - 2;
  g.DivisaoYPequenos = Proximo(alturaBaseEsquerda * 17.0 / 465.0);
  g.DivisaoXPequenos = Proximo(larguraBaseEsquerda * 14.0 / 276.0);
  return g;
}

int LarguraFaixa(int larguraECGGraficos, int esquerdaPrimeiroBotao, int larguraBotoes) {
  return (larguraECGGraficos - esquerdaPrimeiroBotao - larguraBotoes) / 3;
}

GeometriaMonitor CalculaGeometriaMonitor(int derivacoes, int larguraFrame, int alturaFrame,
                                         int larguraBotoesCentrais, int alturaCanais, int alturaBotao) {
  GeometriaMonitor g;
  if (derivacoes == 3) {
    g.LarguraEsquerdo = larguraFrame;
    g.AlturaRitmo = alturaFrame / 4;
    g.AlturaLinha = alturaCanais / 3;
    g.AlturaSobreDI = (g.AlturaLinha - alturaBotao) / 2;
    // Half a row, so baselines fall mid-row: height 600 gives 100, 300 and 500.
    const int m = alturaCanais / 6;
    g.LinhasDeBase = {m, 3 * m, 5 * m};
    return g;
  }
  // Every lead count other than 3 gets two equal columns beside the central buttons.
  g.LarguraEsquerdo = g.LarguraDireito = (larguraFrame - larguraBotoesCentrais) / 2;
  g.AlturaRitmo = alturaFrame / 6;
  g.AlturaLinha = alturaCanais / 6;
  g.AlturaSobreDI = (g.AlturaLinha - alturaBotao) / 2;
  const int o = alturaCanais / 12;
  g.LinhasDeBase = {o, 3 * o, 5 * o, 7 * o, 9 * o, 11 * o};
  return g;
}

int PaginaLateralAposLayout(int derivacoes, int paginaAtual, bool visivel) {
  if (!visivel) return -1;
  // With 3 leads, pages 1 and 2 both become 3; going back, 3 becomes 1, so page 2 is not restored.
  if (derivacoes == 3 && (paginaAtual == 1 || paginaAtual == 2)) return 3;
  if ((derivacoes == 12 || derivacoes == 13) && paginaAtual == 3) return 1;
  return paginaAtual;
}

int PaginaDaVista(int vista, int derivacoes) {
  if (vista == 1) return derivacoes == 3 ? 3 : 1;
  return vista;
}

int CanalRitmoDoLayout(int derivacoes) {
  switch (derivacoes) {
    case 12:
      return 1;
    case 13:
      return 12;
    default:
      return 0;
  }
}
