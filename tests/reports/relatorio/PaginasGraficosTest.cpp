/*
 * Prints an exam's graphs on page images and checks both the graph objects and the ink they leave.
 * The input is a plain exam record whose heart-rate and ST series are packed as bytes and, for the
 * metabolic pages, console graphs fed from in-memory cursors. TPaginasGraficos draws through the
 * composer it is given and keeps its graph controls after printing, so axes, titles and drawing
 * commands can be read once the page is done. The printer backend, the settings dialog pointer and
 * the reference colours are global, and the tests that set them put them back.
 */
#include <gtest/gtest.h>

#include <QLineF>
#include <QRegularExpression>
#include <QtEndian>
#include <functional>
#include <limits>

#include "Impressoras.h"
#include "Numbers.h"
#include "PaginasGraficos.h"
#include "TGrafico.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"
#include "frmDialogoConfigGerais.h"
#include "frmRelatorio.h"

namespace {

// Packs each value as four little-endian bytes whatever the host's order: 100 becomes 64 00 00 00.
// An empty list gives an empty array.
QByteArray Inteiros(const std::vector<std::int32_t>& v) {
  QByteArray b(static_cast<qsizetype>(v.size() * 4), '\0');
  for (std::size_t i = 0; i < v.size(); ++i) qToLittleEndian(v[i], b.data() + 4 * i);
  return b;
}

QByteArray Reais(const std::vector<float>& v) {
  QByteArray b(static_cast<qsizetype>(v.size() * 4), '\0');
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The bit pattern is moved, not the value, so a NaN survives unchanged; 0.1f is 3DCCCCCD and
    // is stored as CD CC CC 3D.
    std::uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    qToLittleEndian(bits, b.data() + 4 * i);
  }
  return b;
}

// The segments a graph control holds, in axis values, with their pen colours.
struct LinhaDoGrafico {
  TColor cor;
  QLineF linha;
};
// Replays the graph's command text: a colour command changes the pen, MoveTo only moves the point,
// and LineTo records a segment from the previous point. MoveTo(0, 4.5) followed by LineTo(5, 4.5)
// gives one segment in the colour last set, and a further LineTo would start where that one ended.
// The colour is black until a command sets it.
std::vector<LinhaDoGrafico> LinhasDoGrafico(const TdvlGraph& g) {
  static const QRegularExpression ponto(R"(pCanvas->(MoveTo|LineTo)\((.*), (.*)\);)");
  QStringList comandos;
  g.getComandos(comandos);
  std::vector<LinhaDoGrafico> linhas;
  TColor cor = clBlack;
  QPointF de;
  for (const QString& c : comandos) {
    if (c.startsWith("pCanvas->Pen->Color = ")) cor = static_cast<TColor>(c.mid(22).chopped(1).toInt());
    const QRegularExpressionMatch m = ponto.match(c);
    if (!m.hasMatch()) continue;
    const QPointF p(StrToFloat(m.captured(2)), StrToFloat(m.captured(3)));
    if (m.captured(1) == "LineTo") linhas.push_back({cor, QLineF(de, p)});
    de = p;
  }
  return linhas;
}

class PaginasGraficosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
    rel = std::make_unique<TpFrmRelatorio>();
    rel->MargemInferior = 20;
    rel->IniciaPaginaImagem();
    rel->IniciaDocumento("graficos");
    graficos = std::make_unique<TPaginasGraficos>(*rel);
  }
  void TearDown() override { TImpressora::Instancia().InstalaBackend(nullptr); }
  std::unique_ptr<TpFrmRelatorio> rel;
  // Works on the composer by reference, so it is declared after it and destroyed before it.
  std::unique_ptr<TPaginasGraficos> graficos;
};

}  // namespace

TEST(EscalasGraficos, DoubleProductAndHeartRateScalesAreAtLeastOne) {
  struct Caso {
    int menor, maior, escala;
  };
  // The expected steps are 35% of the range with a floor of 1: (180 − 60) × 0.35 = 42 and (24000 −
  // 8000) × 0.35 = 5600, while 2 × 0.35 = 0.7 is lifted to 1. The floor matters for a constant
  // value, whose range of 0 would give the axis no extent.
  for (const Caso& c : {Caso{60, 180, 42}, Caso{100, 100, 1}, Caso{100, 102, 1}, Caso{8000, 24000, 5600}})
    EXPECT_EQ(EscalaDaFaixa(c.menor, c.maior), c.escala) << c.menor << ".." << c.maior;
  EXPECT_EQ(EscalaXDosPontos(48), 5);
  EXPECT_EQ(EscalaXDosPontos(11), 1);
  EXPECT_EQ(EscalaXDosPontos(0), 1);
}

