#pragma once

#include <QString>

#include "ResultadoGas.h"

class TClientDataSet;

// What the console adds to an analyzer result in its AMOSTRASGAS row.
struct ContextoAmostraGas {
  // FC, ST and DP are NaN when not measured: the row holds them empty (NULL).
  int NumeroExame = 0;
  int NumeroAmostra = 0;
  float FC = 0;
  int Borg = 7;
  float SpO2 = -1;
  float PAS = -1, PAD = -1;
  float Potencia = 0, PotenciaRel = 0;
  float STmm = 0, STmV = 0;
  float DP = 0;
  QString Estagio;
  int MinutosCrono = 0, SegundosCrono = 0;
  int MinutosGas = 0, SegundosGas = 0;
};

// Appends the row to tabela and fills it (the caller posts). VMVC is not written, nor a VO2/FC (NaN)
// or a value of x not measured.
void AnexaAmostraGas(TClientDataSet& tabela, const ResultadoGas& r, const CaloriasMinuto& c,
                     const ContextoAmostraGas& x);

// Texts of the gas value panels.
struct TextosPaineisGas {
  QString VE, VEVO2, VEVCO2, FEO2, FECO2, VC, VO2, VCO2, QR, VO2FC, VO2XW, FR;
};
TextosPaineisGas FormataPaineisGas(const ResultadoGas& r, bool mlPorKg, float potencia);

// Borg of the Borg panel (7 when empty); SpO2 of the SpO2 panel (-1 when empty).
int BorgDoPainel(const QString& texto);
float SpO2DoPainel(const QString& texto);

// The exam's smallest VO2, over results stored while the clock ran; 0 before the first.
class TVO2Minimo {
 public:
  void Reinicia() {
    primeiro_ = true;
    valor_ = 0;
  }
  void Adiciona(float vo2);
  float Valor() const { return valor_; }

 private:
  bool primeiro_ = true;
  float valor_ = 0;
};

// Gas captions by analyzer type: the graph labels and the value boxes.
struct LegendasGas {
  QString O2, CO2, CaixaO2, CaixaCO2, Unidade;
};
LegendasGas LegendasGasDoTipo(int tipo);
