#pragma once

#include <array>
#include <exception>
#include <functional>

#include "Medicao.h"
#include "RegressaoVExVCO2.h"

class TClientDataSet;

// What the slope window reads and writes: the VE x VCO2 line over the gas samples
// between two markers, and the exam's gas markers 4 to 6 in ERGOMETRIAS. Records
// are 1-based positions in AMOSTRASGAS's current order; the samples' own cursor
// does not move. A failed edit or post goes to erroBD with its line.
class TInclinacaoVExVCO2 {
 public:
  using ErroBD = std::function<void(const std::exception& erro, TClientDataSet& dataSet, int linha)>;
  TInclinacaoVExVCO2(TClientDataSet& ergometrias, TClientDataSet& amostras, ErroBD erroBD);

  // The line over records inicio to fim inclusive (clamped to the samples), of the samples
  // holding both values.
  RegressaoVExVCO2 Calcula(int inicio, int fim) const;
  // Stores slope, correlation and intercept (edit, assign, post).
  bool GravaInclinacao(const RegressaoVExVCO2& reta);
  // Stores gas marker k (4, 5 or 6) on record registro: its position, and the
  // sample's time, VE and VCO2 (00:00:00, 0, 0 when registro < 1; empty where not measured).
  bool GravaMarcador(int k, int registro);
  // The stored start, end and limit records when they may be loaded, else all -1.
  std::array<int, 3> MarcadoresArmazenados(int modoConsole) const;

  struct Amostra {
    double tempo = 0;  // TDateTime of TEMPOMINUTOS
    Medicao::Valor ve = 0.0f;  // empty: not measured
    Medicao::Valor vco2 = 0.0f;
  };
  // The sample of record registro (zeros outside the samples).
  Amostra AmostraNoRegistro(int registro) const;

 private:
  TClientDataSet& ergometrias_;
  TClientDataSet& amostras_;
  ErroBD erroBD_;
};
