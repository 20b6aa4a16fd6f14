/*
 * Lays fixed-length strips of samples out as rows of pixel segments and slides a highlight of up
 * to one strip length over them. A layout call fills Segmentos from a start strip and sample, then
 * a highlight call marks pieces of those segments, refreshes the copied rows and recomputes the
 * four limit flags that the moves test first. The layout clears the highlight and leaves the limit
 * flags and SegmentoDestaque as they were, so a highlight call has to follow it. Absolute
 * positions (strip times s_ plus sample) carry a place from one layout to the next.
 */
#include "PaginadorRitmo.h"

#include <algorithm>
#include <cmath>

namespace {
int TruncaPaginador(double v) { return static_cast<int>(std::trunc(v)); }
}  // namespace

// Works out the two step sizes used below: ponto_, the whole samples per pixel, and the whole
// pixels per strip. With s 1000 and p 2.5 they are 2 and 400. The strip width is kept at 1 or more
// because CalculaPagina divides by it, and p must be above zero.
PaginadorRitmo::PaginadorRitmo(int s, double p, int strips)
    : s_(s), p_(p), ponto_(TruncaPaginador(p)), registros_(std::max(0, strips)),
      pixelsPorRegistro_(std::max(1, TruncaPaginador(s / p))) {}

// Stores the panel without laying it out, so Segmentos stays as it was until the next
// CalculaPagina. Any page other than 1 becomes 0, and the lead count is held within 1 to 13, which
// keeps Baseline from dividing by zero.
void PaginadorRitmo::DefinePainel(int largura, int altura, int pagina, int derivacoes) {
  largura_ = std::max(0, largura);
  altura_ = std::max(0, altura);
  pagina_ = pagina == 1 ? 1 : 0;
  derivacoes_ = std::clamp(derivacoes, 1, Linhas);
}

// Gives the vertical middle of a row: a height of 520 on page 0 puts row 0 at 20 and row 1 at 60.
// On page 1 the height is shared among the leads, and rows past the last lead get row 0's
// baseline.
int PaginadorRitmo::Baseline(int linha) const {
  if (pagina_ == 0) return (2 * linha + 1) * altura_ / 26;
  if (linha < derivacoes_) return (2 * linha + 1) * altura_ / (2 * derivacoes_);
  return altura_ / (2 * derivacoes_);
}

// Fills one row from left to right: the first segment may start inside a strip, and the following
// ones take the next strips from sample 0 until the width or the strips run out. The unused
// segments of the row stay hidden, since CalculaPagina cleared them before.
void PaginadorRitmo::CalculaLinha(int linha, int registro, int inicio) {
  const int base = linha * PorLinha;
  int soma = 0;
  for (int j = 0; j < PorLinha; ++j) {
    SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(base + j)];
    g = SegmentoRitmo{};
    g.LinhaDeBase = Baseline(linha);
    if (j == 0) {
      g.IndiceRegistro = registro;
      g.InicioNoRegistro = std::clamp(inicio, 0, s_ - 1);
      g.Visivel = registro >= 0 && registro < registros_;
      g.Esquerda = 0;
      // As wide as the next rows' mapping says, so no sample shows twice.
      g.Direita = pixelsPorRegistro_ - TruncaPaginador(g.InicioNoRegistro / p_);
    } else {
      const SegmentoRitmo& a = Segmentos[static_cast<std::size_t>(base + j - 1)];
      if (!a.Visivel || soma >= largura_ || a.IndiceRegistro + 1 >= registros_) break;
      g.Visivel = true;
      g.IndiceRegistro = a.IndiceRegistro + 1;
      g.InicioNoRegistro = 0;
      g.Esquerda = a.Direita;
      g.Direita = g.Esquerda + std::min(largura_ - soma, pixelsPorRegistro_);
    }
    if (!g.Visivel) break;
    g.AmostrasDesenhadas = s_ - g.InicioNoRegistro;
    // A strip cut by the right edge draws just the samples that fit: 150 pixels at 2.5 samples
    // each give 375. A first segment that starts inside its strip is also narrower than a strip,
    // but it runs to the strip's end, hence the test on the start.
    if (g.Largura() < pixelsPorRegistro_ && g.InicioNoRegistro == 0)
      g.AmostrasDesenhadas = std::min(g.AmostrasDesenhadas, TruncaPaginador(g.Largura() * p_));
    soma += g.Largura();
  }
}

