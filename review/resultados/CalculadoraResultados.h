#pragma once

#include <QString>
#include <array>
#include <exception>
#include <functional>

class TClientDataSet;

// Functional class of a VO2max (ml/kg.min): "I" to "IV"; empty for a VO2max not measured (0 or less).
QString ClasseFuncional(float vo2);
// Cardiorespiratory fitness class of a VO2max in the table "Cooper" (exact text)
// or any other table (AHA); "Fora da faixa etária" outside the table's ages; empty for a
// VO2max not measured.
QString AptidaoCardiorespiratoria(const QString& tabela, int idade, bool masculino, float vo2);

// Captions of the three marker boxes: the names, then " (Máximo)" on the
// maximum's box and " (L.A.)" on the threshold's box (indices 0 to 2).
std::array<QString, 3> NomesMarcadores(const std::array<QString, 3>& nomes, int marcadorMaximo, int marcadorLA);

// The unit of a marker's time as it is shown: "h:mm:ss" when its hours come first (past an
// hour), else "mm:ss".
QString UnidadeTempoMarcador(const QString& tempoMostrado);

// Derived indices, classes and marker sets of the exam's ERGOMETRIAS row. A measured value
// of 0 or less is taken as not measured: the indices and classes that need it are left empty.
// A failed edit or post goes to erroBD with the step's line and the method
// returns false at once.
class TCalculadoraResultados {
 public:
  using ErroBD = std::function<void(const std::exception& erro, TClientDataSet& dataSet, int linha)>;
  TCalculadoraResultados(TClientDataSet& ergometrias, const TClientDataSet& pacientes, ErroBD erroBD);

  bool CalculaIndicesDerivados(bool gravar);
  bool ClassificaCapacidadeFuncional(bool gravar);
  void CopiaMarcadoresParaAvaliacao(int marcadorMaximo, int marcadorLA);
  // Only the maximum set when both indices name the same marker.
  void CopiaAvaliacaoParaMarcadores(int marcadorMaximo, int marcadorLA);

  // Texts of the twelve percentage panels, in this order: pulse evaluated,
  // pulse predicted, pulse %, VO2max %, HR %, VE %, HR % at markers 1 to 3,
  // VO2 % at markers 1 to 3; empty where a value is not measured or a divisor not known.
  std::array<QString, 12> Percentuais() const;

 private:
  bool EntraEmEdicao(bool gravar, bool emEdicao, int linha);
  bool Grava(bool emEdicao, int linhaPost, int linhaEdicao);
  bool ComErro(int linha, const std::function<void()>& passo);
  float Valor(const char* campo) const;
  int Inteiro(const char* campo) const;

  TClientDataSet& ergometrias_;
  const TClientDataSet& pacientes_;
  ErroBD erroBD_;
};