TEST_F(PaginasGraficosTest, ExerciseGraphsPageScalesAndDrawsItsFourGraphs) {
  TDadosGraficosExame dados;
  std::vector<std::int32_t> fc;
  std::vector<float> st;
  for (int i = 0; i < 48; ++i) fc.push_back(60 + i * 120 / 47), st.push_back(0.1f);
  dados.AmostrasFC = Inteiros(fc);
  dados.AmostrasST = Reais(st);
  // The fourth value is the double product: its lowest, 9600, becomes the axis origin and (19200 −
  // 9600) × 0.35 = 3360 the step.
  dados.Pressao = {{0, 120, 80, 9600, 10}, {60, 130, 80, 10400, 30}, {120, 160, 85, 19200, 30}};
  std::vector<int> polls;
  // Poll returns true to cancel, so false lets the page finish.
  graficos->Poll = [&](int p) {
    polls.push_back(p);
    return false;
  };
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  EXPECT_EQ(polls, (std::vector<int>{10, 40, 100}));
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->OriginValue(), 60);
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->ScalePerDivision(), 42);
  EXPECT_EQ(graficos->pSLGgraphDP->YAxis()->OriginValue(), 9600);
  EXPECT_EQ(graficos->pSLGgraphDP->YAxis()->ScalePerDivision(), 3360);
  EXPECT_EQ(graficos->pSLGgraphST->XAxis()->ScalePerDivision(), 5);
  EXPECT_EQ(graficos->pSLGgraphST->Title(), "STY (mV)");
  EXPECT_TRUE(graficos->GraficosFalhos.isEmpty());
  // The four frames hold ink on the page (block, strip and graphs).
  const QImage pagina = rel->UltimaPaginaImagem();
  int tinta = 0;
  for (int y = 400; y < 1200; y += 3)
    for (int x = 400; x < 1200; x += 3) tinta += qGray(pagina.pixel(x, y)) < 200;
  EXPECT_GT(tinta, 100);
}

TEST_F(PaginasGraficosTest, AGraphThatCannotPrintIsReported) {
  TDadosGraficosExame dados;
  dados.AmostrasFC = Inteiros({100, 110, 120});
  // The frame's width decides whether the graph can be printed. A graph that fails is named by its
  // title in GraficosFalhos, while the page still counts as printed.
  rel->Bloco("pPanelGraficos")->Controle("pShapeGraficoDP")->Width = 2;  // a frame too narrow to print in
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  EXPECT_EQ(graficos->GraficosFalhos, QStringList{"DP (bpm mmHg)"});
}

TEST_F(PaginasGraficosTest, CancelStopsThePage) {
  // Cancels at the poll of 40: page 1 is already open by then, so the page count is 1 although the
  // call returns false.
  graficos->Poll = [](int p) { return p == 40; };
  EXPECT_FALSE(graficos->ImprimeGraficos({}));
  EXPECT_EQ(rel->NumeroPagina, 1);
}