void PaginadorRitmo::CalculaPagina(int registro, int inicio) {
  for (SegmentoRitmo& g : Segmentos) g = SegmentoRitmo{};
  CalculaLinha(0, registro, inicio);
  if (pagina_ == 0) {
    const int s0 = TruncaPaginador(Segmentos[0].InicioNoRegistro / p_);
    for (int r = 1; r < Linhas; ++r) {
      // Each row start is counted in pixels from the start of the first strip, so rounding does
      // not add up from row to row. With width 1000, 400 pixels per strip and s0 100, row 1 starts
      // at pixel 1100: two strips further on, pixel 300, sample 750 when p_ is 2.5.
      const long long x = static_cast<long long>(r) * largura_ + s0;
      const int reg = static_cast<int>(x / pixelsPorRegistro_) + registro;
      const int ini = TruncaPaginador(static_cast<double>(x % pixelsPorRegistro_) * p_);
      CalculaLinha(r, reg, ini);
    }
  } else {
    CopiaLinhas();
  }
  // Stays 0 when no segment is visible, so it is always a valid index. On page 1 the search covers
  // row 0 alone, as the other rows are copies.
  UltimoSegmentoVisivel = 0;
  for (int i = 0; i < SegmentosAtivos(); ++i)
    if (Segmentos[static_cast<std::size_t>(i)].Visivel) UltimoSegmentoVisivel = i;
}

// Repeats row 0 on the other leads' rows, each with its own baseline, and blanks the rows past the
// last lead. The highlight methods call it again because the copies have to carry the highlight
// marks too.
void PaginadorRitmo::CopiaLinhas() {
  if (pagina_ != 1) return;
  for (int r = 1; r < Linhas; ++r)
    for (int j = 0; j < PorLinha; ++j) {
      SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(r * PorLinha + j)];
      if (r < derivacoes_) {
        g = Segmentos[static_cast<std::size_t>(j)];
      } else {
        g = SegmentoRitmo{};
      }
      g.LinhaDeBase = Baseline(r);
    }
}

int PaginadorRitmo::ProximoVisivel(int i) const {
  for (int k = i + 1; k < SegmentosAtivos(); ++k)
    if (Segmentos[static_cast<std::size_t>(k)].Visivel) return k;
  return -1;
}

int PaginadorRitmo::AnteriorVisivel(int i) const {
  for (int k = i - 1; k >= 0; --k)
    if (Segmentos[static_cast<std::size_t>(k)].Visivel) return k;
  return -1;
}

// Multiplies in 64 bits so a long rhythm does not overflow. Strip 3, sample 250, with 1000 samples
// per strip gives 3250.
long long PaginadorRitmo::PosicaoInicial(int i) const {
  const SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(i)];
  return static_cast<long long>(s_) * g.IndiceRegistro + g.InicioNoRegistro;
}

long long PaginadorRitmo::InicioDoDestaque() const {
  return PosicaoInicial(SegmentoDestaque[0]) + Segmentos[static_cast<std::size_t>(SegmentoDestaque[0])].InicioDestaque;
}

long long PaginadorRitmo::FimDoDestaque() const {
  const SegmentoRitmo& l = Segmentos[static_cast<std::size_t>(SegmentoDestaque[2])];
  return PosicaoInicial(SegmentoDestaque[2]) + l.InicioDestaque + l.TamanhoDestaque;
}

