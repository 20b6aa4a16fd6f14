/*
 * Recomputes the columns that depend on a field just left, reading the inputs from the current row
 * and writing the results back to it. Each public function does nothing unless the row is in edit
 * state, and none posts, so the caller decides when the row is saved. The functions for an
 * absolute and a relative gas value share the same follow-up steps, which read the absolute value
 * from the row. That value must therefore be written before they run.
 */
#include "RecalculoAmostras.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <limits>

#include "TClientDataSet.h"

namespace {

using Medicao::Valor;

Valor Le(const TClientDataSet& ds, const char* campo) { return Medicao::Le(ds.FieldByName(campo)); }
void Grava(TClientDataSet& ds, const char* campo, Valor valor) {
  Medicao::Grava(ds.FieldByName(campo), valor);
}

constexpr float FracaoO2Inspirada = 0.206f;
constexpr float FracaoCO2Inspirada = 0.0003f;

// A gas's expired fraction (%) from its volume and VE, 0 without a VE.
Valor FracaoExpirada(Valor volume, Valor ve, float sinal, float inspirada) {
  if (!volume || !ve) return std::nullopt;
  // sinal is -1 for oxygen, which is taken up, and +1 for carbon dioxide, which is given off. VO2
  // 2 with VE 50 gives (0.206 - 0.04) * 100 = 16.6 %.
  return *ve > 0 ? (inspirada + sinal * *volume / *ve) * 100.0f : 0.0f;
}

void GravaVO2HR(TClientDataSet& gas) {
  // The factor 1000 turns litres into millilitres: VO2 2 at FC 100 gives 20.
  Grava(gas, "VO2HR", Medicao::Quociente(Medicao::Produto(Le(gas, "VO2"), 1000.0f), Le(gas, "FC"), 0.0f));
}
void GravaFEO2(TClientDataSet& gas, bool pressoesExpiradas) {
  if (!pressoesExpiradas)
    Grava(gas, "FEO2", FracaoExpirada(Le(gas, "VO2"), Le(gas, "VE"), -1.0f, FracaoO2Inspirada));
}
void GravaFECO2(TClientDataSet& gas, bool pressoesExpiradas) {
  if (!pressoesExpiradas)
    Grava(gas, "FECO2", FracaoExpirada(Le(gas, "VCO2"), Le(gas, "VE"), 1.0f, FracaoCO2Inspirada));
}
// What follows a new VO2.
void RecalculaDoVO2(TClientDataSet& gas, bool pressoesExpiradas) {
  GravaVO2HR(gas);
  const Valor vo2 = Le(gas, "VO2");
  Grava(gas, "VEVO2", Medicao::Quociente(Le(gas, "VE"), vo2, 0.0f));
  // The ratio falls back to 1 when VO2 is not positive, unlike the other quotients, which fall
  // back to 0.
  Grava(gas, "QR", Medicao::Quociente(Le(gas, "VCO2"), vo2, 1.0f));
  GravaFEO2(gas, pressoesExpiradas);
}
// What follows a new VCO2.
void RecalculaDoVCO2(TClientDataSet& gas, bool pressoesExpiradas) {
  const Valor vco2 = Le(gas, "VCO2");
  Grava(gas, "QR", Medicao::Quociente(vco2, Le(gas, "VO2"), 1.0f));
  Grava(gas, "VEVCO2", Medicao::Quociente(Le(gas, "VE"), vco2, 0.0f));
  GravaFECO2(gas, pressoesExpiradas);
}
// A row being inserted (dsInsert) does not count, so nothing is recomputed for it.
bool EmEdicao(const TClientDataSet& ds) { return ds.State() == TDataSetState::dsEdit; }

}  // namespace

