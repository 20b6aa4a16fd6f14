#include <gtest/gtest.h>

#include "DVLTrend.h"

TEST(DVLTrend, KeepsTheLastDivisionsValuesOldestAtTheLeft) {
  TDVLTrend t;
  t.SetDivisions(10);
  for (int v = 1; v <= 12; ++v) t.Add(v);
  EXPECT_EQ(t.Count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.Get(i), i + 3);
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Get(0), 0);
  EXPECT_EQ(t.Get(100), 0);
  EXPECT_EQ(t.Get(-1), 0);
}

TEST(DVLTrend, LoweringDivisionsAfterValuesKeepsTheSeriesInBounds) {
  TDVLTrend t;
  t.SetDivisions(100);
  for (int v = 0; v < 100; ++v) t.Add(v);
  t.SetDivisions(10);
  for (int v = 0; v < 50; ++v) t.AddBase(v);
  t.Add(100);
  EXPECT_EQ(t.Count(), 10);
  EXPECT_EQ(t.Get(9), 100);
  EXPECT_EQ(t.Get(8), 99);
  EXPECT_EQ(t.CountBase(), 10);
  EXPECT_EQ(t.GetBase(9), 49);
}

TEST(DVLTrend, ValuesAreClampedOrWidenTheRange) {
  TDVLTrend t;
  t.SetMinVal(10);
  t.Add(5);
  t.Add(150);
  EXPECT_EQ(t.Get(0), 10);
  EXPECT_EQ(t.Get(1), 100);
  t.SetAutoScale(true);
  t.Add(180);
  EXPECT_EQ(t.Get(2), 180);
  EXPECT_EQ(t.MaxVal(), 180);
}

TEST(DVLTrend, SetterRules) {
  TDVLTrend t;
  t.SetMinVal(100);
  EXPECT_EQ(t.MinVal(), 99);
  t.SetMaxVal(50);
  EXPECT_EQ(t.MaxVal(), 100);
  t.SetDivisions(1);
  EXPECT_EQ(t.Divisions(), 2);
  t.SetDivisions(500);
  EXPECT_EQ(t.Divisions(), 100);
  t.resize(200, 100);
  t.SetGridYstep(0);
  t.SetGridXstep(-3);
  EXPECT_EQ(t.GridYstep(), 10);
  EXPECT_EQ(t.GridXstep(), 10);
  t.SetGridXstep(500);
  EXPECT_EQ(t.GridXstep(), 200);
  EXPECT_EQ(TDVLTrend::Brightness(clWhite, 60), clWhite);
  EXPECT_EQ(TDVLTrend::Brightness(clBlack, -60), clBlack);
  EXPECT_EQ(TDVLTrend::Brightness(RGB(100, 200, 10), 60), RGB(160, 255, 70));
}

TEST(DVLTrend, ScatterSquaresAndGridOnTheAmbientAirCheck) {
  TDVLTrend t;  // as pTrendO2
  t.resize(206, 106);
  t.SetDivisions(10);
  t.SetStyle(tsScatter);
  t.SetGridStyle(gsYGrid);
  t.SetGridXstep(50);
  t.SetGridYstep(50);
  t.SetScatterSize(4);
  t.SetColorBase(clWhite);
  t.SetColor(clBlue);
  t.Add(0);
  t.Add(100);
  t.Repinta();
  const TCanvas& c = *t.Canvas();
  // D = 20; square of side 8 centred at x = 3 + i*20 + 8, 3 pixels from the edges.
  EXPECT_EQ(c.Pixel(11, 106 - 3 - 4), clBlue);
  EXPECT_EQ(c.Pixel(31, 3 + 4), clBlue);
  EXPECT_EQ(c.Pixel(11, 106 - 2), clWhite);
  EXPECT_EQ(c.Pixel(100, 53), clSilver);  // the grid line of 50
  EXPECT_EQ(c.Pixel(100, 60), clWhite);
}

TEST(DVLTrend, EveryStyleDraws) {
  for (TTrendStyle estilo : {tsBar, tsLine, tsScatter, ts3D, tsFilled}) {
    TDVLTrend t;
    t.resize(120, 80);
    t.SetGridStyle(gsNone);
    t.SetStyle(estilo);
    t.SetOptions(toValues | toTwin);
    for (int v : {20, 60, 40}) t.Add(v), t.AddBase(v / 2);
    t.Repinta();
    int pintados = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) pintados += t.Canvas()->Pixel(x, y) != clWhite;
    EXPECT_GT(pintados, 20) << estilo;
  }
}