int PaginadorRitmo::SegmentoQueContem(long long posicao, bool fim) const {
  for (int i = 0; i < SegmentosAtivos(); ++i) {
    const SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(i)];
    if (!g.Visivel) continue;
    const long long a = PosicaoInicial(i), b = a + g.AmostrasDesenhadas;
    // A position on the border of two segments belongs to the left one as an end and to the right
    // one as a start. For a segment covering 1000 to 1375, an end at 1375 is found here, while a
    // start at 1375 is looked for in the next one.
    if (fim ? (posicao > a && posicao <= b) : (posicao >= a && posicao < b)) return i;
  }
  return -1;
}

// Takes the samples from offset a to the end of segment i, then continues over at most two more
// visible segments until s_ samples are covered. With s_ 1000 and pieces of 275 and 625, the third
// gets 100. If the segments run out, the highlight is shorter. A hidden or out-of-range i removes
// the marks but leaves SegmentoDestaque unchanged.
void PaginadorRitmo::DestacaParaFrente(int i, int a) {
  for (SegmentoRitmo& g : Segmentos) g.Destacado = false;
  if (i < 0 || i >= SegmentosAtivos() || !Segmentos[static_cast<std::size_t>(i)].Visivel) {
    AtualizaLimites();
    return;
  }
  int usados[3] = {i, i, i};
  int n = 1;
  SegmentoRitmo& f = Segmentos[static_cast<std::size_t>(i)];
  f.Destacado = true;
  f.InicioDestaque = std::clamp(a, 0, f.AmostrasDesenhadas);
  f.TamanhoDestaque = f.AmostrasDesenhadas - f.InicioDestaque;
  int resto = s_ - f.TamanhoDestaque;
  int k = i;
  while (resto > 0 && n < 3) {
    k = ProximoVisivel(k);
    if (k < 0) break;
    SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(k)];
    g.Destacado = true;
    g.InicioDestaque = 0;
    g.TamanhoDestaque = std::min(resto, g.AmostrasDesenhadas);
    resto -= g.TamanhoDestaque;
    usados[n++] = k;
  }
  // The three entries run from first to last and repeat the first when there are fewer pieces: one
  // piece gives i, i, i and two give i, i, k. Entry 0 is thus the start and entry 2 the end,
  // whatever the count.
  SegmentoDestaque = {usados[0], n == 3 ? usados[1] : usados[0], usados[n - 1]};
  RegistroAtual = Segmentos[static_cast<std::size_t>(SegmentoDestaque[2])].IndiceRegistro;
  CopiaLinhas();
  AtualizaLimites();
}

// Mirror of DestacaParaFrente: the highlight ends at e in segment i, and the rest is taken from
// the tails of the segments before. With s_ 1000, e 300 and earlier segments of 375 and 625
// samples, the first gives all 375 and the second its last 325, from offset 300.
void PaginadorRitmo::DestacaParaTras(int i, int e) {
  for (SegmentoRitmo& g : Segmentos) g.Destacado = false;
  if (i < 0 || i >= SegmentosAtivos() || !Segmentos[static_cast<std::size_t>(i)].Visivel) {
    AtualizaLimites();
    return;
  }
  int usados[3] = {i, i, i};
  int n = 1;
  SegmentoRitmo& l = Segmentos[static_cast<std::size_t>(i)];
  l.Destacado = true;
  l.InicioDestaque = 0;
  l.TamanhoDestaque = std::clamp(e, 0, l.AmostrasDesenhadas);
  int resto = s_ - l.TamanhoDestaque;
  int k = i;
  while (resto > 0 && n < 3) {
    k = AnteriorVisivel(k);
    if (k < 0) break;
    SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(k)];
    g.Destacado = true;
    g.TamanhoDestaque = std::min(resto, g.AmostrasDesenhadas);
    g.InicioDestaque = g.AmostrasDesenhadas - g.TamanhoDestaque;
    resto -= g.TamanhoDestaque;
    usados[n++] = k;
  }
  // usados holds the segments from the last backwards.
  SegmentoDestaque = {usados[n - 1], n == 3 ? usados[1] : usados[n - 1], usados[0]};
  RegistroAtual = Segmentos[static_cast<std::size_t>(SegmentoDestaque[2])].IndiceRegistro;
  CopiaLinhas();
  AtualizaLimites();
}

