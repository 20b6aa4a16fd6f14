/*
 * Checks how gas readings become panel texts and captions, how Borg and SpO2 texts are read back,
 * and how the lowest VO2 is kept. The fixture switches the shared number format to a decimal comma
 * and restores it afterwards, so tests that compare formatted numbers need TEST_F.
 */
#include <gtest/gtest.h>

#include "AmostraGasConsole.h"
#include "Numbers.h"

namespace {
class RegrasGas : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = Formato();
    FormatoLocal pt = anterior_;
    pt.SeparadorDecimal = ',';
    DefineFormato(pt);
  }
  void TearDown() override { DefineFormato(anterior_); }
  FormatoLocal anterior_;
};

ResultadoGas Resultado(float fr, float vt) {
  ResultadoGas r;
  r.VO2 = 1.2f;
  r.VCO2 = 1.08f;
  r.VE = 36;
  r.FR = fr;
  // 1.2 l is 1200 ml, so VO2FC is 1200 / 120 = 10,0, VO2 per kg is 1200 / 75 = 16,00 and QR is
  // 1.08 / 1.2 = 0,90. VT is set after this call so the case's own value is what gets formatted.
  CalculaDerivadosGas(4, r, 120, 75, 0);
  r.VT = vt;
  return r;
}
}  // namespace

// Panel texts: fixed notation with the panel's decimals; no FR or VT leaves them empty;
// VO2/W needs a power; the VO2 panels follow the ml/kg/min switch.
TEST_F(RegrasGas, TextosDosPaineis) {
  // A -1 means no reading and gives an empty text, while 0 still prints as 0,00. At 150 W, VO2XW
  // is 1200 / 150 = 8,00.
  const struct {
    float fr, vt, potencia;
    bool mlPorKg;
    QString vc, frTexto, vo2, vo2xw;
  } casos[] = {
      {24, 1.5f, 0, false, "1,50", "24,0", "1,20", "0.0"},
      {-1, -1, 150, true, "", "", "16,00", "8,00"},
      {0, 0, 0, false, "0,00", "0,0", "1,20", "0.0"},
  };
  for (const auto& c : casos) {
    const TextosPaineisGas t = FormataPaineisGas(Resultado(c.fr, c.vt), c.mlPorKg, c.potencia);
    EXPECT_EQ(t.VC, c.vc);
    EXPECT_EQ(t.FR, c.frTexto);
    EXPECT_EQ(t.VO2, c.vo2);
    EXPECT_EQ(t.VO2XW, c.vo2xw);
    EXPECT_EQ(t.VE, "36,0");
    EXPECT_EQ(t.QR, "0,90");
    EXPECT_EQ(t.VO2FC, "10,0");
  }
}

TEST(RegrasGasPaineis, BorgESpO2DosPaineis) {
  EXPECT_EQ(BorgDoPainel(""), 7);
  EXPECT_EQ(BorgDoPainel("13"), 13);
  EXPECT_EQ(SpO2DoPainel(""), -1.0f);
  EXPECT_EQ(SpO2DoPainel("100"), 100.0f);
  EXPECT_EQ(SpO2DoPainel("97"), 97.0f);
}

TEST(RegrasGasPaineis, VO2MinimoComecaNoPrimeiro) {
  TVO2Minimo m;
  m.Adiciona(1.4f);
  EXPECT_EQ(m.Valor(), 1.4f);
  m.Adiciona(2.0f);
  m.Adiciona(0.9f);
  EXPECT_EQ(m.Valor(), 0.9f);
  m.Reinicia();
  // 1.1 is above the earlier minimum of 0.9, so it shows that Reinicia dropped the old value.
  m.Adiciona(1.1f);
  EXPECT_EQ(m.Valor(), 1.1f);
}

TEST(RegrasGasPaineis, LegendasPorTipo) {
  for (int tipo = 0; tipo <= 7; ++tipo) {
    const bool pet = tipo == 5 || tipo == 7;
    const LegendasGas l = LegendasGasDoTipo(tipo);
    EXPECT_EQ(l.CaixaO2, pet ? "PetO2(mmHg)" : "FeO2(%)") << tipo;
    EXPECT_EQ(l.CaixaCO2, pet ? "PetCO2(mmHg)" : "FeCO2(%)") << tipo;
    EXPECT_EQ(l.O2, pet ? "PetO2" : "FeO2") << tipo;
    EXPECT_EQ(l.Unidade, pet ? "mmHg" : "%") << tipo;
  }
}
