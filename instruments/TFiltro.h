#pragma once

#include <array>
#include <cstdint>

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
// ring: every output is one contiguous dot product of 16-bit values. Each tap
// is split into 256 * alto + baixo (0 <= baixo < 256), so both partial dot
// products fit in 32 bits for any 16-bit input and the result is exact.
class TFiltroPente : public TFiltro {
 public:
  // centro: delay in samples; periodo: samples per mains period; k0: first
  // pair (0 or 1); taps: pair taps for k = k0..24 followed by the centre tap.
  TFiltroPente(int centro, int periodo, int k0, const std::int32_t* taps);
  void Reinicia() final;
  void Filtra(int c, std::int16_t& v, std::int16_t& atrasado) final;

  int Atraso() const { return centro_; }

 private:
  static constexpr int Janela = 51;                 // samples of one phase in the window
  static constexpr int JanelaLida = 56;             // read in blocks of 8; the extra taps are 0
  static constexpr int PassoFase = 2 * Janela + 6;  // doubled ring plus read-over room
  static constexpr int MaxPeriodo = 12;             // 50 Hz at 600 samples per second
  static constexpr int MaxAtraso = 25 * MaxPeriodo + 1;

  struct Canal {
    std::array<std::int16_t, MaxPeriodo * PassoFase> fases{};  // per phase: PassoFase values, oldest first
    std::array<int, MaxPeriodo> cabecas{};
    int fase = 0;
    std::array<std::int16_t, MaxAtraso> atraso{};  // unfiltered delay line of centro_ + 1 samples
    int posicaoAtraso = 0;
  };

  int centro_, periodo_;
  alignas(16) std::int16_t tapsAltos_[JanelaLida] = {};
  alignas(16) std::int16_t tapsBaixos_[JanelaLida] = {};
  std::array<Canal, NCanais> canais_{};
};
