#include "RecalculoAmostras.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>

#include "TClientDataSet.h"

namespace {

float LeReal(const TClientDataSet& ds, const char* campo) {
  return static_cast<float>(ds.FieldByName(campo).AsFloat());
}
void GravaReal(TClientDataSet& ds, const char* campo, float valor) { ds.FieldByName(campo).SetAsFloat(valor); }
float QuocienteOu(float dividendo, float divisor, float padrao) { return divisor > 0 ? dividendo / divisor : padrao; }

constexpr float FracaoO2Inspirada = 0.206f;
constexpr float FracaoCO2Inspirada = 0.0003f;

// Without a heart rate measured there is no VO2/FC.
void GravaVO2HR(TClientDataSet& gas) {
  if (gas.FieldByName("FC").IsNull())
    gas.FieldByName("VO2HR").Clear();
  else
    GravaReal(gas, "VO2HR", QuocienteOu(LeReal(gas, "VO2") * 1000.0f, LeReal(gas, "FC"), 0.0f));
}
void GravaFEO2(TClientDataSet& gas, bool pressoesExpiradas) {
  if (pressoesExpiradas) return;
  const float ve = LeReal(gas, "VE");
  GravaReal(gas, "FEO2", ve > 0 ? (FracaoO2Inspirada - LeReal(gas, "VO2") / ve) * 100.0f : 0.0f);
}
void GravaFECO2(TClientDataSet& gas, bool pressoesExpiradas) {
  if (pressoesExpiradas) return;
  const float ve = LeReal(gas, "VE");
  GravaReal(gas, "FECO2", ve > 0 ? (LeReal(gas, "VCO2") / ve + FracaoCO2Inspirada) * 100.0f : 0.0f);
}
// What follows a new VO2.
void RecalculaDoVO2(TClientDataSet& gas, bool pressoesExpiradas) {
  GravaVO2HR(gas);
  const float vo2 = LeReal(gas, "VO2");
  if (vo2 > 0) {
    GravaReal(gas, "VEVO2", LeReal(gas, "VE") / vo2);
    GravaReal(gas, "QR", LeReal(gas, "VCO2") / vo2);
  } else {
    GravaReal(gas, "VEVO2", 0.0f);
    GravaReal(gas, "QR", 1.0f);
  }
  GravaFEO2(gas, pressoesExpiradas);
}
// What follows a new VCO2.
void RecalculaDoVCO2(TClientDataSet& gas, bool pressoesExpiradas) {
  const float vco2 = LeReal(gas, "VCO2");
  GravaReal(gas, "QR", QuocienteOu(vco2, LeReal(gas, "VO2"), 1.0f));
  GravaReal(gas, "VEVCO2", QuocienteOu(LeReal(gas, "VE"), vco2, 0.0f));
  GravaFECO2(gas, pressoesExpiradas);
}
bool EmEdicao(const TClientDataSet& ds) { return ds.State() == TDataSetState::dsEdit; }

}  // namespace

namespace RecalculoAmostras {

void SaiValorRitmo(TClientDataSet& registros, const QString& colunaRitmo) {
  if (!EmEdicao(registros) || !colunaRitmo.endsWith("RITMO")) return;
  const QString colunaBlob = colunaRitmo.chopped(5);
  if (colunaBlob != "NIVELPTJ" && colunaBlob != "NIVELST" && colunaBlob != "INCLST" && colunaBlob != "AMPLR") return;
  constexpr int Canais = 13;
  const int canal = registros.FieldByName("CANALRITMO").AsInteger();
  if (canal < 0 || canal >= Canais) return;
  TField& blob = registros.FieldByName(colunaBlob);
  QByteArray valores = blob.AsBytes();
  if (valores.size() < Canais * 4) valores.append(QByteArray(Canais * 4 - valores.size(), '\0'));
  const float valor = static_cast<float>(registros.FieldByName(colunaRitmo).AsFloat());
  quint32 bits;
  std::memcpy(&bits, &valor, sizeof bits);
  qToLittleEndian(bits, valores.data() + 4 * canal);
  blob.SetAsBytes(valores);
}

void SaiPressaoOuFC(TClientDataSet& pressao) {
  if (!EmEdicao(pressao)) return;
  pressao.FieldByName("DP").SetAsInteger(pressao.FieldByName("PAS").AsInteger() *
                                         pressao.FieldByName("FC").AsInteger());
}

void SaiFC(TClientDataSet& gas) {
  if (EmEdicao(gas)) GravaVO2HR(gas);
}

void SaiVE(TClientDataSet& gas, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  const float ve = LeReal(gas, "VE");
  GravaReal(gas, "VEVO2", QuocienteOu(ve, LeReal(gas, "VO2"), 0.0f));
  GravaReal(gas, "VEVCO2", QuocienteOu(ve, LeReal(gas, "VCO2"), 0.0f));
  GravaFEO2(gas, pressoesExpiradas);
  GravaFECO2(gas, pressoesExpiradas);
}

void SaiVO2(TClientDataSet& gas, float peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  RecalculaDoVO2(gas, pressoesExpiradas);
  GravaReal(gas, "VO2REL", QuocienteOu(LeReal(gas, "VO2") * 1000.0f, peso, 0.0f));
}

void SaiVCO2(TClientDataSet& gas, float peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  RecalculaDoVCO2(gas, pressoesExpiradas);
  GravaReal(gas, "VCO2REL", QuocienteOu(LeReal(gas, "VCO2") * 1000.0f, peso, 0.0f));
}

void SaiVO2Rel(TClientDataSet& gas, float peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  GravaReal(gas, "VO2", LeReal(gas, "VO2REL") * peso * 0.001f);
  RecalculaDoVO2(gas, pressoesExpiradas);
}

void SaiVCO2Rel(TClientDataSet& gas, float peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  GravaReal(gas, "VCO2", LeReal(gas, "VCO2REL") * peso * 0.001f);
  RecalculaDoVCO2(gas, pressoesExpiradas);
}

void SaiPotencia(TClientDataSet& gas, float peso) {
  if (EmEdicao(gas)) GravaReal(gas, "POTENCIAREL", QuocienteOu(LeReal(gas, "POTENCIA"), peso, 0.0f));
}

void SaiPotenciaRel(TClientDataSet& gas, float peso) {
  if (EmEdicao(gas)) GravaReal(gas, "POTENCIA", LeReal(gas, "POTENCIAREL") * peso);
}

void SaiCalorias(TClientDataSet& gas) {
  if (EmEdicao(gas)) GravaReal(gas, "CALTOT", LeReal(gas, "CALCHO") + LeReal(gas, "CALFAT"));
}

}  // namespace RecalculoAmostras
