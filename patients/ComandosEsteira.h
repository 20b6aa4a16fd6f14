#pragma once

#include <functional>

class TServicosEsteira;

// The treadmill panel's overrides of the protocol: hold the belt ("Limitar"), drop it
// to the rest speed ("Veloc. de repouso"), and their releases. A hold stops the ramp
// timers before it commands anything.
class TComandosEsteira {
 public:
  static constexpr float VelocidadeRepousoKmh = 2.414016f;  // 1.5 mph

  explicit TComandosEsteira(TServicosEsteira& servicos) : s_(servicos) {}
  void Limitar(bool baixo);
  void VelocidadeRepouso(bool baixo);
  void AvancaEstagio();
  void ZeraDistancia();

  // The panel's "&Avançar estágio" follows the stage protocol.
  std::function<void(bool)> HabilitaAvancar;

 private:
  void Segura();
  bool Retoma();  // false when the elapsed time lies outside the exercise
  void Avancar(bool habilitado);
  TServicosEsteira& s_;
};
