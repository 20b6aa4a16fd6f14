#pragma once

#include <array>
#include <cstdint>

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
  void Filtra(std::int16_t& v, std::int16_t& atrasado) final;

  int Atraso() const { return centro_; }

 private:
  static constexpr int Janela = 51;                 // samples of one phase in the window
  static constexpr int JanelaLida = 56;             // read in blocks of 8; the extra taps are 0
  static constexpr int PassoFase = 2 * Janela + 6;  // doubled ring plus read-over room
  static constexpr int MaxPeriodo = 12;             // 50 Hz at 600 samples per second
  static constexpr int MaxAtraso = 25 * MaxPeriodo + 1;

  int centro_, periodo_;
  alignas(16) std::int16_t tapsAltos_[JanelaLida] = {};
  alignas(16) std::int16_t tapsBaixos_[JanelaLida] = {};
  // Fixed sizes: no indirection on the per-value path.
  std::array<std::int16_t, MaxPeriodo * PassoFase> fases_{};  // per phase: PassoFase values, oldest first
  std::array<int, MaxPeriodo> cabecas_{};
  int fase_ = 0;
  std::array<std::int16_t, MaxAtraso> atraso_{};  // unfiltered delay line of centro_ + 1 samples
  int posicaoAtraso_ = 0;
};

// Inline: the parsers call it for every received value.
inline void TFiltroPente::Filtra(std::int16_t& v, std::int16_t& atrasado) {
  std::int16_t& a = atraso_[static_cast<std::size_t>(posicaoAtraso_)];
  atrasado = a;
  a = v;
  if (++posicaoAtraso_ == centro_ + 1) posicaoAtraso_ = 0;

  std::int16_t* b = fases_.data() + fase_ * PassoFase;
  int& h = cabecas_[static_cast<std::size_t>(fase_)];
  b[h] = b[h + Janela] = v;
  if (++h == Janela) h = 0;
  if (++fase_ == periodo_) fase_ = 0;

  // w[0] is the sample 2 * centro_ calls back, w[Janela - 1] the new one.
  const std::int16_t* w = b + h;
  std::int32_t altos = 0, baixos = 0;
  for (int j = 0; j < JanelaLida; ++j) {
    altos += w[j] * tapsAltos_[j];
    baixos += w[j] * tapsBaixos_[j];
  }
  const std::int64_t soma = static_cast<std::int64_t>(altos) * 256 + baixos;
  v = static_cast<std::int16_t>((soma >> 16) / 16);
}
