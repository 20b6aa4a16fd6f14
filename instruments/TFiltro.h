#pragma once

#include <cstdint>
#include <vector>

// Base of the mains filters; does nothing.
class TFiltro {
 public:
  virtual ~TFiltro() = default;
  virtual void Reinicia() {}
  // v: new sample in, filtered sample out; atrasado: the unfiltered sample
  // at the filter's delay.
  virtual void Filtra(std::int16_t& v, std::int16_t& atrasado) { atrasado = v; }
};

// Symmetric comb FIR with taps at whole mains periods from the centre
// (scale 2^20); the four mains filters differ only in their parameters.
class TFiltroPente : public TFiltro {
 public:
  // periodo: samples per mains period; k0: first pair (0 or 1); taps: pair taps
  // for k = k0..24 followed by the centre tap.
  TFiltroPente(int tamanho, int centro, int periodo, int k0, const std::int32_t* taps);
  void Reinicia() override;
  void Filtra(std::int16_t& v, std::int16_t& atrasado) override;

  int Atraso() const { return centro_; }

 private:
  struct Par {
    int a, b;
    std::int64_t tap;
  };
  std::vector<std::int16_t> anel_;
  std::vector<Par> pares_;
  std::int64_t tapCentro_;
  int mascara_, centro_, escrita_, antigo_, atrasado_;
};
