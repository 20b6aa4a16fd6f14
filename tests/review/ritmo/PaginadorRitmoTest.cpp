#include <gtest/gtest.h>

#include <random>

#include "PaginadorRitmo.h"

namespace {

// 600/s: S 4400, 12 samples a pixel; 300/s: S 2200, 6.
PaginadorRitmo Novo(int taxa, int strips, int largura = 1000, int altura = 650, int pagina = 0, int n = 1) {
  const int f = taxa / 300;
  PaginadorRitmo p(2200 * f, taxa * 0.02, strips);
  p.DefinePainel(largura, altura, pagina, n);
  p.Inicia(0, 0);
  return p;
}

const SegmentoRitmo& Seg(const PaginadorRitmo& p, int i) { return p.Segmentos[static_cast<std::size_t>(i)]; }

long long Destacadas(const PaginadorRitmo& p) {
  long long total = 0;
  for (int i = 0; i < (p.Pagina() == 0 ? 52 : 4); ++i)
    if (Seg(p, i).Destacado) total += Seg(p, i).TamanhoDestaque;
  return total;
}

// The highlight's pieces follow each other without gap in the rhythm.
void ConfereDestaque(const PaginadorRitmo& p) {
  const auto& sd = p.SegmentoDestaque;
  ASSERT_LE(sd[0], sd[1]);
  ASSERT_LE(sd[1], sd[2]);
  long long fim = -1;
  int pecas = 0;
  for (int i = 0; i < (p.Pagina() == 0 ? 52 : 4); ++i) {
    const SegmentoRitmo& g = Seg(p, i);
    if (!g.Destacado) continue;
    ++pecas;
    ASSERT_TRUE(g.Visivel);
    ASSERT_GE(g.InicioDestaque, 0);
    ASSERT_LE(g.InicioDestaque + g.TamanhoDestaque, g.AmostrasDesenhadas);
    const long long inicio = p.PosicaoInicial(i) + g.InicioDestaque;
    if (fim >= 0) {
      ASSERT_EQ(inicio, fim) << "segment " << i;
    }
    fim = inicio + g.TamanhoDestaque;
    ASSERT_TRUE(i == sd[0] || i == sd[1] || i == sd[2]);
  }
  ASSERT_LE(pecas, 3);
  ASSERT_EQ(p.FimDoDestaque() - p.InicioDoDestaque(), Destacadas(p));
  const long long rimo = static_cast<long long>(p.AmostrasPorRegistro()) * p.Registros();
  if (p.InicioDoDestaque() + p.AmostrasPorRegistro() <= rimo && !p.PaginaNoFim) {
    ASSERT_EQ(Destacadas(p), p.AmostrasPorRegistro());
  }
  ASSERT_EQ(p.RegistroAtual, Seg(p, sd[2]).IndiceRegistro);
}

TEST(PaginadorRitmo, PaginaDeUmaDerivacaoNasDuasTaxas) {
  for (int taxa : {600, 300}) {
    SCOPED_TRACE(taxa);
    const int s = 2200 * taxa / 300;
    PaginadorRitmo p = Novo(taxa, 100);
    EXPECT_EQ(p.PixelsPorRegistro(), 366);
    struct Esperado {
      int i, registro, inicio, esquerda, largura, desenhadas;
    };
    const int ponto = taxa / 50;
    const Esperado esperados[] = {
        {0, 0, 0, 0, 366, s},
        {1, 1, 0, 366, 366, s},
        {2, 2, 0, 732, 268, 268 * ponto},
        {4, 2, 268 * ponto, 0, (s - 268 * ponto) / ponto, s - 268 * ponto},
    };
    for (const Esperado& e : esperados) {
      SCOPED_TRACE(e.i);
      const SegmentoRitmo& g = Seg(p, e.i);
      EXPECT_TRUE(g.Visivel);
      EXPECT_EQ(g.IndiceRegistro, e.registro);
      EXPECT_EQ(g.InicioNoRegistro, e.inicio);
      EXPECT_EQ(g.Esquerda, e.esquerda);
      EXPECT_EQ(g.Largura(), e.largura);
      EXPECT_EQ(g.AmostrasDesenhadas, e.desenhadas);
    }
    EXPECT_FALSE(Seg(p, 3).Visivel);
    EXPECT_EQ(Seg(p, 4).Largura(), 98);
    // Every row is W pixels wide: 13 * 1000 px at 50 px/s is 260 s.
    int pixels = 0;
    for (int i = 0; i < 52; ++i)
      if (Seg(p, i).Visivel) pixels += Seg(p, i).Largura();
    EXPECT_EQ(pixels, 13000);
    EXPECT_EQ(pixels / 50, 260);
    for (int r = 0; r < 13; ++r) EXPECT_EQ(Seg(p, r * 4).LinhaDeBase, (2 * r + 1) * 650 / 26);
    // Highlight of the opening: strip 0 whole.
    EXPECT_EQ(p.SegmentoDestaque, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Seg(p, 0).TamanhoDestaque, s);
    EXPECT_TRUE(p.PaginaNoInicio);
    EXPECT_TRUE(p.DestaqueNoInicio);
    EXPECT_FALSE(p.PaginaNoFim);
    EXPECT_FALSE(p.DestaqueNoFim);
  }
}

TEST(PaginadorRitmo, DeslocaAteOFimDoRegistroCobreAsAmostrasAlemDosPixels) {
  PaginadorRitmo p = Novo(600, 10);
  p.Proximo();  // strip 1 whole, in segment 1
  ASSERT_EQ(p.SegmentoDestaque, (std::array<int, 3>{1, 1, 1}));
  p.DeslocaDireita();  // strip 1 from 12, strip 2 over 12
  EXPECT_EQ(Seg(p, 1).InicioDestaque, 12);
  EXPECT_EQ(Seg(p, 2).TamanhoDestaque, 12);
  ConfereDestaque(p);
  // Strip 4 lies whole in row 1, segment 2.
  PaginadorRitmo q = Novo(600, 10);
  q.Proximo();
  q.Proximo();
  q.Proximo();
  ConfereDestaque(q);
  const int i = q.SegmentoDestaque[0];
  ASSERT_EQ(Seg(q, i).IndiceRegistro, 3);
  ASSERT_EQ(Seg(q, i).AmostrasDesenhadas, 4400);
  const int j = i + 1;  // strip 4, full width
  ASSERT_EQ(Seg(q, j).AmostrasDesenhadas, 4400);
  for (int k = 0; k < 366; ++k) {
    q.DeslocaDireita();
    ConfereDestaque(q);
  }
  EXPECT_EQ(Seg(q, j).TamanhoDestaque, 4400);
  EXPECT_EQ(q.FimDoDestaque(), 5LL * 4400);
  EXPECT_FALSE(Seg(q, j + 1).Destacado);
}

// The moves of both pages at either rate: S and one point (p samples) scale, pixels do not.
TEST(PaginadorRitmo, MovimentosNasDuasTaxas) {
  for (int taxa : {600, 300}) {
    SCOPED_TRACE(taxa);
    const long long s = 2200 * taxa / 300;
    const int ponto = taxa / 50;
    // "Desloca" right to a strip's end covers the samples beyond the whole pixels.
    PaginadorRitmo q = Novo(taxa, 10);
    for (int k = 0; k < 3; ++k) q.Proximo();
    const int j = q.SegmentoDestaque[0] + 1;
    for (int k = 0; k < 366; ++k) q.DeslocaDireita();
    ConfereDestaque(q);
    EXPECT_EQ(Seg(q, j).TamanhoDestaque, s);
    EXPECT_EQ(q.FimDoDestaque(), 5 * s);
    // "Próximo" to the strip cut at the page end scrolls one row.
    PaginadorRitmo p = Novo(taxa, 100);
    for (int k = 0; k < 35; ++k) p.Proximo();
    ConfereDestaque(p);
    EXPECT_EQ(p.PrimeiroRegistro(), 2);
    EXPECT_EQ(p.InicioPrimeiro(), 268 * ponto);
    // "Abaixo": 13 rows of 1000 px further; a click in row 1 at x 10.
    PaginadorRitmo a = Novo(taxa, 100);
    EXPECT_EQ(a.PosicaoNoClique(10, 60), 2 * s + 268 * ponto + 10 * ponto);
    a.ProximaPagina();
    const double pos = 13 * 1000.0 / 366;
    EXPECT_EQ(a.PrimeiroRegistro(), 35);
    EXPECT_EQ(a.InicioPrimeiro(), static_cast<int>(s * (pos - 35)));
    // Multi-lead page: 20 s of every lead; "Abaixo" right after the last sample shown.
    PaginadorRitmo m = Novo(taxa, 20, 1000, 600, 1, 3);
    EXPECT_EQ(Seg(m, 2).AmostrasDesenhadas, 268 * ponto);
    EXPECT_EQ(Seg(m, 0).Largura() + Seg(m, 1).Largura() + Seg(m, 2).Largura(), 1000);
    m.ProximaPagina();
    EXPECT_EQ(m.PrimeiroRegistro(), 2);
    EXPECT_EQ(m.InicioPrimeiro(), 268 * ponto);
    // "Desloca" right at the multi-lead page's end scrolls one point.
    PaginadorRitmo d = Novo(taxa, 20, 1000, 600, 1, 3);
    d.Proximo();
    for (int k = 0; k < 268; ++k) d.DeslocaDireita();
    EXPECT_EQ(d.FimDoDestaque(), 2 * s + 268 * ponto);
    d.DeslocaDireita();
    ConfereDestaque(d);
    EXPECT_EQ(d.InicioPrimeiro(), ponto);
    EXPECT_EQ(d.FimDoDestaque(), 2 * s + 269 * ponto);
  }
}

TEST(PaginadorRitmo, LimitesComUmRegistroENenhum) {
  PaginadorRitmo um = Novo(600, 1);
  EXPECT_TRUE(Seg(um, 0).Visivel);
  EXPECT_FALSE(Seg(um, 1).Visivel);
  EXPECT_FALSE(Seg(um, 4).Visivel);
  EXPECT_TRUE(um.PaginaNoInicio && um.PaginaNoFim && um.DestaqueNoInicio && um.DestaqueNoFim);
  PaginadorRitmo nenhum = Novo(600, 0);
  EXPECT_FALSE(Seg(nenhum, 0).Visivel);
  EXPECT_TRUE(nenhum.PaginaNoInicio && nenhum.PaginaNoFim && nenhum.DestaqueNoInicio && nenhum.DestaqueNoFim);
  // Moves do nothing and never leave the rhythm.
  for (PaginadorRitmo* p : {&um, &nenhum}) {
    p->Proximo();
    p->Anterior();
    p->DeslocaDireita();
    p->DeslocaEsquerda();
    p->ProximaPagina();
    p->PaginaAnterior();
    EXPECT_EQ(p->RegistroAtual, 0);
    EXPECT_EQ(p->PrimeiroRegistro(), 0);
  }
}

TEST(PaginadorRitmo, ProximoRolaUmaLinhaEAnteriorVolta) {
  PaginadorRitmo p = Novo(600, 100);
  // Strips 0..35 start on page 0 (strip 35 is cut at the page end).
  for (int k = 1; k <= 34; ++k) {
    p.Proximo();
    ConfereDestaque(p);
    ASSERT_EQ(p.RegistroAtual, k);
  }
  EXPECT_EQ(p.PrimeiroRegistro(), 0);
  p.Proximo();  // strip 35 is not wholly on the page: one row down
  ConfereDestaque(p);
  EXPECT_EQ(p.RegistroAtual, 35);
  EXPECT_EQ(p.PrimeiroRegistro(), 2);
  EXPECT_EQ(p.InicioPrimeiro(), 3216);
  EXPECT_EQ(Destacadas(p), 4400);
  // Back to the start: the page goes back a row when strip 2 starts before it.
  for (int k = 34; k >= 0; --k) {
    p.Anterior();
    ConfereDestaque(p);
    ASSERT_EQ(p.RegistroAtual, k);
    ASSERT_EQ(Destacadas(p), 4400);
  }
  EXPECT_TRUE(p.PaginaNoInicio);
  EXPECT_TRUE(p.DestaqueNoInicio);
}

TEST(PaginadorRitmo, PaginasAbaixoEAcima) {
  PaginadorRitmo p = Novo(600, 100);
  p.ProximaPagina();
  // 13 * 1000 / 366 strips further.
  const double pos = 13 * 1000.0 / 366;
  EXPECT_EQ(p.PrimeiroRegistro(), static_cast<int>(pos));
  EXPECT_EQ(p.InicioPrimeiro(), static_cast<int>(4400 * (pos - static_cast<int>(pos))));
  ConfereDestaque(p);
  EXPECT_EQ(p.SegmentoDestaque[0], 0);
  p.PaginaAnterior();
  EXPECT_TRUE(p.PaginaNoInicio);
  p.ProximaPagina();
  p.ProximaPagina();
  EXPECT_EQ(p.PrimeiroRegistro(), 71);
  EXPECT_TRUE(p.PaginaNoFim);
  // A page step landing on the last strip shows it from sample 0.
  PaginadorRitmo q = Novo(600, 36);
  EXPECT_FALSE(q.PaginaNoFim);
  q.ProximaPagina();
  EXPECT_EQ(q.PrimeiroRegistro(), 35);
  EXPECT_EQ(q.InicioPrimeiro(), 0);
  EXPECT_TRUE(q.PaginaNoFim);
  EXPECT_TRUE(q.DestaqueNoFim);
  q.ProximaPagina();
  EXPECT_EQ(q.PrimeiroRegistro(), 35);
  // A page start between pixels: strips keep their places in the next rows.
  PaginadorRitmo r = Novo(600, 100);
  r.CalculaPagina(3, 9);
  EXPECT_EQ(Seg(r, 0).Largura(), 366);
  ASSERT_FALSE(Seg(r, 3).Visivel);
  EXPECT_EQ(r.PosicaoInicial(4), r.PosicaoInicial(2) + Seg(r, 2).AmostrasDesenhadas);
}

TEST(PaginadorRitmo, PaginaDeVariasDerivacoes) {
  PaginadorRitmo p = Novo(600, 20, 1000, 600, 1, 3);
  // Row 0 as on page 0; rows 1 and 2 copy it; rows 3.. hidden.
  EXPECT_EQ(Seg(p, 2).AmostrasDesenhadas, 3216);
  EXPECT_FALSE(Seg(p, 3).Visivel);
  for (int r = 1; r < 3; ++r) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(Seg(p, r * 4 + j).Visivel, Seg(p, j).Visivel);
      EXPECT_EQ(Seg(p, r * 4 + j).IndiceRegistro, Seg(p, j).IndiceRegistro);
      EXPECT_EQ(Seg(p, r * 4 + j).Destacado, Seg(p, j).Destacado);
    }
    EXPECT_EQ(Seg(p, r * 4).LinhaDeBase, (2 * r + 1) * 600 / 6);
  }
  EXPECT_FALSE(Seg(p, 12).Visivel);
  EXPECT_EQ(p.UltimoSegmentoVisivel, 2);
  // "Próximo" to strip 2 (cut at the page end): the page puts it in segment 2.
  p.Proximo();
  p.Proximo();
  EXPECT_EQ(p.RegistroAtual, 2);
  EXPECT_EQ(p.PrimeiroRegistro(), 0);
  EXPECT_EQ(p.InicioPrimeiro(), 3200);
  EXPECT_EQ(Seg(p, 2).IndiceRegistro, 2);
  EXPECT_EQ(p.SegmentoDestaque, (std::array<int, 3>{2, 2, 2}));
  EXPECT_TRUE(Seg(p, 6).Destacado);
  // "Abaixo": right after the last sample shown.
  PaginadorRitmo q = Novo(600, 20, 1000, 600, 1, 3);
  q.ProximaPagina();
  EXPECT_EQ(q.PrimeiroRegistro(), 2);
  EXPECT_EQ(q.InicioPrimeiro(), 3216);
  q.PaginaAnterior();
  EXPECT_EQ(q.PrimeiroRegistro(), 0);
  EXPECT_EQ(q.InicioPrimeiro(), 0);
  // "Desloca" right at the page's end scrolls one point.
  PaginadorRitmo d = Novo(600, 20, 1000, 600, 1, 3);
  d.Proximo();
  for (int k = 0; k < 268; ++k) d.DeslocaDireita();  // to the end of strip 2's 268 px
  EXPECT_EQ(d.InicioPrimeiro(), 0);
  EXPECT_EQ(d.FimDoDestaque(), 2 * 4400 + 3216);
  d.DeslocaDireita();
  ConfereDestaque(d);
  EXPECT_EQ(d.InicioPrimeiro(), 12);
  EXPECT_EQ(d.FimDoDestaque(), 2 * 4400 + 3228);
  d.DeslocaEsquerda();
  ConfereDestaque(d);
  EXPECT_EQ(d.InicioPrimeiro(), 12);
  EXPECT_EQ(d.FimDoDestaque(), 2 * 4400 + 3216);
}