// The console's plot objects copied onto the two metabolic pages.
TEST_F(PaginasGraficosTest, MetabolicPagesCopyTheConsoleGraphsAndTheirKeys) {
  TCursorMemoria gas({"TEMPO", "VE", "VC", "FC"});
  for (int i = 0; i < 20; ++i) gas.AdicionaLinha({i * 0.25, 10.0 + i * 3, 1.0 + i * 0.1, 80.0 + i * 4});
  std::vector<std::unique_ptr<TdvlGraph>> controles;
  std::vector<std::unique_ptr<TGrafico>> objetos;
  std::vector<std::unique_ptr<QLabel>> legendas;
  for (int n = 0; n < 16; ++n) {
    controles.push_back(std::make_unique<TdvlGraph>());
    controles.back()->resize(300, 260);
    objetos.push_back(std::make_unique<TGrafico>(controles.back().get()));
    TGrafico& g = *objetos.back();
    legendas.push_back(std::make_unique<QLabel>("t"));
    TVariavel* x = g.EixoX->Add();
    x->Campo = {&gas, "TEMPO"};
    x->Legenda = legendas.back().get();
    for (const char* campo : {"VE", "FC"}) {
      legendas.push_back(std::make_unique<QLabel>(campo));
      TVariavel* y = g.EixoY->Add();
      y->Campo = {&gas, campo};
      y->Legenda = legendas.back().get();
    }
    // Only place 0 has a second Y axis; its legend is expected in the pLabelGraficoPASPAD label.
    if (n == 0) {
      legendas.push_back(std::make_unique<QLabel>("PAS/PAD"));
      TVariavel* y2 = g.EixoY2->Add();
      y2->Campo = {&gas, "VC"};
      y2->Legenda = legendas.back().get();
    }
    g.EixoX->Escala = 1;
    g.EixoY->Escala = 20;
    // A bare pointer: graphs, labels and cursor are local and must outlive both print calls.
    graficos->GraficosConsole[static_cast<std::size_t>(n)] = &g;
  }
  TDadosGraficosExame dados;
  dados.CV = 0;
  dados.CI = 12;
  std::vector<int> polls;
  graficos->Poll = [&](int p) {
    polls.push_back(p);
    return false;
  };
  ASSERT_TRUE(graficos->ImprimeGraficosMetabolicos(dados));
  EXPECT_EQ(rel->NumeroPagina, 2);
  EXPECT_EQ(polls.front(), 15);
  EXPECT_EQ(polls.back(), 14 * 5 + 25);
  EXPECT_TRUE(graficos->GraficosFalhos.isEmpty());
  TBloco* p1 = rel->Bloco("pPanelGraficosMetabolicos");
  TBloco* p2 = rel->Bloco("pPanelGraficosMetabolicosCont");
  // Captions come from the console's legends, not from the names of the labels, so pLabelGraficoFC
  // shows VE, the first Y variable. Where a graph has a label for each Y variable, the second one
  // shows FC.
  EXPECT_EQ(static_cast<TRotuloBloco*>(p1->Controle("pLabelGraficoFC"))->Caption, "VE");
  EXPECT_EQ(static_cast<TRotuloBloco*>(p1->Controle("pLabelGraficoPASPAD"))->Caption, "PAS/PAD");
  EXPECT_EQ(static_cast<TRotuloBloco*>(p1->Controle("pLabelGraficoVO2"))->Caption, "VE");
  EXPECT_EQ(static_cast<TRotuloBloco*>(p1->Controle("pLabelGraficoVCO2"))->Caption, "FC");
  EXPECT_EQ(static_cast<TRotuloBloco*>(p1->Controle("pLabelGraficoVCO2"))->Font.Color, TColor(16711680));
  EXPECT_FALSE(p2->Controle("pShapeGraficosMarcadorContCV")->Visible);  // no CV: no CV key
  EXPECT_FALSE(p2->Controle("pLabelMarcadorContCV")->Visible);
  EXPECT_TRUE(p2->Controle("pShapeGraficosMarcadorContCI")->Visible);

  graficos->MarcadoresNosGraficos = false;
  ASSERT_TRUE(graficos->ImprimeGraficoMetabolicoGrande(dados));
  TBloco* grande = rel->Bloco("pPanelGraficoMetabolicoGrande");
  // With markers switched off the first marker label is hidden. The X caption is the legend text
  // of the X variable, t.
  EXPECT_FALSE(grande->Controle("pLabelMarcadorGrande1")->Visible);
  EXPECT_EQ(static_cast<TRotuloBloco*>(grande->Controle("pLabelMarcadorGrandeVariavel1"))->Caption, "MVV");
  EXPECT_EQ(static_cast<TRotuloBloco*>(grande->Controle("pLabelGraficoGrandeX"))->Caption, "t");
}

