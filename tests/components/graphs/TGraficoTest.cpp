#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <cstring>
#include <memory>

#include "TGrafico.h"
#include "dvlGraph.h"

namespace {

QLabel* Legenda(TColor cor) {
  auto* l = new QLabel;
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, ParaQColor(cor));
  l->setPalette(p);
  return l;
}

// One drawn segment of the display list: from (x1, y1) to (x2, y2) in the colour last set.
struct Segmento {
  float x1, y1, x2, y2;
  TColor cor;
  bool eixo2;
};

std::vector<Segmento> Segmentos(const QByteArray& lista) {
  std::vector<Segmento> r;
  float px = 0, py = 0;
  TColor cor = 0;
  bool eixo2 = false;
  auto f = [&](int pos) {
    float v;
    std::memcpy(&v, lista.constData() + pos, 4);
    return v;
  };
  for (int i = 0; i < lista.size();) {
    const auto op = static_cast<quint8>(lista[i]);
    switch (op) {
      case 1:
        px = f(i + 1), py = f(i + 5), i += 9;
        break;
      case 2:
        r.push_back({px, py, f(i + 1), f(i + 5), cor, eixo2});
        px = f(i + 1), py = f(i + 5), i += 9;
        break;
      case 5:
      case 6:
        eixo2 = op == 6, i += 1;
        break;
      case 7:
        std::memcpy(&cor, lista.constData() + i + 1, 4), i += 5;
        break;
      case 8:
        i += 2;
        break;
      case 9:
        i += 5;
        break;
      case 10:
        i += 9;
        break;
      case 11:
        i += 22;
        break;
      default:
        i += 1;
    }
  }
  return r;
}

// A graph over AMOSTRASGAS-like rows.
struct Cenario {
  TdvlGraph graph;
  TCursorMemoria amostras{{"TEMPO", "FC", "VE", "VC", "VO2", "VCO2", "PAS", "PAD", "STMM"}};
  TCursorMemoria exame{{"FCMAXPREV", "MVV", "CV", "CI", "INCLINACAOVEXVCO2", "OFFSETVEXVCO2"}};
  std::vector<std::unique_ptr<QLabel>> legendas;
  std::unique_ptr<TGrafico> g;

  Cenario() {
    graph.XAxis()->SetNumberOfDivisions(5);
    graph.XAxis()->SetNumberOfDecimals(0);
    graph.YAxis()->SetNumberOfDivisions(5);
    graph.YAxis()->SetNumberOfDecimals(0);
    graph.YAxis2()->SetNumberOfDecimals(0);
    exame.AdicionaLinha({0, 0, 0, 0, 0, 0});
    ReferenciasGrafico().Exame = &exame;
    g = std::make_unique<TGrafico>(&graph);
  }
  ~Cenario() { ReferenciasGrafico().Exame = nullptr; }
  TVariavel* Var(TEixo& eixo, const char* campo, TColor cor) {
    TVariavel* v = eixo.Add();
    v->Campo = {&amostras, campo};
    legendas.emplace_back(Legenda(cor));
    v->Legenda = legendas.back().get();
    return v;
  }
  void Linha(double t, double fc, double ve = 0, double vc = 0, double vo2 = 0, double vco2 = 0,
             double pas = -1, double pad = -1, double st = 0) {
    amostras.AdicionaLinha({t, fc, ve, vc, vo2, vco2, pas, pad, st});
  }
};

}  // namespace

TEST(TGrafico, ArredondaRaisesToTheNextStepButKeepsMultiples) {
  struct Caso {
    double x;
    int decimais;
    float esperado;
  };
  const Caso casos[] = {{10.34, 0, 11},       {9.988, 0, 10}, {2.0005, 1, 2.0f},
                        {2.05, 1, 2.1f},      {2.0, 1, 2.0f}, {1.9999999, 1, 2.0f},
                        {0.1 + 0.2, 1, 0.3f}, {7, 0, 7},      {0.123, 2, 0.13f}};
  for (const Caso& c : casos)
    EXPECT_FLOAT_EQ(Arredonda(c.x, c.decimais), c.esperado) << c.x << " " << c.decimais;
}

