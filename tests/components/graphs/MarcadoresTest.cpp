#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "TGrafico.h"
#include "dvlGraph.h"

namespace {

// A graph with X over the rows of one column and Y over another.
struct CenarioMarcadores {
  TdvlGraph graph;
  TCursorMemoria dados{{"TEMPO", "VE", "VCO2"}};
  TCursorMemoria exame{{"INCLINACAOVEXVCO2", "OFFSETVEXVCO2"}};
  std::unique_ptr<TGrafico> g;

  explicit CenarioMarcadores(const char* x = "TEMPO", const char* y = "VE") {
    graph.XAxis()->SetNumberOfDivisions(5);
    graph.XAxis()->SetScalePerDivision(20);
    graph.YAxis()->SetNumberOfDivisions(5);
    graph.YAxis()->SetScalePerDivision(20);
    ReferenciasGrafico().Exame = &exame;
    g = std::make_unique<TGrafico>(&graph);
    g->EixoX->Add()->Campo = {&dados, x};
    g->EixoY->Add()->Campo = {&dados, y};
  }
  ~CenarioMarcadores() { ReferenciasGrafico().Exame = nullptr; }
  void Linhas(int n) {
    for (int i = 1; i <= n; ++i) dados.AdicionaLinha({i * 1.0, 10.0 + i, 5.0 * i});
  }
};

}  // namespace