// ST in millimetres: 0.1 mV plots at 1.0 on a -5..+5 scale.
TEST_F(PaginasGraficosTest, StInMillimetres) {
  TpFrmDialogoConfigGerais config;
  pFrmDialogoConfigGerais = &config;
  // 1 selects millimetres and 0 millivolts. The dialog pointer is global and config is local, so
  // the pointer is set back to null right after printing, before an ASSERT can leave the test
  // early.
  config.UnidadeAmplitude = 1;
  TDadosGraficosExame dados;
  dados.AmostrasFC = Inteiros({100, 100});
  dados.AmostrasST = Reais({0.1f, 0.1f});
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  pFrmDialogoConfigGerais = nullptr;
  TdvlGraph& st = *graficos->pSLGgraphST;
  EXPECT_EQ(st.Title(), "STY (mm)");
  EXPECT_EQ(st.YAxis()->OriginValue(), -5);
  EXPECT_EQ(st.YAxis()->ScalePerDivision(), 2.5);
  EXPECT_EQ(st.YAxis()->NumberOfDecimals(), 1);
  QStringList comandos;
  st.getComandos(comandos);
  const QStringList linhas = comandos.filter("LineTo");
  ASSERT_EQ(linhas.size(), 2);
  // 0.1 mV × 10 = 1 mm, so both drawn segments must end at height 1 in the axis's own unit; the
  // command text is compared as the graph wrote it.
  for (const QString& l : linhas) EXPECT_TRUE(l.endsWith(", 1);")) << l.toStdString();
  // A heart rate that never changes: scale 1 from that value.
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->OriginValue(), 100);
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->ScalePerDivision(), 1);
}

// The printed STY axis spans what the console's screen shows: -0,50 to 0,50 mV, or
// -5 to 5 mm.
TEST_F(PaginasGraficosTest, StAxisSpansTheScreensRange) {
  for (const auto& [unidade, fim] : {std::pair<int, double>{0, 0.5}, {1, 5.0}}) {
    TpFrmDialogoConfigGerais config;
    pFrmDialogoConfigGerais = &config;
    config.UnidadeAmplitude = unidade;
    TDadosGraficosExame dados;
    dados.AmostrasFC = Inteiros({100, 100});
    dados.AmostrasST = Reais({0.1f, 0.1f});
    EXPECT_TRUE(graficos->ImprimeGraficos(dados));
    pFrmDialogoConfigGerais = nullptr;
    const auto* eixo = graficos->pSLGgraphST->YAxis();
    EXPECT_DOUBLE_EQ(eixo->OriginValue(), -fim) << unidade;
    EXPECT_DOUBLE_EQ(eixo->OriginValue() + eixo->NumberOfDivisions() * eixo->ScalePerDivision(), fim)
        << unidade;
  }
}

// The printed pressure graph shows every stored pressure: its axis holds them and
// its bars (blue) reach the page.
TEST_F(PaginasGraficosTest, PressuresLieInsideThePressureAxis) {
  TDadosGraficosExame dados;
  // Forty points a quarter of a minute apart make 10 minutes, so the last pressure, at 480 s,
  // still lies inside that time.
  dados.AmostrasFC = Inteiros(std::vector<std::int32_t>(40, 100));
  dados.Pressao = {{0, 80, 40, 8000, 10}, {120, 120, 80, 12000, 30}, {300, 250, 110, 25000, 30}, {480, 300, 150, 30000, 30}};
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  TdvlGraph& pa = *graficos->pSLGgraphPA;
  const TAxis& y = *pa.YAxis();
  for (const TPontoPressao& p : dados.Pressao)
    for (const int v : {p.PAS, p.PAD}) {
      EXPECT_GE(v, y.OriginValue()) << v;
      EXPECT_LE(v, y.OriginValue() + y.ScalePerDivision() * y.NumberOfDivisions()) << v;
    }
  const QImage pagina = rel->UltimaPaginaImagem();
  int azul = 0;
  for (int yy = 0; yy < pagina.height(); yy += 2)
    for (int x = 0; x < pagina.width(); x += 2) {
      const QColor c = pagina.pixelColor(x, yy);
      azul += c.blue() > 180 && c.red() < 80 && c.green() < 80;
    }
  EXPECT_GT(azul, 50);
}

