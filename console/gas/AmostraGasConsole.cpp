/*
 * Turns an analyzer result into a row of the gas sample table and into the texts of the value
 * panels. Missing values arrive in two forms, NaN and negative numbers, and each output treats
 * them in its own way. The panel readers go the other way, from typed text to a number with a
 * fallback, and TVO2Minimo keeps a running minimum between samples.
 */
#include "AmostraGasConsole.h"

#include <cmath>

#include "Numbers.h"
#include "TClientDataSet.h"
#include "TField.h"

void AnexaAmostraGas(TClientDataSet& tabela, const ResultadoGas& r, const CaloriasMinuto& c,
                     const ContextoAmostraGas& x) {
  tabela.Append();
  // A NaN leaves the field of the newly appended row untouched; a -1 is written as it is.
  const auto poe = [&tabela](const char* campo, double valor) {
    if (!std::isnan(valor)) tabela.FieldByName(campo).SetAsFloat(valor);
  };
  tabela.FieldByName("NUMEROEXAME").SetAsInteger(x.NumeroExame);
  tabela.FieldByName("NUMEROAMOSTRA").SetAsInteger(x.NumeroAmostra);
  poe("VO2", r.VO2);
  poe("VCO2", r.VCO2);
  poe("VO2REL", r.VO2Kg);
  poe("VCO2REL", r.VCO2Kg);
  poe("VE", r.VE);
  poe("VEVO2", r.VEVO2);
  poe("VEVCO2", r.VEVCO2);
  poe("FEO2", r.FEO2);
  poe("FECO2", r.FECO2);
  poe("VC", r.VT);
  poe("QR", r.RQ);
  poe("VO2HR", r.VO2HR);
  poe("FC", x.FC);
  poe("FR", r.FR);
  poe("BORG", x.Borg);
  poe("SPO2", x.SpO2);
  poe("PAS", x.PAS);
  poe("PAD", x.PAD);
  poe("POTENCIA", x.Potencia);
  poe("POTENCIAREL", x.PotenciaRel);
  poe("CALFAT", c.CalFAT);
  poe("CALCHO", c.CalCHO);
  poe("CALTOT", c.CalTOT);
  poe("STMM", x.STmm);
  poe("STMV", x.STmV);
  // Converting NaN to int is undefined in C++, so the test must come before the cast.
  if (!std::isnan(x.DP)) tabela.FieldByName("DP").SetAsInteger(static_cast<int>(x.DP));
  // At most 18 characters of the stage name are kept.
  tabela.FieldByName("ESTAGIO").SetAsString(x.Estagio.left(18));
  tabela.FieldByName("TEMPOMINUTOS").SetAsDateTime(EncodeTime(0, x.MinutosCrono, x.SegundosCrono, 0));
  poe("TEMPO", TempoGas(x.MinutosGas, x.SegundosGas));
}

TextosPaineisGas FormataPaineisGas(const ResultadoGas& r, bool mlPorKg, float potencia) {
  const auto f = [](double valor, int decimais) { return FloatToStrF(valor, TFloatFormat::ffFixed, 5, decimais); };
  TextosPaineisGas t;
  t.VE = f(r.VE, 1);
  t.VEVO2 = f(r.VEVO2, 1);
  t.VEVCO2 = f(r.VEVCO2, 1);
  t.FEO2 = f(r.FEO2, 2);
  t.FECO2 = f(r.FECO2, 2);
  t.VC = r.VT < 0 ? QString() : f(r.VT, 2);
  t.VO2 = f(mlPorKg ? r.VO2Kg : r.VO2, 2);
  t.VCO2 = f(mlPorKg ? r.VCO2Kg : r.VCO2, 2);
  t.QR = f(r.RQ, 2);
  t.VO2FC = std::isnan(r.VO2HR) ? QString() : f(r.VO2HR, 1);
  // A VO2 of 1.5 at a potencia of 100 shows 15.00; the test also keeps a zero from being divided
  // by.
  t.VO2XW = potencia > 0 ? f(r.VO2 * 1000.0 / potencia, 2) : QStringLiteral("0.0");
  t.FR = r.FR < 0 ? QString() : f(r.FR, 1);
  return t;
}

// Text that is not a whole number also gives 7.
int BorgDoPainel(const QString& texto) {
  bool ok = false;
  const int borg = texto.trimmed().toInt(&ok);
  return ok ? borg : 7;
}

float SpO2DoPainel(const QString& texto) {
  bool ok = false;
  const float spo2 = texto.trimmed().toFloat(&ok);
  return ok ? spo2 : -1.0f;
}

void TVO2Minimo::Adiciona(float vo2) {
  // The first value is taken whatever it is, because valor_ starts at 0 and no positive reading
  // would fall below that: 0.9, 0.4, 0.6 leave 0.4.
  if (primeiro_) {
    primeiro_ = false;
    valor_ = vo2;
  } else if (vo2 < valor_) {
    valor_ = vo2;
  }
}

LegendasGas LegendasGasDoTipo(int tipo) {
  if (tipo == 5 || tipo == 7) return {"PetO2", "PetCO2", "PetO2(mmHg)", "PetCO2(mmHg)", "mmHg"};
  return {"FeO2", "FeCO2", "FeO2(%)", "FeCO2(%)", "%"};
}
