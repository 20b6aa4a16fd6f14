/*
 * Cuts the stored rhythm into printed lines and blocks and composes their labels. LeTrechoRitmo
 * pulls strips through a reader callback into a buffer and moves the caller's position on, so
 * repeated calls walk the rhythm in order; the strip data it collects then feeds the label
 * functions. The counting functions work from sample numbers and read nothing. What carries over
 * between lines (position, last phase, last channel) lives in the caller's variables.
 */
#include "PaginasRitmo.h"

#include <algorithm>

#include "Numbers.h"
#include "TRitmo.h"

// The reader keeps a reference to ritmo, so ritmo must outlive it. A failed read leaves f as it
// was.
LeitorFaixaRitmo LeitorDeRitmo(TRitmoOffLine& ritmo) {
  return [&ritmo](int k, FaixaRitmoLida& f) {
    if (!ritmo.LeRegistro(k, ParteCanalRitmo)) return false;
    f.Canal = std::clamp(ritmo.CanalRitmo, 0, CanaisRitmo - 1);
    f.Amostras = ritmo.AmostrasCompletas[static_cast<std::size_t>(f.Canal)];
    f.Fase = ritmo.Fase;
    f.Minutos = ritmo.Minutos;
    f.Segundos = ritmo.Segundos;
    f.Rede = ritmo.Filtro60Hz != 0;
    f.Muscular = ritmo.FiltroMuscular != 0;
    return true;
  };
}

TrechoRitmoLido LeTrechoRitmo(const LeitorFaixaRitmo& leitor, int s, int& p, int fim, int capacidade,
                              std::vector<std::int16_t>& buffer, std::int16_t semDados) {
  TrechoRitmoLido t;
  // Filled before the early return, so the caller gets a blank buffer even when nothing can be
  // read.
  buffer.assign(static_cast<std::size_t>(std::max(capacidade, 0)), semDados);
  const int n = std::clamp(fim - p, 0, capacidade);
  if (s <= 0 || p < 0) return t;
  // With s = 600, p = 900 and room for 1200, k is 1 and o is 300: the line takes 300 samples of
  // strip 1, 600 of strip 2 and 300 of strip 3, and p ends at 2100.
  const int k = p / s, o = p % s;
  FaixaRitmoLida f;
  for (int j = 0; t.Lidas < n; ++j) {
    if (!leitor(k + j, f)) break;
    const int inicio = j == 0 ? o : 0;
    const int conta = std::min(s - inicio, n - t.Lidas);
    const int disponiveis = std::clamp(static_cast<int>(f.Amostras.size()) - inicio, 0, conta);
    std::copy_n(f.Amostras.begin() + inicio, disponiveis, buffer.begin() + t.Lidas);
    if (j == 1) t.InicioFaixa2 = t.Lidas;
    if (j == 2) t.InicioFaixa3 = t.Lidas;
    t.Faixas.push_back({f.Fase, f.Canal, FormataTempo(f.Minutos, f.Segundos) + " ", f.Rede, f.Muscular});
    // Advances by the samples due, not those found: a strip stored short keeps its full width, its
    // gap stays semDados and later strips hold their place in time.
    t.Lidas += conta;
  }
  // A failed read moves p only past the strips already taken, so a loop over p must also stop when
  // Lidas is 0.
  p += t.Lidas;
  return t;
}

int LinhasRitmoComprimido(int amostras, int s) {
  if (amostras < 1 || s <= 0) return 0;
  // Rounds up: with s = 600, 1200 samples give 1 line and 1201 give 2.
  return (amostras + 2 * s - 1) / (2 * s);
}

PlanoLinhaRitmo PlanoLinha(int i, int linhas) {
  PlanoLinhaRitmo p;
  const bool ultima = i == linhas - 1;
  p.Rodape = i % 12 == 11 || ultima;
  if (linhas == 1) {
    p.SeparadorTopo = p.SeparadorBase = p.NovaPagina = true;
  } else if (i % 12 == 0) {
    p.SeparadorTopo = p.NovaPagina = true;
  } else {
    p.SeparadorBase = p.Rodape;
  }
  return p;
}

int BlocosTrechoNormal(int inicio, int fim, int s) {
  if (inicio >= fim || s <= 0) return 0;
  return (fim - inicio + s - 1) / s;
}

