#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

#include "BaseResultados.h"
#include "dvlGraph.h"
#include "frmConfigGraficos.h"
#include "frmGraficos.h"
#include "frmInclinacaoVExVCO2.h"

namespace {

QByteArray SerieFC(const std::vector<qint32>& valores) {
  QByteArray bytes(static_cast<int>(valores.size() * 4), '\0');
  for (size_t i = 0; i < valores.size(); ++i) qToLittleEndian(valores[i], bytes.data() + 4 * i);
  return bytes;
}
QByteArray SerieST(const std::vector<float>& valores) {
  QByteArray bytes(static_cast<int>(valores.size() * 4), '\0');
  for (size_t i = 0; i < valores.size(); ++i) {
    quint32 bits;
    std::memcpy(&bits, &valores[i], 4);
    qToLittleEndian(bits, bytes.data() + 4 * i);
  }
  return bytes;
}
QStringList Comandos(TdvlGraph* g) {
  QStringList lista;
  g->getComandos(lista);
  return lista;
}
// The points a graph drew to (MoveTo and LineTo, in axis units).
std::vector<QPointF> PontosDesenhados(TdvlGraph* g) {
  static const QRegularExpression ponto(R"(->(?:MoveTo|LineTo)\((-?[\d,]+|-?nan), (-?[\d,]+|-?nan)\);)");
  std::vector<QPointF> pontos;
  for (const QString& c : Comandos(g))
    if (const auto m = ponto.match(c); m.hasMatch())
      pontos.emplace_back(m.captured(1).replace(',', '.').toDouble(), m.captured(2).replace(',', '.').toDouble());
  return pontos;
}

class FrmGraficosTest : public BaseResultados {
 protected:
  void InserePressao(int n, int fase, int segundos, int pas, int pad, const QVariant& dp) {
    Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, DP) "
            "VALUES (1, ?, ?, ?, ?, ?, ?)",
            {n, fase, segundos, pas, pad, dp});
  }
};

TEST_F(FrmGraficosTest, CurvasEEscalas) {
  std::vector<qint32> fc(48, 100);
  fc[0] = 80;
  fc[10] = 160;
  CriaExame({{"AMOSTRASFC", SerieFC(fc)}, {"AMOSTRASST", SerieST({-0.1f, 0.2f})}});
  InserePressao(1, 10, 0, 120, 80, 9600);
  InserePressao(2, 20, 60, 130, 80, 13000);
  InserePressao(3, 30, 90, 160, 85, 20000);
  InserePressao(4, 30, 150, 180, 90, 30000);
  Abre();
  TpFrmGraficos j(dm);
  config.UnidadeAmplitude = 0;
  j.MontaGraficos();
  EXPECT_EQ(j.pSLGgraphST->XAxis()->ScalePerDivision(), 5);
  EXPECT_EQ(j.pSLGgraphDP->XAxis()->ScalePerDivision(), 5);
  EXPECT_EQ(j.pSLGgraphFC->YAxis()->OriginValue(), 80);
  EXPECT_EQ(j.pSLGgraphFC->YAxis()->ScalePerDivision(), 28);
  EXPECT_EQ(j.pSLGgraphST->Title(), "STY (mV)");
  EXPECT_EQ(j.pSLGgraphST->YAxis()->ScalePerDivision(), 0.25);
  // DP from the row before the first exercise row: 13000 to 30000.
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->OriginValue(), 13000);
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->ScalePerDivision(), 5950);

  const QStringList fcCmd = Comandos(j.pSLGgraphFC);
  ASSERT_EQ(fcCmd.count(), 1 + 2 * 48);
  EXPECT_EQ(fcCmd[1], "pCanvas->MoveTo(0, 80);");
  EXPECT_EQ(fcCmd[2], "pCanvas->LineTo(0,25, 80);");
  EXPECT_EQ(fcCmd.last(), "pCanvas->LineTo(12, 100);");
  // ST keeps its last value when its series is shorter.
  EXPECT_EQ(Comandos(j.pSLGgraphST).last(), "pCanvas->LineTo(12, 0,200000002980232);");
  const QStringList pa = Comandos(j.pSLGgraphPA);
  ASSERT_EQ(pa.count(), 1 + 2 * 3);
  EXPECT_EQ(pa[1], "pCanvas->MoveTo(1, 130);");
  EXPECT_EQ(pa[3], "pCanvas->MoveTo(1,5, 160);");  // 90 s: a real division
  EXPECT_EQ(pa[4], "pCanvas->LineTo(1,5, 85);");
}