TEST(PaginadorRitmo, TrocaDePaginaComecaNoDestaque) {
  PaginadorRitmo p = Novo(600, 50);
  for (int k = 0; k < 5; ++k) p.Proximo();
  for (int k = 0; k < 10; ++k) p.DeslocaDireita();
  const long long inicio = p.InicioDoDestaque();
  p.TrocaPagina(1, 12, 1000, 600);
  EXPECT_EQ(p.PosicaoInicial(0), inicio);
  EXPECT_EQ(p.InicioDoDestaque(), inicio);
  p.TrocaPagina(0, 12, 1000, 650);
  EXPECT_EQ(p.InicioDoDestaque(), inicio);
  ConfereDestaque(p);
}

// Any sequence of moves keeps one strip length highlighted in one piece.
TEST(PaginadorRitmo, SequenciasDeMovimentosMantemODestaque) {
  for (int taxa : {600, 300})
    for (int largura : {1000, 700, 1010}) {
      for (int pagina : {0, 1}) {
        SCOPED_TRACE(std::to_string(taxa) + " " + std::to_string(largura) + " " + std::to_string(pagina));
        PaginadorRitmo p = Novo(taxa, 60, largura, 700, pagina, 12);
        std::mt19937 gerador(static_cast<unsigned>(taxa + largura + pagina));
        for (int passo = 0; passo < 1500; ++passo) {
          switch (gerador() % 6) {
            case 0: p.Proximo(); break;
            case 1: p.Anterior(); break;
            case 2: p.DeslocaDireita(); break;
            case 3: p.DeslocaEsquerda(); break;
            case 4: if (gerador() % 8 == 0) p.ProximaPagina(); break;
            default: if (gerador() % 8 == 0) p.PaginaAnterior(); break;
          }
          ConfereDestaque(p);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
}

TEST(PaginadorRitmo, CliqueEBandeiras) {
  PaginadorRitmo p = Novo(600, 100);
  // Row 1 at y 60 (rows of 50 px): strip 2 from 3216; x 10 is 120 samples on.
  EXPECT_EQ(p.PosicaoNoClique(10, 60), 2 * 4400 + 3216 + 120);
  // Beyond the drawn part of the last row: after its last sample.
  PaginadorRitmo curto = Novo(600, 2);
  EXPECT_EQ(curto.PosicaoNoClique(900, 10), 2 * 4400);
  // A lower row without data: the row above, at its end.
  EXPECT_EQ(curto.PosicaoNoClique(5, 400), 2 * 4400);
  // Panels lower than 13 px never divide by zero.
  PaginadorRitmo baixo = Novo(600, 3, 1000, 5);
  EXPECT_EQ(baixo.PosicaoNoClique(0, 0), 0);
  EXPECT_EQ(baixo.PosicaoNoClique(0, 4), 3 * 4400);
  int linha = -1, x = -1;
  ASSERT_TRUE(p.LocalDaBandeira(2 * 4400 + 3216 + 120, linha, x));
  EXPECT_EQ(linha, 1);
  EXPECT_EQ(x, 10);
  ASSERT_TRUE(p.LocalDaBandeira(0, linha, x));
  EXPECT_EQ(linha, 0);
  EXPECT_EQ(x, 0);
  EXPECT_FALSE(p.LocalDaBandeira(90 * 4400, linha, x));
  EXPECT_FALSE(p.LocalDaBandeira(-1, linha, x));
}

}  // namespace
