/*
 * Derives ratios and per-kilogram values from a gas result and sums energy use over an exam. The
 * RQ from CalculaDerivadosGas can select a row through LocalizaNutricao, CalculaCalorias scales
 * that row by VO2, and TCalorimetria integrates both over time. LocalizaNutricao moves the table's
 * cursor and may change its index.
 */
#include "ResultadoGas.h"

#include <limits>

#include "TClientDataSet.h"
#include "TField.h"

void CalculaDerivadosGas(int tipo, ResultadoGas& r, float fc, float peso, float espacoMorto) {
  r.RQ = r.VO2 > 0 ? r.VCO2 / r.VO2 : 1.0f;
  r.VO2HR = fc > 0 ? r.VO2 * 1000.0f / fc : std::numeric_limits<float>::quiet_NaN();
  if (tipo <= 4) {
    r.VEVO2 = r.VO2 > 0 ? r.VE / r.VO2 : 0.0f;
    r.VEVCO2 = r.VCO2 > 0 ? r.VE / r.VCO2 : 0.0f;
    // VE 12 l/min at 16 breaths/min gives 0.75 l; an unknown frequency stays distinct from zero.
    r.VT = r.FR < 0 ? -1.0f : (r.FR > 0 ? r.VE / r.FR : 0.0f);
    if (tipo <= 3) {
      if (r.VE > 0) {
        // With VO2 1.0 and VE 25, FEO2 is (0.206 - 0.04) * 100 = 16.6 %.
        r.FEO2 = (0.206f - r.VO2 / r.VE) * 100.0f;
        r.FECO2 = (r.VCO2 / r.VE + 0.0003f) * 100.0f;
      } else {
        r.FEO2 = r.FECO2 = 0;
      }
    }
  } else {
    // Dead-space ventilation is taken off first: VE 12, FR 16 and 0.15 l leave 9.6 l/min. VT and
    // the two fractions keep the caller's values in this branch.
    const float alveolar = r.VE - r.FR * espacoMorto;
    r.VEVO2 = r.VO2 > 0 ? alveolar / r.VO2 : 0.0f;
    r.VEVCO2 = r.VCO2 > 0 ? alveolar / r.VCO2 : 0.0f;
  }
  if (peso > 0) {
    r.VO2Kg = r.VO2 * 1000.0f / peso;
    r.VCO2Kg = r.VCO2 * 1000.0f / peso;
  } else {
    r.VO2Kg = r.VCO2Kg = 0;
  }
}

bool LocalizaNutricao(TClientDataSet& tabela, double rq, LinhaNutricao& linha) {
  if (tabela.IsEmpty()) return false;
  if (tabela.IndexFieldNames().compare("RQ", Qt::CaseInsensitive) != 0) tabela.SetIndexFieldNames("RQ");
  // The quotient comes from single-precision values: 0.9 must find the row 0.90.
  constexpr double folga = 1e-6;
  // The margin also matters upwards: 0.8f widens to 0.80000001, which without it would pass the
  // row 0.80 and take the next.
  tabela.FindNearest({rq - folga});
  linha.RQ = tabela.FieldByName("RQ").AsFloat();
  linha.CalL = tabela.FieldByName("CAL_L").AsFloat();
  linha.PorcentagemCHO = tabela.FieldByName("PORCENTAGEMCHO").AsFloat();
  linha.PorcentagemFAT = tabela.FieldByName("PORCENTAGEMFAT").AsFloat();
  linha.GramasCHO = tabela.FieldByName("GRAMASCHO").AsFloat();
  linha.GramasFAT = tabela.FieldByName("GRAMASFAT").AsFloat();
  return true;
}

CaloriasMinuto CalculaCalorias(const LinhaNutricao& linha, float vo2) {
  CaloriasMinuto c;
  c.CalTOT = static_cast<float>(linha.CalL * vo2);
  c.CalFAT = static_cast<float>(linha.PorcentagemFAT * c.CalTOT / 100.0);
  c.CalCHO = static_cast<float>(linha.PorcentagemCHO * c.CalTOT / 100.0);
  return c;
}

bool TCalorimetria::Adiciona(const LinhaNutricao& linha, const CaloriasMinuto& calorias, float vo2,
                             long long instanteMs) {
  const bool primeiro = !temAnterior_;
  // Minutes since the previous result: 15000 ms gives 0.25. The first result only records its
  // instant, as its interval is zero.
  const double dt = primeiro ? 0.0 : static_cast<double>(instanteMs - anteriorMs_) / 60000.0;
  temAnterior_ = true;
  anteriorMs_ = instanteMs;
  GramasFAT += linha.GramasFAT * vo2 * dt;
  GramasCHO += linha.GramasCHO * vo2 * dt;
  KcalFAT += calorias.CalFAT * dt;
  KcalCHO += calorias.CalCHO * dt;
  return primeiro;
}

void TCalorimetria::Zera() {
  GramasFAT = GramasCHO = KcalFAT = KcalCHO = 0;
  // Forgetting the previous instant keeps the time between two exams out of the new sums.
  temAnterior_ = false;
}

float TempoGas(int minutos, int segundos) {
  return static_cast<float>(minutos) + static_cast<float>(segundos) / 60.0f;
}