namespace RecalculoAmostras {

void SaiValorRitmo(TClientDataSet& registros, const QString& colunaRitmo) {
  if (!EmEdicao(registros) || !colunaRitmo.endsWith("RITMO")) return;
  // Dropping the five letters of "RITMO" gives the blob's column: NIVELSTRITMO becomes NIVELST.
  // The list that follows keeps other columns with that ending out.
  const QString colunaBlob = colunaRitmo.chopped(5);
  if (colunaBlob != "NIVELPTJ" && colunaBlob != "NIVELST" && colunaBlob != "INCLST" && colunaBlob != "AMPLR")
    return;
  constexpr int Canais = 13;
  const int canal = registros.FieldByName("CANALRITMO").AsInteger();
  if (canal < 0 || canal >= Canais) return;
  TField& blob = registros.FieldByName(colunaBlob);
  QByteArray valores = blob.AsBytes();
  // A short or empty blob is filled with zero bytes up to 52, so the write below stays inside it;
  // the channels added this way read as 0. A longer blob keeps its length.
  if (valores.size() < Canais * 4) valores.append(QByteArray(Canais * 4 - valores.size(), '\0'));
  // A value not measured is NaN in the blob.
  const float valor =
      Medicao::Le(registros.FieldByName(colunaRitmo)).value_or(std::numeric_limits<float>::quiet_NaN());
  quint32 bits;
  std::memcpy(&bits, &valor, sizeof bits);
  // Stores the float's bits in little-endian order whatever the host's: channel 2 takes bytes 8 to
  // 11.
  qToLittleEndian(bits, valores.data() + 4 * canal);
  blob.SetAsBytes(valores);
}

void SaiPressaoOuFC(TClientDataSet& pressao) {
  if (!EmEdicao(pressao)) return;
  const TField& pas = pressao.FieldByName("PAS");
  const TField& fc = pressao.FieldByName("FC");
  TField& dp = pressao.FieldByName("DP");
  // An integer product, 120 * 100 = 12000, made only when both factors are there.
  if (pas.IsNull() || fc.IsNull())
    dp.Clear();
  else
    dp.SetAsInteger(pas.AsInteger() * fc.AsInteger());
}

void SaiFC(TClientDataSet& gas) {
  if (EmEdicao(gas)) GravaVO2HR(gas);
}

// QR does not depend on VE and is left as it is; both ventilation ratios and both expired
// fractions do.
void SaiVE(TClientDataSet& gas, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  const Valor ve = Le(gas, "VE");
  Grava(gas, "VEVO2", Medicao::Quociente(ve, Le(gas, "VO2"), 0.0f));
  Grava(gas, "VEVCO2", Medicao::Quociente(ve, Le(gas, "VCO2"), 0.0f));
  GravaFEO2(gas, pressoesExpiradas);
  GravaFECO2(gas, pressoesExpiradas);
}

void SaiVO2(TClientDataSet& gas, Valor peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  RecalculaDoVO2(gas, pressoesExpiradas);
  // Per kilogram in millilitres: VO2 2.1 with a weight of 70 gives 30. An empty weight clears the
  // column, and a weight of 0 gives 0.
  Grava(gas, "VO2REL", Medicao::Quociente(Medicao::Produto(Le(gas, "VO2"), 1000.0f), peso, 0.0f));
}

void SaiVCO2(TClientDataSet& gas, Valor peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  RecalculaDoVCO2(gas, pressoesExpiradas);
  Grava(gas, "VCO2REL", Medicao::Quociente(Medicao::Produto(Le(gas, "VCO2"), 1000.0f), peso, 0.0f));
}

void SaiVO2Rel(TClientDataSet& gas, Valor peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  // The inverse of SaiVO2's step: 30 * 70 * 0.001 = 2.1. The relative value itself is not
  // rewritten, so what was typed stays without rounding. With an empty weight VO2 is cleared, and
  // so is what follows from it.
  Grava(gas, "VO2", Medicao::Produto(Medicao::Produto(Le(gas, "VO2REL"), peso), 0.001f));
  RecalculaDoVO2(gas, pressoesExpiradas);
}

void SaiVCO2Rel(TClientDataSet& gas, Valor peso, bool pressoesExpiradas) {
  if (!EmEdicao(gas)) return;
  Grava(gas, "VCO2", Medicao::Produto(Medicao::Produto(Le(gas, "VCO2REL"), peso), 0.001f));
  RecalculaDoVCO2(gas, pressoesExpiradas);
}

void SaiPotencia(TClientDataSet& gas, Valor peso) {
  if (EmEdicao(gas)) Grava(gas, "POTENCIAREL", Medicao::Quociente(Le(gas, "POTENCIA"), peso, 0.0f));
}

// The inverse of SaiPotencia: 2 per kilogram at a weight of 70 gives 140.
void SaiPotenciaRel(TClientDataSet& gas, Valor peso) {
  if (EmEdicao(gas)) Grava(gas, "POTENCIA", Medicao::Produto(Le(gas, "POTENCIAREL"), peso));
}

void SaiCalorias(TClientDataSet& gas) {
  if (EmEdicao(gas)) Grava(gas, "CALTOT", Medicao::Soma(Le(gas, "CALCHO"), Le(gas, "CALFAT")));
}

}  // namespace RecalculoAmostras
