#pragma once

#include <array>

// The ambient-air check of the MetaLyzer II: keeps the last 10 fractions and, from the
// 10th on, judges the 6 most recent. Only the first verdict of a run is given.
class VerificacaoArAmbiente {
 public:
  enum Veredito { Nenhum, Aprovado, Reprovado };

  void Reinicia();
  // Adds one pair (in %) and returns the run's first verdict, if this value gives it.
  Veredito Adiciona(float fo2, float fco2);
  int Contagem() const { return contagem_; }
  float UltimoFO2() const { return ultimoO2_; }
  float UltimoFCO2() const { return ultimoCO2_; }

  // Trend points: the nominal 20.93 % and 0.03 % plot at 50; 0.1 % O2 or 0.05 % CO2 move by 50.
  static int PontoO2(float fo2);
  static int PontoCO2(float fco2);
  // Mean and sample standard deviation of the 6 most recent of a history (in double: in
  // float the spread near 21 % loses the 0.01 limit).
  static void MediaDesvio(const std::array<float, 10>& historico, int guardados, double& media,
                          double& desvio);

 private:
  std::array<float, 10> o2_{}, co2_{};
  int contagem_ = 0;
  bool decidido_ = false;
  float ultimoO2_ = 0, ultimoCO2_ = 0;
};