// An exam as the console stores an ECG silence in exercise: the heart rate 0 and the ST NaN at the
// points of the silence (1 and 1,25 min), a pressure taken in it (1 min) whose DP was not measured
// (NULL, read as 0). On the page no FC, ST or DP ink stands in the silence, and the axes are those of
// the measured values.
TEST_F(PaginasGraficosTest, AnEcgSilenceLeavesAGapOnThePage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TDadosGraficosExame dados;
  // Point i stands at (i + 1) × 0.25 min, so the zeros are at 1 and 1.25 min and their measured
  // neighbours at 0.75 and 1.5.
  dados.AmostrasFC = Inteiros({95, 100, 105, 0, 0, 120, 125, 130});
  dados.AmostrasST = Reais({0.1f, 0.1f, 0.1f, nan, nan, 0.2f, 0.2f, 0.2f});
  dados.Pressao = {{0, 120, 80, 11400, 10}, {30, 140, 80, 14000, 30}, {60, 160, 85, 0, 30}, {120, 170, 90, 22100, 30}};
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  // Zeros stay out of the range: 95 to 130 gives 35 × 0.35 = 12. Counting them would start the
  // axis at 0 with a step of 45. The same holds for the double product: (22100 − 11400) × 0.35 =
  // 3745.
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->OriginValue(), 95);
  EXPECT_EQ(graficos->pSLGgraphFC->YAxis()->ScalePerDivision(), 12);
  EXPECT_EQ(graficos->pSLGgraphDP->YAxis()->OriginValue(), 11400);
  EXPECT_EQ(graficos->pSLGgraphDP->YAxis()->ScalePerDivision(), 3745);

  const QImage pagina = rel->UltimaPaginaImagem();
  const struct {
    const char* nome;
    TdvlGraph* g;
    std::function<bool(QColor)> tinta;  // the trace's colour on paper
    double ultimoAntes, primeiroDepois;  // the measured values around the silence (minutes)
  } graficosPagina[] = {
      {"FC", graficos->pSLGgraphFC.get(), [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; },
       0.75, 1.5},
      {"ST", graficos->pSLGgraphST.get(),
       [](QColor c) { return c.red() < 60 && c.green() > 100 && c.green() < 160 && c.blue() < 60; }, 0.75, 1.5},
      {"DP", graficos->pSLGgraphDP.get(), [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() > 200; },
       0.5, 2.0},
  };
  // The double product exists only where a pressure was taken, so its gap runs from 30 s to 120 s,
  // wider than that of the other two.
  for (const auto& g : graficosPagina) {
    const QRect area = g.g->AreaPapel();
    const TAxis& x = *g.g->XAxis();
    // Maps minutes linearly to a page column, with 0 minutes on the left edge; width − 1 puts
    // Maximo on the last column inside the area.
    const auto px = [&](double minutos) {
      return area.left() + static_cast<int>(minutos / x.Maximo() * (area.width() - 1));
    };
    // Past the pen's half width on each side of the measured points.
    const int inicio = px(g.ultimoAntes) + 12, fim = px(g.primeiroDepois) - 12;
    // Without room between the two margins the count of ink in the gap would be 0 for no reason.
    ASSERT_LT(inicio, fim) << g.nome;
    int naLacuna = 0, fora = 0;
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
      for (int xx = area.left(); xx <= area.right(); ++xx)
        if (g.tinta(pagina.pixelColor(xx, yy))) ++(xx >= inicio && xx <= fim ? naLacuna : fora);
    EXPECT_EQ(naLacuna, 0) << g.nome;
    // Ink outside the gap shows that the colour test matches the trace, so the zero above means a
    // real gap and not a wrong colour.
    EXPECT_GT(fora, 20) << g.nome;
  }
}

// Pressures at 1, 2 and 3 minutes, the second without its PAS and the third without its PAD (NULL, read
// as 0): on the page only the first stands as a bar (blue); none reaches down to 0 mmHg.
TEST_F(PaginasGraficosTest, APressureNotMeasuredDrawsNoBar) {
  TDadosGraficosExame dados;
  dados.AmostrasFC = Inteiros(std::vector<std::int32_t>(16, 100));
  dados.Pressao = {{60, 140, 80, 14000, 30}, {120, 0, 85, 0, 30}, {180, 150, 0, 15000, 30}};
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  const QImage pagina = rel->UltimaPaginaImagem();
  TdvlGraph& pa = *graficos->pSLGgraphPA;
  const QRect area = pa.AreaPapel();
  const auto px = [&](double minutos) {
    return area.left() + static_cast<int>(minutos / pa.XAxis()->Maximo() * (area.width() - 1));
  };
  // Counts blue in 25 columns around the given minute over the full height of the graph, so a bar
  // reaching down to 0 would be caught too.
  const auto azulPerto = [&](double minutos) {
    int azul = 0;
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
      for (int xx = px(minutos) - 12; xx <= px(minutos) + 12; ++xx) {
        const QColor c = pagina.pixelColor(xx, yy);
        azul += c.blue() > 180 && c.red() < 80 && c.green() < 80;
      }
    return azul;
  };
  EXPECT_GT(azulPerto(1), 20);
  EXPECT_EQ(azulPerto(2), 0);
  EXPECT_EQ(azulPerto(3), 0);
}

