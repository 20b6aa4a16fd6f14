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
// Only samples a whole number of periods apart meet in one output, so the
// history is kept split by phase within the period, forward and reversed:
// each output is one contiguous dot product. Sums are kept in doubles, which
// hold every partial sum of these integers exactly (below 2^43).
class TFiltroPente : public TFiltro {
 public:
  // centro: delay in samples; periodo: samples per mains period; k0: first
  // pair (0 or 1); taps: pair taps for k = k0..24 followed by the centre tap.
  TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps);
  void Reinicia() override;
  void Filtra(std::int16_t& v, std::int16_t& atrasado) override;

  int Atraso() const { return centro_; }

 private:
  int centro_, periodo_, janela_;  // janela_: samples per window (2 * centro / periodo + 1)
  std::vector<double> taps_;       // pair tap of k = 0..janela_/2 - 1 (0 when unused)
  double tapCentro_;
  std::vector<double> fases_;     // per phase: 2 * janela_ values oldest first, each written twice
  std::vector<double> reversas_;  // the same newest first
  std::vector<int> cabecas_, cabecasReversas_;
  int fase_ = 0;
  std::vector<std::int16_t> atraso_;  // unfiltered delay line of centro_ + 1 samples
  int posicaoAtraso_ = 0;
};
