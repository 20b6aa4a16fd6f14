/*
 * Opens review windows in turn, each returned code choosing the next, until one leaves the loop.
 */
#include "NavegacaoRevisao.h"

int PaginaVisualizadorRegistros(int derivacoes) { return derivacoes == 1 ? 2 : derivacoes == 3 ? 1 : 0; }

void NavegaRevisao(int codigo, TJanelasRevisao& janelas, int derivacoes) {
  while (codigo != 99) {
    switch (codigo) {
      case 100:
        codigo = janelas.Registros(PaginaVisualizadorRegistros(derivacoes));
        break;
      case 400: {
        // Counted before the window opens, so a changed total is reported before the next window.
        const int antes = janelas.NumeroRegistros();
        codigo = janelas.Ritmo();
        if (janelas.NumeroRegistros() != antes) janelas.RegistrosMudaram();
        break;
      }
      case 200:
        janelas.Laudo();
        return;
      default:
        return;
    }
  }
}