FaixaAmostras TrechoDasBandeiras(int bandeiraInicio, int bandeiraFim, int total) {
  if (bandeiraInicio < 0 || bandeiraFim < 0) return {};
  return {std::clamp(bandeiraInicio, 0, std::max(total, 0)), std::clamp(bandeiraFim, 0, std::max(total, 0))};
}

namespace {

// Phase and channel are written only where they differ from the strip before; the time is always
// there.
QString PaginasRitmoRotulo(const InfoFaixaRitmo& f, int fase, int canal,
                           const std::array<QString, CanaisImpressao>& nomes) {
  QString t;
  if (f.Fase != fase) t += NomeDaFase(f.Fase) + " ";
  t += f.Tempo;
  if (f.Canal != canal) t += nomes[static_cast<std::size_t>(std::clamp(f.Canal, 0, CanaisImpressao - 1))];
  return t;
}

}  // namespace

RotulosLinhaRitmo MontaRotulosLinha(const TrechoRitmoLido& trecho, int& ultimaFase, int& ultimoCanal,
                                    const std::array<QString, CanaisImpressao>& nomes,
                                    const PosicaoRotulosRitmo& pos) {
  RotulosLinhaRitmo r;
  if (trecho.Faixas.empty()) return r;
  const auto& f = trecho.Faixas;
  r.Texto[0] = PaginasRitmoRotulo(f[0], ultimaFase, ultimoCanal, nomes);
  r.X[0] = pos.X1;
  // Samples per pixel: 4.064 with Taxa 600 and ResolucaoX 300, so a strip starting at sample 600
  // is labelled about 147 pixels right of X1.
  const double v = pos.Taxa * 25.4 / (pos.ResolucaoX * 12.5);
  const int direita1 = pos.X1 + pos.Largura(r.Texto[0]);
  if (f.size() > 1) {
    r.Texto[1] = PaginasRitmoRotulo(f[1], f[0].Fase, f[0].Canal, nomes);
    r.X[1] = static_cast<int>(Trunc(pos.X1 + trecho.InicioFaixa2 / v));
    if (r.X[1] < direita1) r.X[1] = static_cast<int>(Trunc(pos.ResolucaoX * 0.2 + direita1));
  }
  if (f.size() > 2) {
    r.Texto[2] = PaginasRitmoRotulo(f[2], f[1].Fase, f[1].Canal, nomes);
    r.X[2] = static_cast<int>(Trunc(pos.X1 + trecho.InicioFaixa3 / v));
    const int largura = pos.Largura(r.Texto[2]);
    if (r.X[2] + largura > pos.DireitaSeparador)
      r.X[2] = pos.DireitaSeparador - static_cast<int>(Trunc(pos.ResolucaoX * 0.2)) - largura;
  }
  ultimaFase = f.back().Fase;
  ultimoCanal = f.back().Canal;
  return r;
}

QString TextoBlocoTrecho(const TrechoRitmoLido& trecho, const std::array<QString, CanaisImpressao>& nomes) {
  if (trecho.Faixas.empty()) return {};
  const InfoFaixaRitmo& f = trecho.Faixas.front();
  // One filtered strip is enough to mark the whole block, while phase, time and channel come from
  // the first strip.
  const bool muscular =
      std::any_of(trecho.Faixas.begin(), trecho.Faixas.end(), [](const auto& x) { return x.Muscular; });
  const bool rede =
      std::any_of(trecho.Faixas.begin(), trecho.Faixas.end(), [](const auto& x) { return x.Rede; });
  return NomeDaFase(f.Fase) + "  " + f.Tempo +
         nomes[static_cast<std::size_t>(std::clamp(f.Canal, 0, CanaisImpressao - 1))] +
         (muscular ? " Musc.  " : "") + (rede ? "Rede" : "");
}

QString TextoRegistroRitmo(int fase, int minutos, int segundos, const QString& nomeCanal, int sensibilidade,
                           int fc, bool muscular, bool rede) {
  return NomeDaFase(fase) + " " + FormataTempo(minutos, segundos) + " " + nomeCanal + " " +
         QString::number(sensibilidade) + " mm/mV  " + QString::number(fc) + " bpm  " +
         (muscular ? "Musc.  " : "") + (rede ? "Rede  " : "");
}