TEST_F(FrmGraficosTest, SemAmostrasEUmaPressao) {
  CriaExame({});
  InserePressao(1, 40, 600, 150, 90, 15000);
  Abre();
  TpFrmGraficos j(dm);
  const double escalaFC = j.pSLGgraphFC->YAxis()->ScalePerDivision();
  config.UnidadeAmplitude = 1;
  j.MontaGraficos();
  EXPECT_EQ(j.pSLGgraphST->XAxis()->ScalePerDivision(), 1);
  EXPECT_EQ(j.pSLGgraphFC->YAxis()->ScalePerDivision(), escalaFC);
  EXPECT_EQ(Comandos(j.pSLGgraphFC).count(), 1);  // the colour only
  EXPECT_EQ(j.pSLGgraphST->Title(), "STY (mm)");
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->OriginValue(), 15000);
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->ScalePerDivision(), 1);
  EXPECT_EQ(Comandos(j.pSLGgraphPA).count(), 3);  // colour and one bar
  EXPECT_EQ(Comandos(j.pSLGgraphDP).count(), 3);
}

// An exam as the console stores an ECG silence in exercise: the heart rate 0 and the ST NaN at the
// points of the silence (1 and 1,25 min), a pressure taken in it (1 min) without FC nor DP. No FC,
// ST or DP point stands in the silence, and the axes are those of the measured values.
TEST_F(FrmGraficosTest, SilencioDoEletroFicaVazio) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CriaExame({{"AMOSTRASFC", SerieFC({95, 100, 105, 0, 0, 120, 125, 130})},
             {"AMOSTRASST", SerieST({0.1f, 0.1f, 0.1f, nan, nan, 0.2f, 0.2f, 0.2f})}});
  InserePressao(1, 10, 0, 120, 80, 11400);
  InserePressao(2, 30, 30, 140, 80, 14000);
  InserePressao(3, 30, 60, 160, 85, QVariant());
  InserePressao(4, 30, 120, 170, 90, 22100);
  Abre();
  TpFrmGraficos j(dm);
  config.UnidadeAmplitude = 0;
  j.MontaGraficos();
  EXPECT_EQ(j.pSLGgraphFC->YAxis()->OriginValue(), 95);
  EXPECT_EQ(j.pSLGgraphFC->YAxis()->ScalePerDivision(), 12);
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->OriginValue(), 11400);
  EXPECT_EQ(j.pSLGgraphDP->YAxis()->ScalePerDivision(), 3745);
  const struct {
    const char* nome;
    TdvlGraph* g;
    double inicio, fim;  // the silence on the graph's X axis
    std::size_t pontos;
  } graficos[] = {{"FC", j.pSLGgraphFC, 1.0, 1.25, 12}, {"ST", j.pSLGgraphST, 1.0, 1.25, 12},
                  {"DP", j.pSLGgraphDP, 1.0, 1.0, 6}};
  for (const auto& g : graficos) {
    const std::vector<QPointF> pontos = PontosDesenhados(g.g);
    EXPECT_EQ(pontos.size(), g.pontos) << g.nome;
    for (const QPointF& p : pontos) {
      EXPECT_FALSE(p.x() >= g.inicio - 1e-6 && p.x() <= g.fim + 1e-6) << g.nome << " " << p.x() << " " << p.y();
      EXPECT_TRUE(std::isfinite(p.y()) && p.y() != 0) << g.nome << " " << p.x() << " " << p.y();
      EXPECT_GE(p.y(), g.g->YAxis()->OriginValue()) << g.nome << " " << p.y();
    }
  }
  // The pressure bar of the silence's row stays: the pressure was measured.
  EXPECT_EQ(Comandos(j.pSLGgraphPA).count(), 1 + 2 * 4);
}

