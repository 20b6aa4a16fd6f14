#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Mains filters of all channels of one acquisition; the base does nothing.
// A frame's values sit at their channel's index; bit c of a mask marks channel c.
class TFiltro {
 public:
  static constexpr int NCanais = 13;
  // Values in a frame array, 13 channels padded for whole vector registers.
  static constexpr int Pistas = 16;

  virtual ~TFiltro() = default;
  virtual void Reinicia() {}
  // v: new sample of channel c in, filtered sample out; atrasado: the
  // unfiltered sample at the filter's delay.
  virtual void Filtra(int c, std::int16_t& v, std::int16_t& atrasado) {
    (void)c;
    atrasado = v;
  }
  // The channels of one frame: the same as Filtra for each channel of the mask in turn.
  virtual void FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais);
};

// Symmetric comb FIR with taps at whole mains periods from the centre
// (scale 2^20); the four mains filters differ only in their parameters.
// Only samples a whole number of periods apart meet in one output, so the
// history is kept split by phase within the period, each phase in a doubled
// ring: an output reads 51 consecutive rows. A row holds one value of every
// lane (structure of arrays), so one vector step filters a whole frame, four
// lanes per register, skipping groups of four without a channel of the frame.
// The values are doubles: every product is an integer below 2^35 and every
// partial sum below 2^36, within a double's 53 bits, so the sum is exact in
// any order.
//
// Lanes in step share one time (comum_); a lane left out of a frame falls out
// of step and is brought back by moving its history to the common time.
class TFiltroPente : public TFiltro {
 public:
  // centro: delay in samples; periodo: samples per mains period; k0: first
  // pair (0 or 1); taps: pair taps for k = k0..24 followed by the centre tap.
  TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps);
  void Reinicia() final;
  void Filtra(int c, std::int16_t& v, std::int16_t& atrasado) final;
  void FiltraQuadro(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais) final;

  int Atraso() const { return centro_; }

  static constexpr int Janela = 51;  // samples of one phase in the window

 private:
  static constexpr int PassoFase = 2 * Janela;  // rows of one phase: a doubled ring
  static constexpr int MaxPeriodo = 12;         // 50 Hz at 600 samples per second
  static constexpr std::uint32_t TodasPistas = (1u << Pistas) - 1;

  struct alignas(64) Linha {
    double v[Pistas];
  };
  // Rows used at one time of the cycle: the new value's first copy (the
  // window follows it) and the unfiltered value at the delay.
  struct Posicao {
    std::uint32_t nova, atrasada;
  };

  // Lane of channel c: channels 2..5 (leads derived from I and II, which the
  // modules do not send) share the second group of four lanes.
  static int Pista(int c) { return (c & 0xA) == 2 ? c ^ 4 : c; }
  static std::uint32_t PistasDe(std::uint32_t canais) {
    return (canais & ~0xCCu) | ((canais & 0x0Cu) << 4) | ((canais & 0xC0u) >> 4);
  }
  int Tempo(int pista) const {
    return (fora_ >> pista) & 1u ? tempos_[static_cast<std::size_t>(pista)] : comum_;
  }
  int Proximo(int t) const { return t + 1 == ciclo_ ? 0 : t + 1; }
  void Alinha(std::uint32_t pistas);
  void Move(int pista, int de, int para);
  void PreparaMascaras(std::uint32_t canais);
  void DeixaParaTras(std::uint32_t pistas);
  void QuadroAvx2(std::int16_t* v, std::int16_t* atrasados, std::uint32_t canais);

  // What a frame's mask means to the vector step, kept while the mask repeats.
  struct alignas(32) Mascaras {
    std::int64_t linha[4][4];     // per group: all bits set in the lanes the frame writes
    std::int16_t canais[Pistas];  // all bits set in the frame's channels
    std::int32_t quartos[4];      // first lane of each group with lanes of the frame
    int grupos;
    std::uint32_t bitsCanais, bitsPistas;
  };

  int centro_, periodo_, ciclo_;
  double taps_[Janela] = {};  // scaled by 2^-16: the sum is then the shifted sum
  std::vector<Linha> historia_;
  std::vector<Posicao> posicoes_;  // per time of the cycle of ciclo_ = Janela * periodo_ samples
  int comum_ = 0;
  std::uint32_t fora_ = 0;  // lanes out of step; their times are in tempos_
  std::array<int, Pistas> tempos_{};
  Mascaras mascaras_{};
  alignas(32) std::int32_t somas_[Pistas] = {};  // the vector step's results; groups it skips keep old ones
  bool avx2_;
};
