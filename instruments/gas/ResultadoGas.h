#pragma once

class TClientDataSet;

// One analyzer result with the values derived from it.
struct ResultadoGas {
  float VO2 = 0, VCO2 = 0, VE = 0;  // l/min
  float FR = -1;                    // breaths/min, -1 none
  float FEO2 = 0, FECO2 = 0;        // % (PetO2, PetCO2 for the analyzer program's types 5 and 7)
  float VT = -1;                    // l, -1 unknown
  float VEVO2 = 0, VEVCO2 = 0, RQ = 1, VO2HR = 0, VO2Kg = 0, VCO2Kg = 0;  // VO2HR NaN without a heart rate
};

// Steps 2, 3 and 5 of the result processing for analyzer type tipo (0..7): ratios, VT,
// the fractions of the serial types, the per-beat and per-kg values. espacoMorto in litres.
void CalculaDerivadosGas(int tipo, ResultadoGas& r, float fc, float peso, float espacoMorto);

struct LinhaNutricao {
  double RQ = 0, CalL = 0, PorcentagemCHO = 0, PorcentagemFAT = 0, GramasCHO = 0, GramasFAT = 0;
};

// The NUTRICAO row for a quotient by the table's nearest-key search on RQ: the first whose
// RQ is not below it, the last when every RQ is below; the table stays there. False when
// it has no rows.
bool LocalizaNutricao(TClientDataSet& tabela, double rq, LinhaNutricao& linha);

struct CaloriasMinuto {
  float CalTOT = 0, CalFAT = 0, CalCHO = 0;  // kcal/min
};
CaloriasMinuto CalculaCalorias(const LinhaNutricao& linha, float vo2);

// The exam's calorie sums. The interval between results is measured at every result, so
// no stale interval, nor one spanning a stop, enters the sums; the first result after
// Reinicia (entering live mode, restarting measurement) adds nothing.
class TCalorimetria {
 public:
  void Reinicia() { temAnterior_ = false; }
  // A result at instanteMs (a monotonic clock); true when it was the first after Reinicia.
  bool Adiciona(const LinhaNutricao& linha, const CaloriasMinuto& calorias, float vo2, long long instanteMs);
  // Zeroes the sums (a new exam).
  void Zera();

  double GramasFAT = 0, GramasCHO = 0, KcalFAT = 0, KcalCHO = 0;
  double GramasTotal() const { return GramasFAT + GramasCHO; }
  double KcalTotal() const { return KcalFAT + KcalCHO; }

 private:
  bool temAnterior_ = false;
  long long anteriorMs_ = 0;
};

// TEMPO of a gas sample: minutes of the gas clock.
float TempoGas(int minutos, int segundos);