// Every stored pressure lies inside the pressure graph's Y range, low and high alike.
TEST_F(FrmGraficosTest, PressoesDentroDoEixo) {
  struct Pressao {
    int pas, pad;
  };
  const Pressao pressoes[] = {{80, 40}, {120, 80}, {250, 110}, {300, 150}};
  CriaExame({});
  int n = 0;
  for (const Pressao& p : pressoes) ++n, InserePressao(n, 30, 60 * n, p.pas, p.pad, p.pas * 100);
  Abre();
  TpFrmGraficos j(dm);
  j.MontaGraficos();
  TdvlGraph& pa = *j.pSLGgraphPA;
  const TAxis& y = *pa.YAxis();
  for (const Pressao& p : pressoes)
    for (const int v : {p.pas, p.pad}) {
      EXPECT_GE(v, y.OriginValue()) << v;
      EXPECT_LE(v, y.OriginValue() + y.ScalePerDivision() * y.NumberOfDivisions()) << v;
      EXPECT_GE(pa.RealY2Canvas(static_cast<float>(v)), pa.Yend()) << v;
      EXPECT_LE(pa.RealY2Canvas(static_cast<float>(v)), pa.Yorigin()) << v;
    }
}

// Pressures at 1, 2 and 3 minutes, the second with its PAS emptied and the third with its PAD emptied: the
// graph draws the first bar only, none down to 0 mmHg.
TEST_F(FrmGraficosTest, PressaoNaoMedidaSemBarra) {
  CriaExame({});
  Executa(
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD) VALUES "
      "(1, ?, 30, ?, ?, ?)",
      {1, 60, 140, 80});
  Executa(
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD) VALUES "
      "(1, ?, 30, ?, ?, ?)",
      {2, 120, QVariant(), 85});
  Executa(
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD) VALUES "
      "(1, ?, 30, ?, ?, ?)",
      {3, 180, 150, QVariant()});
  Abre();
  TpFrmGraficos j(dm);
  j.MontaGraficos();
  EXPECT_EQ(PontosDesenhados(j.pSLGgraphPA), (std::vector<QPointF>{{1, 140}, {1, 80}}));
}

// No graph of the review windows shows a caption nobody gave it.
TEST_F(FrmGraficosTest, SemTitulosPadrao) {
  CriaExame({});
  Abre();
  TpFrmGraficos graficos(dm);
  graficos.MontaGraficos();
  TpFrmInclinacaoVExVCO2 inclinacao(dm, 20);
  inclinacao.show();
  inclinacao.FormActivate();
  TpFrmConfigGraficos config;
  const std::pair<const char*, TdvlGraph*> todos[] = {
      {"ST", graficos.pSLGgraphST},
      {"FC", graficos.pSLGgraphFC},
      {"PA", graficos.pSLGgraphPA},
      {"DP", graficos.pSLGgraphDP},
      {"VE e VCO2 x tempo", inclinacao.pDvlGraphVEeVCO2xTempo},
      {"VE x VCO2", inclinacao.pDvlGraphVExVCO2},
      {"exemplo", config.pGraficoEx},
  };
  for (auto [nome, g] : todos)
    for (const QString& texto : {g->Title(), g->XAxis()->AxisLabel(), g->YAxis()->AxisLabel(), g->YAxis2()->AxisLabel()})
      EXPECT_FALSE(texto.contains(QStringLiteral("Título do"))) << nome << ": " << texto.toStdString();
}

}  // namespace
