/*
 * Checks what is computed from a gas result once the analyzer has delivered it: the derived
 * ratios, the calories per minute and the energy summed over time. CalculaDerivadosGas fills the
 * ratios, its RQ picks a row of the NUTRICAO table, CalculaCalorias scales that row by VO2, and
 * TCalorimetria integrates the outcome. Only the table lookups need a database, which the Nutricao
 * fixture creates once for its tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CriacaoBaseDeDados.h"
#include "ResultadoGas.h"
#include "TClientDataSet.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

// VO2 1.2, VCO2 1.08, VE 36, FR 24, heart rate 120, 75 kg, dead space 0.15 l.
TEST(ResultadoGas, ValoresDerivadosPorTipo) {
  for (int tipo = 0; tipo <= 7; ++tipo) {
    ResultadoGas r;
    r.VO2 = 1.2f;
    r.VCO2 = 1.08f;
    r.VE = 36.0f;
    r.FR = 24.0f;
    r.FEO2 = 16.0f;
    r.FECO2 = 4.0f;
    r.VT = 1.4f;
    CalculaDerivadosGas(tipo, r, 120, 75, 0.15f);
    EXPECT_NEAR(r.RQ, 0.9, 1e-5) << tipo;
    // VO2 is in litres and the ratios in millilitres: 1200 / 120 = 10 per beat, and 1200 / 75 = 16
    // per kg below.
    EXPECT_NEAR(r.VO2HR, 10.0, 1e-4) << tipo;
    EXPECT_NEAR(r.VO2Kg, 16.0, 1e-4) << tipo;
    EXPECT_NEAR(r.VCO2Kg, 14.4, 1e-4) << tipo;
    // Types 0 to 4 divide the whole VE, 36 / 1.2 = 30, and derive VT as 36 / 24 = 1.5. The others
    // take the dead space off first, (36 - 24 * 0.15) / 1.2 = 27, and keep the VT they were given.
    if (tipo <= 4) {
      EXPECT_NEAR(r.VEVO2, 30.0, 1e-4) << tipo;
      EXPECT_NEAR(r.VEVCO2, 33.33, 0.01) << tipo;
      EXPECT_NEAR(r.VT, 1.5, 1e-5) << tipo;
    } else {
      EXPECT_NEAR(r.VEVO2, 27.0, 1e-4) << tipo;
      EXPECT_NEAR(r.VEVCO2, 30.0, 1e-4) << tipo;
      EXPECT_FLOAT_EQ(r.VT, 1.4f) << tipo;
    }
    // Types 0 to 3 overwrite the expired fractions with computed ones; from type 4 on the values
    // set above must survive.
    if (tipo <= 3) {
      EXPECT_NEAR(r.FEO2, 17.27, 0.005) << tipo;
      EXPECT_NEAR(r.FECO2, 3.03, 0.005) << tipo;
    } else {
      EXPECT_FLOAT_EQ(r.FEO2, 16.0f) << tipo;
      EXPECT_FLOAT_EQ(r.FECO2, 4.0f) << tipo;
    }
  }
}

TEST(ResultadoGas, SemDivisoresNemFrequencia) {
  ResultadoGas r;
  // A rate of -1 passes through to VT as -1, while the rate of 0 further down gives a VT of 0
  // instead of a division by zero.
  r.FR = -1;
  CalculaDerivadosGas(0, r, 0, 0, 0.15f);
  EXPECT_EQ(r.RQ, 1.0f);
  EXPECT_TRUE(std::isnan(r.VO2HR));  // no heart rate: not measured
  EXPECT_EQ(r.VEVO2, 0.0f);
  EXPECT_EQ(r.VEVCO2, 0.0f);
  EXPECT_EQ(r.VT, -1.0f);
  EXPECT_EQ(r.FEO2, 0.0f);
  EXPECT_EQ(r.FECO2, 0.0f);
  EXPECT_EQ(r.VO2Kg, 0.0f);
  r.FR = 0;
  CalculaDerivadosGas(2, r, 0, 0, 0);
  EXPECT_EQ(r.VT, 0.0f);
}

class Nutricao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    caminho = new QString(TestEnv::NovaPasta() + "/TOLVEXVORAN.FDB");
    CriaBaseVoran(*caminho, "SYSDBA", {});
  }
  static void TearDownTestSuite() { delete caminho; }

  void SetUp() override {
    conexao.Params = {"Database=" + *caminho, "User_Name=SYSDBA"};
    conexao.Open();
    tabela.Connection = &conexao;
    tabela.CommandText = "NUTRICAO";
    tabela.Open();
  }

  static QString* caminho;
  // Declared before the table that points to it, so the connection is destroyed after the table.
  TSQLConnection conexao;
  TClientDataSet tabela{"pTableNutricao"};
};
QString* Nutricao::caminho = nullptr;

TEST_F(Nutricao, CaloriasDaTabelaDeFabrica) {
  ResultadoGas r;
  r.VO2 = 1.2f;
  r.VCO2 = 1.08f;
  CalculaDerivadosGas(4, r, 120, 75, 0);
  LinhaNutricao linha;
  ASSERT_TRUE(LocalizaNutricao(tabela, r.RQ, linha));
  EXPECT_DOUBLE_EQ(linha.RQ, 0.90);
  const CaloriasMinuto c = CalculaCalorias(linha, r.VO2);
  // The row's calories per litre times VO2; the fat and carbohydrate parts add up to this total
  // within rounding.
  EXPECT_NEAR(c.CalTOT, 5.909, 0.0005);
  EXPECT_NEAR(c.CalFAT, 1.920, 0.0005);
  EXPECT_NEAR(c.CalCHO, 3.988, 0.0005);
}

TEST_F(Nutricao, PrimeiraLinhaNaoAbaixo) {
  struct Caso {
    double rq, linha;
  };
  // An RQ between two rows takes the upper one, 0.905 giving 0.91; beyond either end the nearest
  // end row is used, and the table cursor stays on the row found.
  for (const Caso c :
       {Caso{0.905, 0.91}, Caso{1.10, 1.00}, Caso{0.5, 0.70}, Caso{0.7, 0.70}, Caso{1.0, 1.0}}) {
    LinhaNutricao linha;
    ASSERT_TRUE(LocalizaNutricao(tabela, c.rq, linha));
    EXPECT_NEAR(linha.RQ, c.linha, 1e-9) << c.rq;
    EXPECT_NEAR(tabela.FieldByName("RQ").AsFloat(), c.linha, 1e-9) << c.rq;
  }
}

// The interval is measured at every result; the first after a restart adds nothing.
TEST(Calorimetria, IntervaloMedidoEmCadaResultado) {
  LinhaNutricao linha;
  linha.CalL = 5.0;
  linha.PorcentagemFAT = 40;
  linha.PorcentagemCHO = 60;
  linha.GramasFAT = 0.2;
  linha.GramasCHO = 0.8;
  const CaloriasMinuto c = CalculaCalorias(linha, 1.0f);
  TCalorimetria cal;
  // True means that this result only opened an interval. The next one closes it: 31000 - 1000 ms =
  // 0.5 min at 5 kcal/min adds 2.5 kcal.
  EXPECT_TRUE(cal.Adiciona(linha, c, 1.0f, 1000));
  EXPECT_EQ(cal.KcalTotal(), 0.0);
  EXPECT_FALSE(cal.Adiciona(linha, c, 1.0f, 31000));
  EXPECT_NEAR(cal.KcalFAT, 2.0 * 0.5, 1e-6);
  EXPECT_NEAR(cal.KcalCHO, 3.0 * 0.5, 1e-6);
  EXPECT_NEAR(cal.GramasFAT, 0.1, 1e-6);
  EXPECT_NEAR(cal.GramasCHO, 0.4, 1e-6);
  EXPECT_NEAR(cal.GramasTotal(), 0.5, 1e-6);
  // Measuring stopped and restarted ten minutes later: that gap enters nothing.
  cal.Reinicia();
  EXPECT_TRUE(cal.Adiciona(linha, c, 1.0f, 631000));
  EXPECT_NEAR(cal.KcalTotal(), 2.5, 1e-6);
  EXPECT_FALSE(cal.Adiciona(linha, c, 1.0f, 661000));
  EXPECT_NEAR(cal.KcalTotal(), 5.0, 1e-6);
  cal.Zera();
  EXPECT_EQ(cal.KcalTotal(), 0.0);
  EXPECT_TRUE(cal.Adiciona(linha, c, 1.0f, 700000));
}

TEST(ResultadoGas, TempoDoRelogioDeGas) {
  EXPECT_FLOAT_EQ(TempoGas(3, 30), 3.5f);
  EXPECT_FLOAT_EQ(TempoGas(0, 0), 0.0f);
}
