#include <gtest/gtest.h>

#include "RelogioDestaque.h"

namespace {

TEST(RelogioDestaque, FimDoDestaqueNoRelogioDaFaixa) {
  const RelogioFaixa f{3, 58, 500, 20};
  struct Caso {
    RelogioFaixa l;
    int inicio, tamanho;
    bool doPrimeiro;
    int fase, minutos, segundos, total;
    const char* texto;
  };
  const Caso casos[] = {
      // x = (4400 - 2000 - 0) / 600 = 4; L at 0:02 gives T = -2: F's clock + 3 s, carried.
      {{0, 2, 510, 30}, 0, 2000, true, 20, 4, 1, 503, "04:01"},
      // L at 1:02: 58 s of the same minute's clock.
      {{1, 2, 510, 30}, 0, 2000, false, 30, 0, 58, 506, "00:58"},
      // The highlight ends at the strip's end: L's clock as it is.
      {{12, 7, 900, 30}, 0, 4400, false, 30, 12, 7, 900, "12:07"},
      // From sample 1000 over 1000: x = 4.
      {{0, 30, 40, 40}, 1000, 1000, false, 40, 0, 26, 36, "00:26"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const TempoDestaque t = CalculaTempoDestaque(f, c.l, c.inicio, c.tamanho, 4400, 600);
    EXPECT_EQ(t.DoPrimeiro, c.doPrimeiro);
    EXPECT_EQ(t.Fase, c.fase);
    EXPECT_EQ(t.Minutos, c.minutos);
    EXPECT_EQ(t.Segundos, c.segundos);
    EXPECT_EQ(t.SegundosTotal, c.total);
    EXPECT_EQ(t.Texto(), c.texto);
  }
}

TEST(RelogioDestaque, NomesDasFases) {
  EXPECT_EQ(NomeFaseRitmo(5), "Repouso ");
  EXPECT_EQ(NomeFaseRitmo(10), "Pré-Esforço ");
  EXPECT_EQ(NomeFaseRitmo(20), "Treino ");
  EXPECT_EQ(NomeFaseRitmo(30), "Esforço ");
  EXPECT_EQ(NomeFaseRitmo(40), "Recuperação ");
  EXPECT_EQ(NomeFaseRitmo(7), "Esforço ");
}

}  // namespace