TEST(TGrafico, ScalesGrowSoThatTheLargestValueSitsAtAboutNinetyPercent) {
  struct Caso {
    double fc;
    double escala;
  };
  for (const Caso c : {Caso{47, 11}, Caso{45.4, 10}, Caso{30, 7}}) {
    Cenario s;
    s.graph.YAxis()->SetScalePerDivision(1);
    s.Var(*s.g->EixoX, "TEMPO", clBlack);
    s.Var(*s.g->EixoY, "FC", clRed);
    s.Linha(1, c.fc);
    s.g->PlotaTodos(false);
    EXPECT_DOUBLE_EQ(s.graph.YAxis()->ScalePerDivision(), c.escala) << c.fc;
    EXPECT_FLOAT_EQ(s.g->EixoY->Escala, static_cast<float>(c.escala));
  }
}

TEST(TGrafico, PredictedHeartRateFitsFromTheFirstPoint) {
  Cenario s;
  s.exame.AlteraValor(1, "FCMAXPREV", 180);
  ReferenciasGrafico().CorFCMaxPrev = clFuchsia;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "FC", clRed);
  s.Linha(0, 80);
  s.g->AdicionaPonto(false);
  EXPECT_DOUBLE_EQ(s.graph.YAxis()->ScalePerDivision(), 40);  // 180 x 1.1 / 5 = 39.6
  const auto segs = Segmentos(s.graph.DisplayList());
  ASSERT_FALSE(segs.empty());
  EXPECT_EQ(segs[0].cor, clFuchsia);
  EXPECT_FLOAT_EQ(segs[0].y1, 180);
  EXPECT_FLOAT_EQ(segs[0].x2, 50);  // to the X axis maximum
  ReferenciasGrafico().CorFCMaxPrev = 255;
}

TEST(TGrafico, MissingValueLeavesAGapButSTIsDrawnWithAnySign) {
  Cenario s;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "VE", clBlue);
  s.Var(*s.g->EixoY, "STMM", clGreen);
  const double ve[] = {10, 20, -1, 30, 40};
  for (int i = 0; i < 5; ++i) s.Linha(i + 1, 0, ve[i], 0, 0, 0, -1, -1, -1);
  s.g->PlotaTodos(false);
  int linhasVe = 0, linhasSt = 0;
  for (const auto& seg : Segmentos(s.graph.DisplayList())) {
    if (seg.cor == clBlue) {
      ++linhasVe;
      EXPECT_NE(seg.x2, 3);
      EXPECT_NE(seg.x1, 3);
    }
    linhasSt += seg.cor == clGreen;
  }
  EXPECT_EQ(linhasVe, 2);
  EXPECT_EQ(linhasSt, 4);
}