// Needs the current layout and SegmentoDestaque, so it runs last in the highlight methods. With no
// strips or a hidden first segment, all four flags are true, which blocks the page moves and the
// shifts.
void PaginadorRitmo::AtualizaLimites() {
  if (registros_ == 0 || !Segmentos[0].Visivel) {
    PaginaNoInicio = PaginaNoFim = DestaqueNoInicio = DestaqueNoFim = true;
    return;
  }
  const SegmentoRitmo& g0 = Segmentos[0];
  PaginaNoInicio = g0.IndiceRegistro == 0 && g0.InicioNoRegistro == 0;
  const SegmentoRitmo& u = Segmentos[static_cast<std::size_t>(UltimoSegmentoVisivel)];
  PaginaNoFim = PosicaoInicial(UltimoSegmentoVisivel) + u.AmostrasDesenhadas ==
                static_cast<long long>(s_) * registros_;
  DestaqueNoInicio = PaginaNoInicio && SegmentoDestaque[0] == 0 && SegmentoDestaque[1] == 0 &&
                     SegmentoDestaque[2] == 0;
  // The highlight is at the end when fewer than ponto_ samples of the last segment lie outside it,
  // so no full step is left.
  DestaqueNoFim = PaginaNoFim && u.Destacado && ponto_ + u.TamanhoDestaque > u.AmostrasDesenhadas;
}

void PaginadorRitmo::Inicia(int registro, int inicio) {
  CalculaPagina(registro, inicio);
  DestacaParaFrente(0, 0);
}

// The page start as a fraction of strips: strip 3, sample 250 of 1000 is 3.25.
double PaginadorRitmo::Posicao() const {
  return Segmentos[0].IndiceRegistro + static_cast<double>(Segmentos[0].InicioNoRegistro) / s_;
}

void PaginadorRitmo::PosicionaEm(double pos, bool paraTras) {
  pos = std::max(0.0, pos);
  const int registro = TruncaPaginador(pos);
  int inicio = TruncaPaginador(s_ * (pos - registro));
  // Going back, a remainder smaller than one step is dropped. Otherwise the page could stop a
  // sample or so after the strip's start, and PaginaNoInicio, which asks for sample 0, would stay
  // false.
  if (paraTras && inicio < ponto_) inicio = 0;
  CalculaPagina(registro, inicio);
}

void PaginadorRitmo::PaginaAnterior() {
  if (PaginaNoInicio) return;
  // The step is what the page shows, in strips: 13 rows of 1000 pixels at 400 per strip are 32.5
  // strips, and a single row is 2.5.
  const double passo = (pagina_ == 0 ? Linhas : 1) * static_cast<double>(largura_) / pixelsPorRegistro_;
  PosicionaEm(Posicao() - passo, true);
  DestacaParaFrente(0, 0);
}

void PaginadorRitmo::ProximaPagina() {
  if (PaginaNoFim) return;
  if (pagina_ == 0) {
    const double pos = Posicao() + Linhas * static_cast<double>(largura_) / pixelsPorRegistro_;
    const int registro = TruncaPaginador(pos);
    // A start that reaches the last strip is moved to that strip's first sample, so the final page
    // shows it whole.
    if (registro >= registros_ - 1)
      CalculaPagina(registros_ - 1, 0);
    else
      CalculaPagina(registro, TruncaPaginador(s_ * (pos - registro)));
  } else {
    const SegmentoRitmo& u = Segmentos[static_cast<std::size_t>(UltimoSegmentoVisivel)];
    // On page 1 the next page resumes at the sample where the right edge cut the strip. If the cut
    // strip is the last one it is shown again from sample 0, and a strip drawn to its end leads to
    // the following one.
    const int fim = u.InicioNoRegistro + u.AmostrasDesenhadas;
    if (fim < s_) {
      CalculaPagina(u.IndiceRegistro, u.IndiceRegistro == registros_ - 1 ? 0 : fim);
    } else {
      if (u.IndiceRegistro + 1 >= registros_) return;
      CalculaPagina(u.IndiceRegistro + 1, 0);
    }
  }
  DestacaParaFrente(0, 0);
}