// The printed graphs carry only the titles they were given.
TEST_F(PaginasGraficosTest, NoPrintedGraphCarriesADefaultCaption) {
  TDadosGraficosExame dados;
  dados.AmostrasFC = Inteiros({100, 110, 120});
  EXPECT_TRUE(graficos->ImprimeGraficos(dados));
  // The two metabolic graphs are looked at as well, although this call prints only the exercise
  // page, so a default caption cannot wait there unseen.
  for (TdvlGraph* g : {graficos->pSLGgraphFC.get(), graficos->pSLGgraphPA.get(), graficos->pSLGgraphST.get(),
                       graficos->pSLGgraphDP.get(), graficos->pSLGgraphMetabolico.get(),
                       graficos->pGraficoMetabolicoGrande.get()})
    for (const QString& texto : {g->Title(), g->XAxis()->AxisLabel(), g->YAxis()->AxisLabel(), g->YAxis2()->AxisLabel()})
      EXPECT_FALSE(texto.contains(QStringLiteral("Título do"))) << texto.toStdString();
  EXPECT_EQ(graficos->pSLGgraphPA->Title(), "PAS/PAD (mmHg)");
}

// The print centre lives for the whole run: an exam whose heart rate and double product were never
// measured, printed after one that had them, prints on its own axes, those a fresh print centre gives it.
TEST_F(PaginasGraficosTest, EachPrintStartsFromItsOwnExamsAxes) {
  TDadosGraficosExame anterior;
  std::vector<std::int32_t> fc;
  // Rises from 95 to 131 over 60 points, 15 minutes, against 8 points of zeros in the second exam,
  // so an axis carried over from this print would stand out.
  for (int i = 0; i < 60; ++i) fc.push_back(95 + i * 36 / 59);
  anterior.AmostrasFC = Inteiros(fc);
  anterior.AmostrasST = Reais(std::vector<float>(fc.size(), 0.1f));
  anterior.Pressao = {{0, 120, 80, 11400, 10}, {300, 150, 85, 19590, 30}};
  TDadosGraficosExame semFC;
  semFC.AmostrasFC = Inteiros(std::vector<std::int32_t>(8, 0));
  semFC.AmostrasST = Reais(std::vector<float>(8, std::numeric_limits<float>::quiet_NaN()));
  semFC.Pressao = {{0, 0, 0, 0, 10}};
  ASSERT_TRUE(graficos->ImprimeGraficos(anterior));
  ASSERT_TRUE(graficos->ImprimeGraficos(semFC));
  // Built on the same composer but with graphs that have never printed, so its axes are the
  // reference.
  TPaginasGraficos nova(*rel);
  ASSERT_TRUE(nova.ImprimeGraficos(semFC));
  const std::pair<const char*, std::pair<TdvlGraph*, TdvlGraph*>> pares[] = {
      {"FC", {graficos->pSLGgraphFC.get(), nova.pSLGgraphFC.get()}},
      {"PA", {graficos->pSLGgraphPA.get(), nova.pSLGgraphPA.get()}},
      {"ST", {graficos->pSLGgraphST.get(), nova.pSLGgraphST.get()}},
      {"DP", {graficos->pSLGgraphDP.get(), nova.pSLGgraphDP.get()}}};
  for (const auto& [nome, par] : pares) {
    const auto [impresso, proprio] = par;
    const std::pair<TAxis*, TAxis*> eixos[] = {{impresso->XAxis(), proprio->XAxis()},
                                               {impresso->YAxis(), proprio->YAxis()}};
    for (const auto& [eixo, esperado] : eixos) {
      EXPECT_DOUBLE_EQ(eixo->OriginValue(), esperado->OriginValue()) << nome;
      EXPECT_DOUBLE_EQ(eixo->Maximo(), esperado->Maximo()) << nome;
    }
  }
}