// A value not measured (an empty column, as a gas sample stores a heart rate or ST level of an ECG silence)
// is a gap in the line series and in the point series, ST included.
TEST(TGrafico, ValueNotMeasuredLeavesAGapEvenOnST) {
  for (const bool pontos : {false, true}) {
    Cenario s;
    s.Var(*s.g->EixoX, "TEMPO", clBlack);
    s.Var(*s.g->EixoY, "FC", clBlue);
    s.Var(*s.g->EixoY, "STMM", clGreen);
    const double fc[] = {100, 110, 0, 130, 140}, st[] = {-1, -1.5, 0, -0.5, 1};
    for (int i = 0; i < 5; ++i) s.Linha(i + 1, fc[i], 0, 0, 0, 0, -1, -1, st[i]);
    s.amostras.AlteraValor(3, "FC", QVariant());
    s.amostras.AlteraValor(3, "STMM", QVariant());
    pontos ? s.g->PlotaTodosMetabolicos(false) : s.g->PlotaTodos(false);
    int fcs = 0, sts = 0;
    for (const Segmento& seg : Segmentos(s.graph.DisplayList())) {
      if (seg.cor != clBlue && seg.cor != clGreen) continue;
      (seg.cor == clBlue ? fcs : sts) += 1;
      for (const float v : {seg.x1, seg.y1, seg.x2, seg.y2}) EXPECT_TRUE(std::isfinite(v)) << pontos;
      EXPECT_NE(seg.x1, 3) << pontos;
      EXPECT_NE(seg.x2, 3) << pontos;
    }
    // Lines: 1-2 and 4-5. Points (none for the first sample): FC 2 and 5 (a heart rate after a gap waits
    // for a second value, as after a negative one), ST 2, 4 and 5.
    EXPECT_EQ(fcs, 2) << pontos;
    EXPECT_EQ(sts, pontos ? 3 : 2) << pontos;
  }
}

TEST(TGrafico, VO2OverVCO2KeepsTheSameScaleOnBothAxes) {
  Cenario s;
  s.Var(*s.g->EixoX, "VO2", clBlack);
  s.Var(*s.g->EixoY, "VCO2", clRed);
  s.Linha(1, 0, 0, 0, 100, 20);
  s.Linha(2, 0, 0, 0, 900, 40);
  s.g->PlotaTodos(false);
  EXPECT_EQ(s.graph.XAxis()->ScalePerDivision(), 198);
  EXPECT_EQ(s.graph.YAxis()->ScalePerDivision(), 198);
}

TEST(TGrafico, AutomaticScaleSizesFromDataAndNeverGoesNegative) {
  Cenario s;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "FC", clRed);
  s.Linha(1, 50);
  s.Linha(2, 100);
  s.g->PlotaTodos(false);
  EXPECT_EQ(s.graph.YAxis()->ScalePerDivision(), 22);
  s.g->EscalaAutomatica();
  s.amostras.AlteraValor(2, "FC", 60);
  s.g->PlotaTodos(false);
  EXPECT_EQ(s.graph.YAxis()->ScalePerDivision(), 14);  // 60 x 1.1 / 5 = 13.2
  EXPECT_EQ(s.graph.XAxis()->ScalePerDivision(), 1);   // 2 x 1.1 / 5 = 0.44

  // Nothing valid: the axes keep their scales.
  Cenario vazio;
  vazio.Var(*vazio.g->EixoX, "TEMPO", clBlack);
  vazio.Var(*vazio.g->EixoY, "FC", clRed);
  vazio.Linha(0, -1);
  vazio.g->EscalaAutomatica();
  vazio.g->PlotaTodos(false);
  EXPECT_GT(vazio.graph.YAxis()->ScalePerDivision(), 0);
  EXPECT_GT(vazio.graph.XAxis()->ScalePerDivision(), 0);
  EXPECT_GT(vazio.graph.YAxis2()->ScalePerDivision(), 0);
}

TEST(TGrafico, PressureEntryBeyondTheSecondAxisRedrawsOnlyPressureBars) {
  Cenario s;
  s.graph.SetSecondYaxis(true);
  s.graph.YAxis2()->SetScalePerDivision(40);  // maximum 200
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "FC", clRed);
  s.Var(*s.g->EixoY2, "PAS", clNavy);
  s.Var(*s.g->EixoY2, "PAD", clNavy);
  s.Linha(1, 90, 0, 0, 0, 0, 120, 80);
  s.Linha(2, 95);
  s.g->PlotaTodos(false);
  const int recNo = s.amostras.RecNo();
  s.Linha(3, 100, 0, 0, 0, 0, 250, 90);
  s.g->AdicionaPonto(true);
  EXPECT_EQ(s.graph.YAxis2()->ScalePerDivision(), 55);
  const auto segs = Segmentos(s.graph.DisplayList());
  ASSERT_EQ(segs.size(), 2u);
  for (const auto& seg : segs) {
    EXPECT_EQ(seg.cor, clNavy);
    EXPECT_TRUE(seg.eixo2);
    EXPECT_EQ(seg.x1, seg.x2);
  }
  EXPECT_FLOAT_EQ(segs[1].y1, 250);
  EXPECT_FLOAT_EQ(segs[1].y2, 90);
  EXPECT_EQ(s.amostras.RecNo(), recNo + 1);
}