void PaginadorRitmo::RolaUmaLinha() {
  // The first segment of row 1 becomes the page start. Its values are passed by value, so they
  // survive the clearing of Segmentos inside CalculaPagina.
  const SegmentoRitmo& g = Segmentos[PorLinha];
  if (g.Visivel) CalculaPagina(g.IndiceRegistro, g.InicioNoRegistro);
}

void PaginadorRitmo::VoltaUmaLinha() {
  PosicionaEm(Posicao() - static_cast<double>(largura_) / pixelsPorRegistro_, true);
}

void PaginadorRitmo::Proximo() {
  if (registros_ == 0) return;
  const SegmentoRitmo& l = Segmentos[static_cast<std::size_t>(SegmentoDestaque[2])];
  const bool noFimDoRegistro = l.Destacado && l.InicioDestaque + l.TamanhoDestaque == l.AmostrasDesenhadas &&
                               l.InicioNoRegistro + l.AmostrasDesenhadas == s_;
  // A highlight that ends inside a strip first moves to the start of that same strip. It goes on
  // to the next strip once it reaches the strip's last sample.
  const int alvo = noFimDoRegistro ? RegistroAtual + 1 : RegistroAtual;
  if (alvo >= registros_) return;
  const SegmentoRitmo& u = Segmentos[static_cast<std::size_t>(UltimoSegmentoVisivel)];
  if (!PaginaNoFim &&
      (u.IndiceRegistro < alvo || (u.IndiceRegistro == alvo && u.InicioNoRegistro + u.AmostrasDesenhadas < s_))) {
    if (pagina_ == 0) {
      RolaUmaLinha();
    } else {
      // Chooses the start so that the target strip ends at the right edge. With width 1000, 400
      // pixels per strip, p_ 2.5 and target 5, the page starts at strip 3, and 2500 samples less
      // two strips of 1000 leave sample 500: half of strip 3, then 4 and 5.
      const int primeiro = TruncaPaginador(alvo - (static_cast<double>(largura_) / pixelsPorRegistro_ - 1));
      int inicio = TruncaPaginador(largura_ * p_);
      while (inicio >= s_) inicio -= s_;
      CalculaPagina(std::max(0, primeiro), inicio);
    }
  }
  for (int i = 0; i < SegmentosAtivos(); ++i) {
    const SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(i)];
    if (g.Visivel && g.IndiceRegistro == alvo) {
      DestacaParaFrente(i, 0);
      return;
    }
  }
  DestacaParaFrente(0, 0);
}

void PaginadorRitmo::Anterior() {
  if (registros_ == 0) return;
  const int alvo = RegistroAtual - 1;
  if (alvo < 0) return;
  // The target also counts as before the page when the page starts partway through it, because its
  // first samples are then not shown.
  const bool antesDaPagina =
      alvo < Segmentos[0].IndiceRegistro || (alvo == Segmentos[0].IndiceRegistro && Segmentos[0].InicioNoRegistro > 0);
  if (antesDaPagina) {
    if (pagina_ == 1)
      CalculaPagina(alvo, 0);
    else if (!PaginaNoInicio)
      VoltaUmaLinha();
  }
  for (int i = 0; i < SegmentosAtivos(); ++i) {
    const SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(i)];
    if (g.Visivel && g.IndiceRegistro == alvo) {
      DestacaParaFrente(i, 0);
      return;
    }
  }
  DestacaParaFrente(0, 0);
}