// The exam's reference lines on a console graph and on both its printed copies: each reference the
// exam gives spans the graph inside its frame (the axes widen to hold it) on screen and on paper, with
// its printed key; one it does not give (an MVV never entered, a predicted heart rate not known, CV and
// CI not set) draws no line, not even on the frame's edge, and prints no key.
TEST_F(PaginasGraficosTest, ReferenceLinesLieInsideTheFrameOnScreenAndPaper) {
  // A line expected on a graph: valor is on the X axis when vertical and on the Y axis otherwise.
  // Screen and paper use different colours, and chave is the text of its printed key.
  struct Referencia {
    bool vertical;
    double valor;
    TColor tela, papel;
    const char* chave;
  };
  const Referencia fc{false, 190, clTeal, 255, "FC Máxima Prevista"},
      mvvVE{false, 150, clOlive, 16711935, "MVV"}, mvvVC{true, 150, clOlive, 16711935, "MVV"},
      cv{false, 4.5, clPurple, 255, "CV"}, ci{false, 3.2, clNavy, 16711680, "CI"};
  const QVariant nulo;
  // An exam and the console graph to draw it on. A value counts as given only when above 0: NULL,
  // 0 and −1 all mean no line. A reference is drawn just where its variable is plotted, so an MVV
  // of 150 gives a horizontal line with VE on the Y axis, a vertical one with VE on the X axis,
  // and none with FC against time.
  const struct Caso {
    const char *x, *y;
    int quadro;                      // the graph's place on the metabolic pages
    QVariant fcMax, mvv, cv, ci;     // ERGOMETRIAS
    std::vector<Referencia> linhas;  // the lines to draw
  } casos[] = {
      {"TEMPO", "FC", 0, 190, nulo, -1, -1, {fc}},
      {"TEMPO", "FC", 0, nulo, 150, -1, -1, {}},
      {"TEMPO", "VE", 1, 190, 150, -1, -1, {mvvVE}},
      {"TEMPO", "VE", 1, 190, nulo, -1, -1, {}},
      {"VE", "VC", 10, 190, 150, 4.5, 3.2, {mvvVC, cv, ci}},
      {"VE", "VC", 10, 190, nulo, -1, -1, {}},
      {"VE", "VC", 10, 190, 0, 0, 4.5, {{false, 4.5, clNavy, 16711680, "CI"}}},
  };
  // Runs also when an ASSERT returns early, so the global keeps neither these colours nor a
  // pointer to a cursor of this test.
  struct Restaura {
    ~Restaura() { ReferenciasGrafico() = TReferenciasGrafico(); }
  } restaura;
  TReferenciasGrafico& cores = ReferenciasGrafico();
  cores.CorFCMaxPrev = clTeal, cores.CorMVV = clOlive, cores.CorCV = clPurple, cores.CorCI = clNavy;
  // VC never measured, as the simulated analyzer leaves it.
  TCursorMemoria gas({"TEMPO", "FC", "VE", "VC"});
  // FC tops out at 156 and VE at 67, below the references of 190 and 150, so axes fitted to the
  // samples alone would not hold the lines.
  for (int i = 0; i < 20; ++i) gas.AdicionaLinha({i * 0.25, 80.0 + i * 4, 10.0 + i * 3, nulo});
  graficos->MarcadoresNosGraficos = false;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.y) + " x " + c.x + ", MVV " + c.mvv.toString().toStdString());
    TCursorMemoria exame({"FCMAXPREV", "MVV", "CV", "CI"});
    exame.AdicionaLinha({c.fcMax, c.mvv, c.cv, c.ci});
    cores.Exame = &exame;
    TdvlGraph tela;
    for (TAxis* eixo : {tela.XAxis(), tela.YAxis()}) {
      eixo->SetNumberOfDivisions(4);
      eixo->SetNumberOfDecimals(1);
      eixo->SetScalePerDivision(1);
    }
    TGrafico console(&tela);
    console.EixoX->Add()->Campo = {&gas, c.x};
    console.EixoY->Add()->Campo = {&gas, c.y};
    console.PlotaTodos(false);
    // The reference lines of a graph, as the colours of the screen or of the paper give them.
    const auto confere = [&](TdvlGraph& g, bool papel, const char* onde) {
      SCOPED_TRACE(onde);
      const TAxis &x = *g.XAxis(), &y = *g.YAxis();
      std::vector<QLineF> esperadas, achadas;
      for (const Referencia& r : c.linhas) {
        const TAxis& eixo = r.vertical ? x : y;
        EXPECT_GT(r.valor, eixo.OriginValue());
        EXPECT_LT(r.valor, eixo.Maximo());
        esperadas.push_back(r.vertical ? QLineF(r.valor, y.OriginValue(), r.valor, y.Maximo())
                                       : QLineF(x.OriginValue(), r.valor, x.Maximo(), r.valor));
      }
      for (const LinhaDoGrafico& l : LinhasDoGrafico(g))
        for (const Referencia& r : {fc, mvvVE, cv, ci})
          if (l.cor == (papel ? r.papel : r.tela)) {
            achadas.push_back(l.linha);
            // Takes a line once even where two references share a colour, as fc and cv do on
            // paper.
            break;
          }
      const auto texto = [](const std::vector<QLineF>& l) {
        QStringList t;
        for (const QLineF& s : l)
          t << QString("(%1, %2)-(%3, %4)").arg(s.x1()).arg(s.y1()).arg(s.x2()).arg(s.y2());
        return t.join(" ").toStdString();
      };
      // Leaves only the lambda, so later checks of the same case still run. Lines are then
      // compared by index, which makes the order of linhas the drawing order.
      ASSERT_EQ(achadas.size(), esperadas.size()) << texto(achadas);
      for (std::size_t i = 0; i < esperadas.size(); ++i) {
        EXPECT_NEAR(achadas[i].x1(), esperadas[i].x1(), 1e-3) << texto(achadas);
        EXPECT_NEAR(achadas[i].y1(), esperadas[i].y1(), 1e-3) << texto(achadas);
        EXPECT_NEAR(achadas[i].x2(), esperadas[i].x2(), 1e-3) << texto(achadas);
        EXPECT_NEAR(achadas[i].y2(), esperadas[i].y2(), 1e-3) << texto(achadas);
      }
    };
    confere(tela, false, "screen");

    TDadosGraficosExame dados;
    // A null QVariant converts to 0, so a missing value reaches the printed exam as 0, while −1
    // stays −1.
    dados.FCMaxPrev = c.fcMax.toDouble(), dados.MVV = c.mvv.toDouble();
    dados.CV = c.cv.toDouble(), dados.CI = c.ci.toDouble();
    QStringList chaves;
    for (const Referencia& r : c.linhas) chaves << r.chave;
    // Emptied first, so that just this graph is printed and no pointer to the previous case's
    // console graph, already destroyed, remains.
    graficos->GraficosConsole = {};
    graficos->GraficosConsole[15] = &console;
    ASSERT_TRUE(graficos->ImprimeGraficoMetabolicoGrande(dados));
    confere(*graficos->pGraficoMetabolicoGrande, true, "central graph on paper");
    TBloco* grande = rel->Bloco("pPanelGraficoMetabolicoGrande");
    // The block is reused from case to case, so a key left visible by the previous exam would
    // appear in this list. Comparing joined text checks the order as well: MVV, CV, CI.
    QStringList impressas;
    for (int i = 1; i <= 3; ++i) {
      auto* r =
          static_cast<TRotuloBloco*>(grande->Controle(QString("pLabelMarcadorGrandeVariavel%1").arg(i)));
      if (r->Visible) impressas << r->Caption;
    }
    EXPECT_EQ(impressas.join(", ").toStdString(), chaves.join(", ").toStdString());

    graficos->GraficosConsole = {};
    graficos->GraficosConsole[static_cast<std::size_t>(c.quadro)] = &console;
    ASSERT_TRUE(graficos->ImprimeGraficosMetabolicos(dados));
    confere(*graficos->pSLGgraphMetabolico, true, "metabolic page");
    // The keys of the graph's page: only for the references the lines of its graphs show.
    const bool pagina1 = c.quadro < 9;
    TBloco* pagina = rel->Bloco(pagina1 ? "pPanelGraficosMetabolicos" : "pPanelGraficosMetabolicosCont");
    // These keys follow the exam's values, not the single graph: in the second case FC against
    // time gets no MVV line, yet the page's MVV key is visible because 150 > 0. The first page is
    // checked for the predicted heart rate's key, the second for that of CV.
    const std::pair<const char*, bool> rotulos[] = {
        {pagina1 ? "pLabelMarcadorFCMaxPrev" : "pLabelMarcadorContCV",
         pagina1 ? c.fcMax.toDouble() > 0 : c.cv.toDouble() > 0},
        {pagina1 ? "pLabelMarcadorMVV" : "pLabelMarcadorContMVV", c.mvv.toDouble() > 0}};
    for (const auto& [rotulo, visivel] : rotulos)
      EXPECT_EQ(pagina->Controle(rotulo)->Visible, visivel) << rotulo;
  }
}