TEST(TGrafico, AddedPointsAndWalksLeaveTheCursorWhereItWas) {
  Cenario s;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "FC", clPurple);
  s.Linha(1, 80);
  s.g->DesenhaReferencias();
  s.g->AdicionaPonto(false);  // first point
  s.Linha(2, 82);
  s.g->AdicionaPonto(false);
  s.Linha(3, 84);
  s.g->AdicionaPonto(false);
  EXPECT_EQ(s.amostras.RecNo(), 3);
  std::vector<Segmento> segs;
  for (const auto& seg : Segmentos(s.graph.DisplayList()))
    if (seg.cor == clPurple) segs.push_back(seg);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_FLOAT_EQ(segs[0].x1, 1);
  EXPECT_FLOAT_EQ(segs[1].x2, 3);

  s.amostras.SetRecNo(2);
  s.g->PlotaTodos(false);
  EXPECT_EQ(s.amostras.RecNo(), 2);
  s.g->PlotaTodosMetabolicos(false);
  s.g->PlotaAteRegistro(2);
  s.g->RegistroDoMaximo();
  s.g->PosicionaMarcadorPorValor(3);
  s.g->PosicionaMarcadoresIniciaisMetabolicos();
  EXPECT_EQ(s.amostras.RecNo(), 2);
}

TEST(TGrafico, NewSeriesOnALiveGraphStartsAtTheFirstRecord) {
  Cenario s;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "FC", clPurple);
  s.graph.YAxis()->SetScalePerDivision(100);
  s.graph.XAxis()->SetScalePerDivision(100);
  s.Linha(1, 80);
  s.Linha(2, 90);
  s.g->PrimeiroPonto = false;
  s.g->AjustaEscala(false);
  s.g->PrimeiroPonto = true;
  s.g->AdicionaPonto(false);
  std::vector<Segmento> segs;
  for (const auto& seg : Segmentos(s.graph.DisplayList()))
    if (seg.cor == clPurple) segs.push_back(seg);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_FLOAT_EQ(segs[0].x1, 1);
  EXPECT_FLOAT_EQ(segs[0].x2, 2);
  EXPECT_EQ(s.amostras.RecNo(), 2);
}

TEST(TGrafico, DotStyleDrawsZeroLengthWideStrokes) {
  Cenario s;
  s.Var(*s.g->EixoX, "TEMPO", clBlack);
  s.Var(*s.g->EixoY, "VO2", clBlue);
  s.Linha(1, 0, 0, 0, 10);
  s.Linha(3, 0, 0, 0, 17);
  s.g->PlotaTodosMetabolicos(false);
  const auto segs = Segmentos(s.graph.DisplayList());
  ASSERT_EQ(segs.size(), 1u);  // the first record only starts the series
  EXPECT_EQ(segs[0].x1, segs[0].x2);
  EXPECT_EQ(segs[0].y1, segs[0].y2);
  EXPECT_EQ(s.graph.PenWidth(), 1);
  s.graph.Repinta();
  const int x = s.graph.RealX2Canvas(3), y = s.graph.RealY2Canvas(17);
  for (QPoint p : {QPoint(x, y), QPoint(x + 1, y), QPoint(x, y - 1)})
    EXPECT_EQ(s.graph.Canvas()->Pixel(p.x(), p.y()), clBlue);
  EXPECT_NE(s.graph.Canvas()->Pixel(x + 4, y), clBlue);
}