void PaginadorRitmo::DeslocaDireita() {
  if (registros_ == 0 || DestaqueNoFim) return;
  int li = SegmentoDestaque[2];
  // The absolute end is taken before any relayout, since scrolling a row renumbers the segments.
  // SegmentoQueContem then finds the same end on the new page, and the step is added from there.
  const long long fim = FimDoDestaque();
  int novoFim = Segmentos[static_cast<std::size_t>(li)].InicioDestaque +
                Segmentos[static_cast<std::size_t>(li)].TamanhoDestaque + ponto_;
  if (li == UltimoSegmentoVisivel && novoFim > Segmentos[static_cast<std::size_t>(li)].AmostrasDesenhadas &&
      !PaginaNoFim) {
    if (pagina_ == 1) {
      // Page 1 has no further row to scroll to, so the page itself moves by one step and the
      // highlight is laid back from its new right end.
      int registro = Segmentos[0].IndiceRegistro, inicio = Segmentos[0].InicioNoRegistro + ponto_;
      if (inicio >= s_) {
        ++registro;
        inicio = 0;
      }
      CalculaPagina(registro, inicio);
      DestacaParaTras(UltimoSegmentoVisivel,
                      Segmentos[static_cast<std::size_t>(UltimoSegmentoVisivel)].AmostrasDesenhadas);
      return;
    }
    RolaUmaLinha();
    li = SegmentoQueContem(fim, true);
    if (li < 0) {
      DestacaParaFrente(0, 0);
      return;
    }
    novoFim = static_cast<int>(fim - PosicaoInicial(li)) + ponto_;
  }
  const SegmentoRitmo& l = Segmentos[static_cast<std::size_t>(li)];
  // A step past the segment's last drawn sample puts the end ponto_ samples into the next visible
  // segment. With none left, the highlight stays where it is.
  if (novoFim > l.AmostrasDesenhadas) {
    const int n = ProximoVisivel(li);
    if (n < 0) return;
    DestacaParaTras(n, ponto_);
    return;
  }
  // The last step of a strip takes the samples past its whole pixels.
  if (l.InicioNoRegistro + novoFim == ponto_ * pixelsPorRegistro_ && l.InicioNoRegistro + l.AmostrasDesenhadas == s_)
    novoFim = l.AmostrasDesenhadas;
  DestacaParaTras(li, novoFim);
}

void PaginadorRitmo::DeslocaEsquerda() {
  if (registros_ == 0 || DestaqueNoInicio) return;
  int fi = SegmentoDestaque[0];
  const long long inicio = InicioDoDestaque();
  int novoInicio = Segmentos[static_cast<std::size_t>(fi)].InicioDestaque - ponto_;
  if (fi == 0 && novoInicio < 0 && !PaginaNoInicio) {
    if (pagina_ == 1) {
      int registro = Segmentos[0].IndiceRegistro, ini = Segmentos[0].InicioNoRegistro - ponto_;
      if (ini < 0) {
        if (registro > 0) {
          --registro;
          // Crossing back into the previous strip starts the page one step before that strip's
          // end: sample 998 with 1000 samples and a step of 2.
          ini = s_ - ponto_;
        } else {
          ini = 0;
        }
      } else if (ini < ponto_) {
        ini = 0;
      }
      CalculaPagina(registro, ini);
      DestacaParaFrente(0, 0);
      return;
    }
    VoltaUmaLinha();
    fi = SegmentoQueContem(inicio, false);
    if (fi < 0) {
      DestacaParaFrente(0, 0);
      return;
    }
    novoInicio = static_cast<int>(inicio - PosicaoInicial(fi)) - ponto_;
  }
  // A start that would fall before the segment moves to the last ponto_ samples of the visible
  // segment before it, or to offset 0 when there is none.
  if (novoInicio < 0) {
    const int p = AnteriorVisivel(fi);
    if (p < 0) {
      DestacaParaFrente(fi, 0);
      return;
    }
    DestacaParaFrente(p, std::max(0, Segmentos[static_cast<std::size_t>(p)].AmostrasDesenhadas - ponto_));
    return;
  }
  // A remainder below one step goes to the segment's start: with a step of 2, a start at 3 becomes
  // 1 and then 0.
  if (novoInicio < ponto_) novoInicio = 0;
  DestacaParaFrente(fi, novoInicio);
}

