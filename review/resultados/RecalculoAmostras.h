#pragma once

#include <QString>

#include "Medicao.h"

class TClientDataSet;

// Values of a detail row kept consistent when one of its fields is left, in
// single precision; a quotient whose divisor is not positive gives its default.
// A value computed from one not measured (NULL) is not measured either: its column
// is cleared, never 0. peso is the exam's weight (kg), empty when not known. With the
// analyzer types 5 and 7 FEO2 and FECO2 hold end-tidal pressures, which these rules
// leave alone (pressoesExpiradas true).
namespace RecalculoAmostras {

// ECG records: the rhythm value of a ...RITMO column (NIVELPTJRITMO, NIVELSTRITMO,
// INCLSTRITMO, AMPLRRITMO) also goes into element CANALRITMO of its per-channel
// blob (13 floats), NaN when not measured; other columns are left alone.
void SaiValorRitmo(TClientDataSet& registros, const QString& colunaRitmo);

// Pressure rows: DP = PAS x FC, empty without both.
void SaiPressaoOuFC(TClientDataSet& pressao);

// Gas samples.
void SaiFC(TClientDataSet& gas);
void SaiVE(TClientDataSet& gas, bool pressoesExpiradas);
void SaiVO2(TClientDataSet& gas, Medicao::Valor peso, bool pressoesExpiradas);
void SaiVCO2(TClientDataSet& gas, Medicao::Valor peso, bool pressoesExpiradas);
void SaiVO2Rel(TClientDataSet& gas, Medicao::Valor peso, bool pressoesExpiradas);
void SaiVCO2Rel(TClientDataSet& gas, Medicao::Valor peso, bool pressoesExpiradas);
void SaiPotencia(TClientDataSet& gas, Medicao::Valor peso);
void SaiPotenciaRel(TClientDataSet& gas, Medicao::Valor peso);
void SaiCalorias(TClientDataSet& gas);

// Analyzer types whose FEO2 and FECO2 columns hold PetO2 and PetCO2 (mmHg).
constexpr bool AnalisadorComPressoesExpiradas(int tipoAnalisador) {
  return tipoAnalisador == 5 || tipoAnalisador == 7;
}

}  // namespace RecalculoAmostras
