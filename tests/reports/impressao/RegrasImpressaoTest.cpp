/*
 * Checks the rules behind the printed exam report: percentage and pulse labels, marker titles,
 * conditioning tables, record selection, page breaks and the pace of progress updates. Most rules
 * take plain values and return texts, so the fixture only sets the number format first. The two
 * paging tests drive a stateful object through a whole loop, apply the actions it returns to a
 * small model of pages and compare the result. The progress test supplies its own clock and needs
 * no waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CadenciaProgresso.h"
#include "Numbers.h"
#include "PaginacaoRegistros.h"
#include "RegrasSecoesImpressas.h"
#include "SelecaoRegistros.h"

namespace {

class RegrasImpressaoTest : public ::testing::Test {
 protected:
  void SetUp() override { DefineFormato(FormatoLocal{}); }
};

TEST_F(RegrasImpressaoTest, RotulosAvaliadosContraPrevistos) {
  TValoresPrevAval v;
  v.FCMAXAVAL = 170;
  v.FCMAXPREV = 180;
  v.VO2RELMAXAVAL = 35;
  v.VO2MAXRELPREV = 40;
  v.PESO = 70;
  v.VEMAXAVAL = 90;
  v.MVV = 120;
  // Pulse is relative VO2 times weight over heart rate: 35 × 70 / 170 = 14.41 measured and 40 × 70
  // / 180 = 15.56 predicted. Their ratio, 92.6, comes from the unrounded values; 14.4 / 15.6 would
  // print 92,3.
  TRotulosPrevAval r = CalculaRotulosPrevAval(v);
  EXPECT_EQ(r.PorcFCMax, "94,4");
  EXPECT_EQ(r.PorcVO2Max, "87,5");
  EXPECT_EQ(r.PulsoMaxAval, "14,4");
  EXPECT_EQ(r.PulsoMaxPrev, "15,6");
  EXPECT_EQ(r.PorcPulsoMax, "92,6");
  EXPECT_EQ(r.PorcVEMax, "75,0");
  // A zero divisor empties its own label and those derived from it: no predicted rate means no
  // predicted pulse and no pulse percentage, while the measured pulse stays.
  v.FCMAXPREV = 0;
  v.MVV = 0;
  r = CalculaRotulosPrevAval(v);
  EXPECT_EQ(r.PulsoMaxPrev, "");
  EXPECT_EQ(r.PorcPulsoMax, "");
  EXPECT_EQ(r.PorcFCMax, "");
  EXPECT_EQ(r.PorcVEMax, "");
  EXPECT_EQ(r.PulsoMaxAval, "14,4");
  // A measured rate below one counts as not measured; dividing by 0.5 would otherwise print a
  // pulse of 4900.
  v.FCMAXAVAL = 0.5f;
  EXPECT_EQ(CalculaRotulosPrevAval(v).PulsoMaxAval, "");
  // An exam without a gas analyzer: nothing measured at the maximum, predictions known.
  TValoresPrevAval semGas;
  semGas.FCMAXPREV = 175;
  semGas.VO2MAXRELPREV = 32;
  semGas.PESO = 80;
  semGas.MVV = 120;
  r = CalculaRotulosPrevAval(semGas);
  EXPECT_EQ(r.PulsoMaxPrev, "14,6");
  for (const QString& t : {r.PulsoMaxAval, r.PorcPulsoMax, r.PorcFCMax, r.PorcVO2Max, r.PorcVEMax}) EXPECT_EQ(t, "");
}

TEST_F(RegrasImpressaoTest, RotulosDosMarcadores) {
  const TRotulosMarcador m = CalculaRotulosMarcador(136, 170, 1.2f, 2.4f);
  EXPECT_EQ(m.PorcFC, "80,0");
  EXPECT_EQ(m.PorcVO2, "50,0");
  const TRotulosMarcador zero = CalculaRotulosMarcador(136, 0, 1.2f, 0);
  EXPECT_EQ(zero.PorcFC, "");
  EXPECT_EQ(zero.PorcVO2, "");
  const TRotulosMarcador semValor = CalculaRotulosMarcador(0, 170, 0, 2.4f);
  EXPECT_EQ(semValor.PorcFC, "");
  EXPECT_EQ(semValor.PorcVO2, "");
}

TEST_F(RegrasImpressaoTest, DistanciaEAptidao) {
  EXPECT_EQ(TextoDistanciaPercorrida(1.0, 0), "0,62 Milhas");
  EXPECT_EQ(TextoDistanciaPercorrida(1.0, 1), "1,00 km");
  EXPECT_EQ(TextoDistanciaPercorrida(0.0, 0), "");
  EXPECT_EQ(TextoDistanciaPercorrida(0.0, 1), "");
  EXPECT_EQ(TextoAptidao("Boa", "AHA"), "Boa  (AHA)");
  EXPECT_EQ(TextoAptidao("", "AHA"), "");
}

TEST_F(RegrasImpressaoTest, TitulosDosMarcadores) {
  struct Caso {
    int maximo, la;
    std::array<QString, 3> titulos;
  };
  // When the maximum and the L.A. fall on the same marker, both suffixes go before the colon,
  // maximum first. Indices outside 0 to 2 leave the titles plain and come back as -1.
  const std::vector<Caso> casos = {
      {2, 2, {"N1:", "N2:", "N3 (Máximo) (L.A.):"}},
      {0, 1, {"N1 (Máximo):", "N2 (L.A.):", "N3:"}},
      {3, -1, {"N1:", "N2:", "N3:"}},
  };
  for (const Caso& c : casos) {
    const TTitulosMarcadores t = CalculaTitulosMarcadores({"N1", "N2", "N3"}, c.maximo, c.la);
    EXPECT_EQ(t.Titulos, c.titulos);
    EXPECT_EQ(t.Maximo, c.maximo >= 0 && c.maximo <= 2 ? c.maximo : -1);
    EXPECT_EQ(t.LA, c.la >= 0 && c.la <= 2 ? c.la : -1);
  }
}

TEST_F(RegrasImpressaoTest, TabelasDeCondicionamento) {
  struct Caso {
    double vo2;
    const char* bloco;
    const char* capacidade;
  };
  // Upper limits belong to the lower class: 16.9 is still the first table and 25.0 the second,
  // while 25.1 passes to the third.
  for (const Caso& c : {Caso{16.9, "pPanelTabelaCondicionamento0_16", "abaixo de 16,9 ml / kg / min"},
                        Caso{25.0, "pPanelTabelaCondicionamento16_25", "de 16,9 a 25,0 ml / kg / min"},
                        Caso{25.1, "pPanelTabelaCondicionamento25", "acima de 25,0 ml / kg / min"}}) {
    const TTabelaCondicionamento& t = TabelaCondicionamento(ClasseCondicionamento(c.vo2));
    EXPECT_STREQ(t.Bloco, c.bloco);
    EXPECT_STREQ(t.Capacidade, c.capacidade);
  }
  // An unknown class falls back to the first table.
  EXPECT_STREQ(TabelaCondicionamento(7).Bloco, "pPanelTabelaCondicionamento0_16");
  EXPECT_EQ(TabelaCondicionamento(0).Etapas, 10);
  EXPECT_EQ(TabelaCondicionamento(0).Linhas[9].Distancia, 4000);
  EXPECT_EQ(TabelaCondicionamento(1).Etapas, 8);
  EXPECT_EQ(TabelaCondicionamento(1).Linhas[7].Tempo, 45);
  EXPECT_EQ(TabelaCondicionamento(2).Etapas, 9);
  EXPECT_STREQ(TabelaCondicionamento(2).Linhas[8].Frequencia, "3 - 5");
}

TEST_F(RegrasImpressaoTest, ValoresDaTabelaDeRegistros) {
  EXPECT_EQ(TextoValorTabelaRegistros(-0.125, 1), "-1,25");
  EXPECT_EQ(TextoValorTabelaRegistros(0.1, 0), "0,10");
  EXPECT_EQ(UnidadeTabelaRegistros(1), "[mm]");
  EXPECT_EQ(UnidadeTabelaRegistros(0), "[mV]");
}

TEST_F(RegrasImpressaoTest, SelecaoForaDoTamanhoNaoSeleciona) {
  TSelecaoRegistros s;
  EXPECT_EQ(s.Valor(0), 0);
  // Recria takes the last index, not the count: 3 gives entries 0 to 3. Writes at 4 and -1 are
  // dropped, and reads outside return 0.
  s.Recria(3);
  EXPECT_EQ(s.Tamanho(), 4);
  s.Define(3, 1);
  s.Define(4, 1);
  s.Define(-1, 1);
  EXPECT_EQ(s.Valor(3), 1);
  EXPECT_EQ(s.Valor(4), 0);
  EXPECT_EQ(s.Valor(-1), 0);
  EXPECT_EQ(s.Valor(1000), 0);
}

// Pages of a record loop: each page lists its records, "F" for the footer.
std::vector<std::string> PaginasLoop(const std::string& registros, bool modoImagem) {
  std::vector<std::string> paginas(1);
  TPaginacaoRegistros p;
  // The footer is added before the break, so it lands on the page being closed. A break on a page
  // still empty is ignored, so two requests in a row leave no blank page.
  const auto aplica = [&](TAcoesPagina a) {
    if (a.Rodape) paginas.back() += "F";
    if (a.NovaPagina && !paginas.back().empty()) paginas.emplace_back();
  };
  for (char r : registros) {
    const bool meia = r == 'c';
    aplica(p.Antes(meia));
    // The composer opens a page for a third half-page block.
    if (meia && std::count(paginas.back().begin(), paginas.back().end(), 'c') == 2) paginas.emplace_back();
    paginas.back() += r;
    // Full-page layouts close their own page.
    if (!meia) aplica({true, true});
    aplica(p.Depois(meia));
  }
  aplica(p.Fim(modoImagem));
  if (paginas.back().empty()) paginas.pop_back();
  return paginas;
}

TEST_F(RegrasImpressaoTest, MeiasPaginasDuasPorPagina) {
  EXPECT_EQ(PaginasLoop("cccL", false), (std::vector<std::string>{"ccF", "cF", "LF"}));
  EXPECT_EQ(PaginasLoop("ccc", false), (std::vector<std::string>{"ccF", "cF"}));
  // In image mode the end adds no footer to a page left half full.
  EXPECT_EQ(PaginasLoop("ccc", true), (std::vector<std::string>{"ccF", "c"}));
  // A full-page record after a lone half page closes that page first: LcL gives LF, cF, LF.
  EXPECT_EQ(PaginasLoop("LcLcc", false), (std::vector<std::string>{"LF", "cF", "LF", "ccF"}));
}

TEST_F(RegrasImpressaoTest, LoteDeUmaDerivacaoCincoPorPagina) {
  for (int n : {12, 10, 0}) {
    SCOPED_TRACE(n);
    TLoteUmaDerivacao lote;
    std::vector<int> paginas(1, 0);
    const auto aplica = [&](TAcoesPagina a) {
      if (a.NovaPagina) paginas.push_back(0);
    };
    for (int i = 0; i < n; ++i) {
      ++paginas.back();
      aplica(lote.Depois());
    }
    aplica(lote.Fim());
    // Exactly one empty page must remain in each case: for 12 Fim opens it after the 2 left over,
    // for 10 the tenth record already did, and for 0 it is the initial one.
    paginas.pop_back();
    std::vector<int> esperado;
    for (int resto = n; resto > 0; resto -= 5) esperado.push_back(std::min(resto, 5));
    EXPECT_EQ(paginas, esperado);
  }
}

}  // namespace

// A progress step is shown when 100 ms have passed since the last one shown, and a start or end
// always, unless the bar already shows it.
TEST(CadenciaProgresso, UmPassoACadaCemMilissegundos) {
  // The wait counts from the last step shown: 1290 passes because 110 ms have gone by since 1180,
  // while 1160 passes as an end only 60 ms after 1100.
  const struct {
    qint64 ms;
    int porcento;
    bool mostra;
  } passos[] = {{1000, 0, true},   {1010, 1, false},   {1099, 2, false}, {1100, 3, true},  {1150, 4, false},
                {1160, 100, true}, {1170, 100, false}, {1180, 0, true},  {1190, 0, false}, {1290, 5, true}};
  TCadenciaProgresso cadencia;
  qint64 agora = 0;
  cadencia.Relogio = [&] { return agora; };
  for (const auto& p : passos) {
    SCOPED_TRACE(p.ms);
    agora = p.ms;
    EXPECT_EQ(cadencia.Vez(p.porcento), p.mostra);
  }
}