void PaginadorRitmo::TrocaPagina(int pagina, int derivacoes, int largura, int altura) {
  const SegmentoRitmo& f = Segmentos[static_cast<std::size_t>(SegmentoDestaque[0])];
  // The highlight's start is copied before CalculaPagina clears Segmentos. An offset at the very
  // end of a strip means sample 0 of the next one, later capped to the last strip.
  int registro = f.IndiceRegistro, inicio = f.InicioNoRegistro + f.InicioDestaque;
  if (inicio >= s_) {
    ++registro;
    inicio = 0;
  }
  if (registros_ > 0) registro = std::min(registro, registros_ - 1);
  DefinePainel(largura, altura, pagina, derivacoes);
  CalculaPagina(registro, inicio);
  DestacaParaFrente(0, 0);
}

long long PaginadorRitmo::PosicaoNoClique(int x, int y) const {
  if (!Segmentos[0].Visivel) return -1;
  const int alturaLinha = std::max(1, altura_ / Linhas);
  int linha = std::min(Linhas - 1, std::max(0, y) / alturaLinha);
  // A click below the last filled row is treated as one at the right edge of that row, which
  // normally gives the end of the rhythm shown.
  while (linha > 0 && !Segmentos[static_cast<std::size_t>(linha * PorLinha)].Visivel) {
    --linha;
    x = largura_;
  }
  int desvio = 0;
  int ultimo = linha * PorLinha;
  for (int j = 0; j < PorLinha; ++j) {
    const int i = linha * PorLinha + j;
    const SegmentoRitmo& g = Segmentos[static_cast<std::size_t>(i)];
    if (!g.Visivel) break;
    ultimo = i;
    const int w = TruncaPaginador(g.AmostrasDesenhadas / p_);
    // Pixels are counted from the segment's own left edge: a click at 310 in a segment starting at
    // 300 is 25 samples in when p_ is 2.5.
    if (x >= desvio && x < desvio + w) return PosicaoInicial(i) + TruncaPaginador((x - desvio) * p_);
    desvio += w;
  }
  return PosicaoInicial(ultimo) + Segmentos[static_cast<std::size_t>(ultimo)].AmostrasDesenhadas;
}

bool PaginadorRitmo::LocalDaBandeira(long long posicao, int& linha, int& x) const {
  if (posicao < 0 || !Segmentos[0].Visivel) return false;
  const long long inicio = PosicaoInicial(0);
  const long long fim =
      PosicaoInicial(UltimoSegmentoVisivel) + Segmentos[static_cast<std::size_t>(UltimoSegmentoVisivel)].AmostrasDesenhadas;
  // The page's end is accepted as well, so a flag set just after the last sample can still be
  // placed. On false, linha and x are not written.
  if (posicao < inicio || posicao > fim) return false;
  const long long vao = TruncaPaginador(largura_ * p_);
  linha = 0;
  // A position on the border between rows goes to the start of the lower one, if that row is
  // visible. With 2500 samples per row and a page starting at 0, position 2600 lands on row 1 at
  // pixel 40.
  while (linha < Linhas - 1 && Segmentos[static_cast<std::size_t>((linha + 1) * PorLinha)].Visivel &&
         posicao >= PosicaoInicial(linha * PorLinha) + vao)
    ++linha;
  x = TruncaPaginador((posicao - PosicaoInicial(linha * PorLinha)) / p_);
  return true;
}