TEST(Marcadores, InitialPositionsForTheTrendGraphs) {
  struct Caso {
    int linhas;
    std::array<int, 9> registros;
  };
  const Caso casos[] = {
      {10, {2, 5, 10, 2, 9, 2, 10, -1, 10}},
      {3, {2, 2, 3, 2, 2, 2, 3, -1, 3}},
      {1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Caso& c : casos) {
    CenarioMarcadores s;
    s.Linhas(c.linhas);
    s.g->PosicionaMarcadoresIniciais();
    EXPECT_EQ(s.g->RegistroMarcador, c.registros) << c.linhas;
    for (int i = 0; i < 9; ++i)
      EXPECT_FLOAT_EQ(s.g->ValorMarcador[i], c.registros[i] > 0 ? c.registros[i] : 0) << c.linhas << " " << i;
  }
}

TEST(Marcadores, InitialPositionsForTheSlopeWindowFollowTheFirstPeak) {
  CenarioMarcadores s;
  const double ve[] = {50, 20, 40, 60, 60, 30};
  for (int i = 0; i < 6; ++i) s.dados.AdicionaLinha({i + 1.0, ve[i], 0});
  s.g->CalculaLimitesMetabolicos();
  EXPECT_EQ(s.g->RegistroMarcador[3], 2);
  EXPECT_EQ(s.g->RegistroMarcador[5], 2);
  for (int slot : {4, 6, 8}) EXPECT_EQ(s.g->RegistroMarcador[slot], 4);
  EXPECT_EQ(s.g->RegistroMarcador[0], -1);

  CenarioMarcadores pico;
  const double ve2[] = {90, 20, 40};
  for (int i = 0; i < 3; ++i) pico.dados.AdicionaLinha({i + 1.0, ve2[i], 0});
  pico.g->PosicionaMarcadoresIniciaisMetabolicos();
  EXPECT_EQ(pico.g->RegistroMarcador[4], 3);

  CenarioMarcadores dois;
  dois.Linhas(2);
  dois.g->PosicionaMarcadoresIniciaisMetabolicos();
  for (int r : dois.g->RegistroMarcador) EXPECT_EQ(r, 1);
}

TEST(Marcadores, PlacingOnARecordOutsideTheDatasetChangesNothing) {
  CenarioMarcadores s;
  s.Linhas(4);
  s.g->MarcadorAtual = 1;
  s.g->PosicionaMarcadorNoRegistro(3);
  EXPECT_EQ(s.g->PegaRegistroMarcador(), 3);
  EXPECT_FLOAT_EQ(s.g->PegaValorMarcador(), 3);
  for (int r : {0, 5, -1}) {
    s.g->PosicionaMarcadorNoRegistro(r);
    EXPECT_EQ(s.g->PegaRegistroMarcador(), 3);
  }
}

TEST(Marcadores, PlacingByValue) {
  struct Caso {
    const char* eixoX;
    int inicio;
    float x;
    int registro;
  };
  const Caso casos[] = {
      {"TEMPO", 1, 3.5f, 4},   // forward to the first sample not below x
      {"TEMPO", 6, 2.5f, 2},   // back while above x
      {"TEMPO", 1, 99, 8},     // beyond the last sample
      {"TEMPO", 5, 5.02f, 5},  // within 0.05 below: stays
      {"VCO2", 3, 12, 3},      // forward from the first record
      {"VCO2", 1, 99, 8},      // beyond the largest: its record
      {"VCO2", 8, 0, 1},       // below the smallest: its record
  };
  for (const Caso& c : casos) {
    CenarioMarcadores s(c.eixoX);
    s.Linhas(8);
    s.dados.SetRecNo(c.inicio);
    s.g->MarcadorAtual = 2;
    s.g->PosicionaMarcadorPorValor(c.x);
    EXPECT_EQ(s.g->PegaRegistroMarcador(), c.registro) << c.eixoX << " " << c.x;
    EXPECT_EQ(s.dados.RecNo(), c.inicio);
  }
}

TEST(Marcadores, NearestMarcadorAndItsDistance) {
  CenarioMarcadores s;
  s.Linhas(10);
  s.g->PosicionaMarcadoresIniciais();  // values 2, 5, 10
  const int xo = s.graph.Xorigin(), y = s.graph.Yorigin() - 10;
  auto px = [&](float v) { return s.graph.RealX2Canvas(v); };
  EXPECT_EQ(s.g->MarcadorMaisProximo(px(3.5f), y), 0);  // midway: the lower slot
  EXPECT_EQ(s.g->MarcadorMaisProximo(px(9), y), 2);
  EXPECT_EQ(s.g->MarcadorAtual, 2);
  EXPECT_EQ(s.g->MarcadorMaisProximo(xo - 20, y), 0);  // outside: nearest to 0
  s.g->MarcadorAtual = 1;
  EXPECT_EQ(s.g->DistanciaMarcadorMaisProximo(px(6), y), px(6) - px(5));
  EXPECT_EQ(s.g->MarcadorAtual, 1);
  EXPECT_EQ(s.g->MarcadorMaisProximoMetabolico(px(9.8f), y), 8);
  EXPECT_EQ(s.g->DistanciaMarcadorMaisProximoMetabolico(px(2), y), 0);
}

TEST(Marcadores, RecordOfTheMaximum) {
  CenarioMarcadores s("VCO2");
  EXPECT_EQ(s.g->RegistroDoMaximo(), -1);
  const double vco2[] = {10, 30, 25, 30, 28};
  for (double v : vco2) s.dados.AdicionaLinha({0, 0, v});
  EXPECT_EQ(s.g->RegistroDoMaximo(), 2);
  CenarioMarcadores primeiro("VCO2");
  for (double v : {40.0, 30.0}) primeiro.dados.AdicionaLinha({0, 0, v});
  EXPECT_EQ(primeiro.g->RegistroDoMaximo(), -1);
}

TEST(Marcadores, ExclusiveOrLinesComeAndGoWithoutTouchingTheList) {
  CenarioMarcadores s;
  s.Linhas(10);
  s.g->PlotaTodos(false);
  s.g->PosicionaMarcadoresIniciais();
  s.graph.Repinta();
  const QImage antes = s.graph.Imagem().copy();
  const int tamanho = s.graph.DisplayList().size();
  s.g->MostraMarcadores(true);
  EXPECT_EQ(s.g->MarcadorAtual, 2);
  EXPECT_TRUE(s.g->MarcadoresMostrados);
  EXPECT_NE(s.graph.Imagem(), antes);
  const int x = s.graph.RealX2Canvas(5), y = s.graph.Yorigin() - 33;
  EXPECT_EQ(s.graph.Canvas()->Pixel(x, y), clLime);
  s.g->MarcadorAtual = 1;
  s.g->DesenhaMarcador(true);  // refused while drawn
  EXPECT_EQ(s.graph.Canvas()->Pixel(x, y), clLime);
  s.g->AlteraCorMarcador(clBlue);
  EXPECT_EQ(s.graph.Canvas()->Pixel(x, y), clBlue);
  s.g->MostraMarcadores(false);
  EXPECT_EQ(s.graph.Imagem(), antes);
  EXPECT_EQ(s.graph.DisplayList().size(), tamanho + 8 * 5);  // colour records only
  s.g->MostraMarcadores(true);
  s.graph.Repinta();
  EXPECT_NE(s.graph.Canvas()->Pixel(x, y), clBlue);
  s.g->MarcadorAtual = 1;
  s.g->RedesenhaMarcador();
  EXPECT_EQ(s.graph.Canvas()->Pixel(x, y), clBlue);
}

TEST(Marcadores, MarcadorWithoutExclusiveOrEntersTheList) {
  CenarioMarcadores s;
  s.Linhas(3);
  s.g->PosicionaMarcadoresIniciais();
  s.g->MarcadorAtual = 2;
  s.g->DesenhaMarcador(false);
  QStringList linhas;
  s.graph.getComandos(linhas);
  EXPECT_EQ(linhas.mid(linhas.size() - 2),
            (QStringList{"pCanvas->MoveTo(3, 0);", "pCanvas->LineTo(3, 100);"}));
}

TEST(Marcadores, RegressionLineRunsBetweenTheEndsOfTheWindow) {
  CenarioMarcadores s("VCO2", "VE");
  s.exame.AdicionaLinha({30.0, 2.0});
  for (int i = 1; i <= 6; ++i) s.dados.AdicionaLinha({i * 1.0, 30.0 * (0.5 * i) + 2, 0.5 * i});
  s.g->PosicionaMarcadoresIniciais();  // slot 5 on record 2, slot 6 on the last
  s.graph.Repinta();
  const QImage antes = s.graph.Imagem().copy();
  s.g->MostraRetaVExVCO2(true);
  s.g->DesenhaRetaVExVCO2();  // refused while drawn
  const float x5 = s.g->ValorMarcador[5], x6 = s.g->ValorMarcador[6];
  EXPECT_FLOAT_EQ(x5, 1);
  EXPECT_FLOAT_EQ(x6, 3);
  const int px = s.graph.RealX2Canvas(2), py = s.graph.RealY2Canvas(30 * 2 + 2);
  int vermelhos = 0;
  for (int dy = -1; dy <= 1; ++dy) vermelhos += s.graph.Canvas()->Pixel(px, py + dy) == clRed;
  EXPECT_GE(vermelhos, 1);
  s.graph.Repinta();  // a repaint removes the line; the owner draws it again
  s.g->RedesenhaReta();
  vermelhos = 0;
  for (int dy = -1; dy <= 1; ++dy) vermelhos += s.graph.Canvas()->Pixel(px, py + dy) == clRed;
  EXPECT_GE(vermelhos, 1);
  s.g->ApagaRetaVExVCO2();
  EXPECT_EQ(s.graph.Imagem(), antes);
}

TEST(Marcadores, ReiniciaEscalasClearsEverySlot) {
  CenarioMarcadores s;
  s.Linhas(5);
  s.graph.YAxis()->SetScalePerDivision(99);
  s.g->PosicionaMarcadoresIniciais();
  s.g->MarcadorAtual = 4;
  s.g->ReiniciaEscalas();
  EXPECT_EQ(s.graph.YAxis()->ScalePerDivision(), 20);
  EXPECT_EQ(s.g->MarcadorAtual, 0);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(s.g->RegistroMarcador[i], -1);
    EXPECT_EQ(s.g->ValorMarcador[i], 0);
  }
}
