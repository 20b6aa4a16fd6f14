/*
 * Checks the line fitted to VE against VCO2 and the markers 4 to 6, both kept in the exam record.
 * The fixture builds samples whose slope, offset and times are known in advance, so the expected
 * values follow by arithmetic. Tests calculate or set a marker, write it, call GravaERele and then
 * compare the exam's fields.
 */
#include <QTime>
#include <cmath>

#include "BaseResultados.h"
#include "InclinacaoVExVCO2.h"

namespace {

class InclinacaoVExVCO2Test : public BaseResultados {
 protected:
  // n samples; VCO2 = 0.5 + 0.1 * record and VE on a line (or VCO2 constant).
  void CriaAmostras(int n, bool vco2Constante = false) {
    CriaExame({{"PESO", 70.0}, {"POSICAOMARCADOR4", 5}, {"POSICAOMARCADOR5", 9}, {"POSICAOMARCADOR6", 12}});
    for (int r = 1; r <= n; ++r) {
      const double vco2 = vco2Constante ? 1.0 : 0.5 + 0.1 * r;
      // The line has slope 30 and offset 2, and samples are 30 seconds apart, so record 7 falls at
      // 3 min 30 s. In the constant case VE still rises, but VCO2 has no spread to divide by. Keep
      // n below 120, as QTime takes no minute above 59.
      Executa("INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, VCO2, VE, TEMPOMINUTOS) VALUES (1, ?, ?, ?, ?)",
              {r, vco2, vco2Constante ? 20.0 + r : 30.0 * vco2 + 2.0, QTime(0, r / 2, (r % 2) * 30)});
    }
    Abre();
  }
  TInclinacaoVExVCO2 Inclinacao() {
    return TInclinacaoVExVCO2(dm.pTableErgometrias, dm.pTableAmostrasGas,
                              [this](const std::exception&, TClientDataSet&, int linha) { linhas.push_back(linha); });
  }
  TField& Ergo(const char* campo) { return dm.pTableErgometrias.FieldByName(campo); }
  // Filled by the error callback, so an empty list means that no sample was reported.
  std::vector<int> linhas;
};

TEST_F(InclinacaoVExVCO2Test, RetaGravadaERelida) {
  CriaAmostras(30);
  auto inc = Inclinacao();
  // Record 3 lies outside the range 10 to 20, so a cursor left behind by Calcula would show.
  dm.pTableAmostrasGas.SetRecNo(3);
  const RegressaoVExVCO2 reta = inc.Calcula(10, 20);
  EXPECT_EQ(dm.pTableAmostrasGas.RecNo(), 3);  // the samples' cursor stays
  ASSERT_TRUE(inc.GravaInclinacao(reta));
  GravaERele();
  EXPECT_NEAR(Ergo("INCLINACAOVEXVCO2").AsFloat(), 30.0, 1e-2);
  EXPECT_NEAR(Ergo("OFFSETVEXVCO2").AsFloat(), 2.0, 2e-2);
  EXPECT_NEAR(Ergo("CORRELACAOVEXVCO2").AsFloat(), 1.0, 1e-5);
  // The tolerance above would let a rounded 1.000005 pass; a correlation must not exceed 1.
  EXPECT_LE(Ergo("CORRELACAOVEXVCO2").AsFloat(), 1.0);
}

TEST_F(InclinacaoVExVCO2Test, VCO2ConstanteGravaZero) {
  CriaAmostras(30, true);
  auto inc = Inclinacao();
  ASSERT_TRUE(inc.GravaInclinacao(inc.Calcula(10, 20)));
  GravaERele();
  for (const char* campo : {"INCLINACAOVEXVCO2", "OFFSETVEXVCO2", "CORRELACAOVEXVCO2"}) {
    EXPECT_EQ(Ergo(campo).AsFloat(), 0.0) << campo;
    EXPECT_FALSE(std::isnan(Ergo(campo).AsFloat()));
  }
}

TEST_F(InclinacaoVExVCO2Test, MarcadoresArmazenados) {
  CriaAmostras(30);
  auto inc = Inclinacao();
  // The three markers come back together or not at all: one bad position, such as 0 or 31 with 30
  // samples, turns all of them into -1.
  EXPECT_EQ(inc.MarcadoresArmazenados(20), (std::array<int, 3>{5, 9, 12}));
  EXPECT_EQ(inc.MarcadoresArmazenados(30), (std::array<int, 3>{-1, -1, -1}));
  dm.pTableErgometrias.Edit();
  Ergo("POSICAOMARCADOR4").SetAsInteger(0);
  EXPECT_EQ(inc.MarcadoresArmazenados(20), (std::array<int, 3>{-1, -1, -1}));
  Ergo("POSICAOMARCADOR4").SetAsInteger(5);
  Ergo("POSICAOMARCADOR6").SetAsInteger(31);
  EXPECT_EQ(inc.MarcadoresArmazenados(20), (std::array<int, 3>{-1, -1, -1}));
  dm.pTableErgometrias.Cancel();
}

TEST_F(InclinacaoVExVCO2Test, GravaMarcadores) {
  CriaAmostras(30);
  auto inc = Inclinacao();
  ASSERT_TRUE(inc.GravaMarcador(4, 7));
  ASSERT_TRUE(inc.GravaMarcador(6, -1));
  GravaERele();
  EXPECT_EQ(Ergo("POSICAOMARCADOR4").AsInteger(), 7);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", Ergo("TEMPOMARCADOR4").AsDateTime()), "00:03:30");
  // Record 7 has VCO2 0.5 + 0.7 = 1.2 and VE 30 * 1.2 + 2 = 38. Position -1 means no marker and
  // zeroes its time and values.
  EXPECT_NEAR(Ergo("VCO2MARCADOR4").AsFloat(), 1.2, 1e-6);
  EXPECT_NEAR(Ergo("VEMARCADOR4").AsFloat(), 38.0, 1e-5);
  EXPECT_EQ(Ergo("POSICAOMARCADOR6").AsInteger(), -1);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", Ergo("TEMPOMARCADOR6").AsDateTime()), "00:00:00");
  EXPECT_EQ(Ergo("VEMARCADOR6").AsFloat(), 0.0);
  EXPECT_EQ(Ergo("VCO2MARCADOR6").AsFloat(), 0.0);
  EXPECT_TRUE(linhas.empty());
}

TEST_F(InclinacaoVExVCO2Test, SemAmostras) {
  CriaExame({});
  auto inc = Inclinacao();
  for (int k : {4, 5, 6}) ASSERT_TRUE(inc.GravaMarcador(k, -1));
  EXPECT_EQ(Ergo("POSICAOMARCADOR5").AsInteger(), -1);
  EXPECT_EQ(Ergo("VEMARCADOR5").AsFloat(), 0.0);
  // With no samples in the range, the slope is 0 instead of the result of a division by zero.
  const RegressaoVExVCO2 reta = inc.Calcula(1, 5);
  EXPECT_EQ(reta.a, 0.0f);
}

}  // namespace
