/*
 * Reads gas samples by record number for the VE x VCO2 line and stores the line and its markers in
 * the exam row. Reads of samples go through a temporary cloned cursor, so the position seen by the
 * user of amostras_ stays put. The two writing methods share one pattern: enter edit state if
 * needed, assign, post, and turn an exception into a call of erroBD_ and a false result. Both
 * datasets are held by reference and must outlive the object.
 */
#include "InclinacaoVExVCO2.h"

#include <algorithm>

#include "TClientDataSet.h"

TInclinacaoVExVCO2::TInclinacaoVExVCO2(TClientDataSet& ergometrias, TClientDataSet& amostras, ErroBD erroBD)
    : ergometrias_(ergometrias), amostras_(amostras), erroBD_(std::move(erroBD)) {}

RegressaoVExVCO2 TInclinacaoVExVCO2::Calcula(int inicio, int fim) const {
  std::vector<std::pair<float, float>> pontos;
  if (amostras_.Active()) {
    TClientDataSet cursor;
    cursor.CloneCursor(amostras_);
    // Limits the range to records that exist: 0 to 500 over 300 samples becomes 1 to 300. A start
    // past the end leaves no points, and the regression then returns zeros.
    const int ultimo = std::min(fim, cursor.RecordCount());
    for (int r = std::max(inicio, 1); r <= ultimo; ++r) {
      cursor.SetRecNo(r);
      // A sample without either value is no point of the line.
      const Medicao::Valor vco2 = Medicao::Le(cursor.FieldByName("VCO2")),
                           ve = Medicao::Le(cursor.FieldByName("VE"));
      if (vco2 && ve) pontos.push_back({*vco2, *ve});
    }
  }
  return CalculaRegressaoVExVCO2(pontos);
}

TInclinacaoVExVCO2::Amostra TInclinacaoVExVCO2::AmostraNoRegistro(int registro) const {
  Amostra amostra;
  // Outside the samples the default Amostra is returned, whose values are 0 and not empty;
  // GravaMarcador relies on this to store zeros for a marker without a record.
  if (!amostras_.Active() || registro < 1 || registro > amostras_.RecordCount()) return amostra;
  TClientDataSet cursor;
  cursor.CloneCursor(amostras_);
  cursor.SetRecNo(registro);
  amostra.tempo = cursor.FieldByName("TEMPOMINUTOS").AsDateTime();
  amostra.ve = Medicao::Le(cursor.FieldByName("VE"));
  amostra.vco2 = Medicao::Le(cursor.FieldByName("VCO2"));
  return amostra;
}

bool TInclinacaoVExVCO2::GravaInclinacao(const RegressaoVExVCO2& reta) {
  try {
    // Edit is called only when no edit or insert is open; one already open is continued, and its
    // pending changes are posted together with these.
    if (ergometrias_.State() != TDataSetState::dsEdit && ergometrias_.State() != TDataSetState::dsInsert)
      ergometrias_.Edit();
    ergometrias_.FieldByName("INCLINACAOVEXVCO2").SetAsFloat(reta.a);
    ergometrias_.FieldByName("CORRELACAOVEXVCO2").SetAsFloat(reta.r);
    ergometrias_.FieldByName("OFFSETVEXVCO2").SetAsFloat(reta.b);
    ergometrias_.Post();
    return true;
  } catch (const std::exception& erro) {
    if (erroBD_) erroBD_(erro, ergometrias_, 232);
    return false;
  }
}

bool TInclinacaoVExVCO2::GravaMarcador(int k, int registro) {
  const QString n = QString::number(k);
  try {
    if (ergometrias_.State() != TDataSetState::dsEdit && ergometrias_.State() != TDataSetState::dsInsert)
      ergometrias_.Edit();
    ergometrias_.FieldByName("POSICAOMARCADOR" + n).SetAsInteger(registro);
    // Read inside the try, so a failure while reading the sample also reaches erroBD_.
    const Amostra amostra = AmostraNoRegistro(registro);
    ergometrias_.FieldByName("TEMPOMARCADOR" + n).SetAsDateTime(registro < 1 ? 0.0 : amostra.tempo);
    Medicao::Grava(ergometrias_.FieldByName("VEMARCADOR" + n), amostra.ve);
    Medicao::Grava(ergometrias_.FieldByName("VCO2MARCADOR" + n), amostra.vco2);
    ergometrias_.Post();
    return true;
  } catch (const std::exception& erro) {
    if (erroBD_) erroBD_(erro, ergometrias_, 211);
    return false;
  }
}

std::array<int, 3> TInclinacaoVExVCO2::MarcadoresArmazenados(int modoConsole) const {
  const int amostras = amostras_.Active() ? amostras_.RecordCount() : 0;
  const int inicio = ergometrias_.FieldByName("POSICAOMARCADOR4").AsInteger();
  const int fim = ergometrias_.FieldByName("POSICAOMARCADOR5").AsInteger();
  const int limite = ergometrias_.FieldByName("POSICAOMARCADOR6").AsInteger();
  // The three positions stand or fall together: one out of range rejects them all.
  if (!CarregaMarcadoresArmazenados(modoConsole, amostras, inicio, fim, limite)) return {-1, -1, -1};
  return {inicio, fim, limite};
}
