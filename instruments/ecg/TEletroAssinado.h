#pragma once

#include <array>
#include <atomic>

#include "TEletro.h"

// Modules with signed 16-bit samples at 384 units per mV (DI, DII, V1..V6 and
// the 13th channel, in that order), gains read from the module and an
// electrode status word: the second USB module and the wireless modules.
class TEletroAssinado : public TEletro {
 public:
  static constexpr int Unidades1mV = 384;
  static constexpr std::int32_t GanhoUnitario = 1 << 16;
  static constexpr int CanaisPorAmostra = 9;
  static constexpr int BytesPorAmostra = 2 * CanaisPorAmostra;
  static constexpr int CanaisDaAmostra[CanaisPorAmostra] = {0, 1, 6, 7, 8, 9, 10, 11, 12};

  std::int16_t Offset(int canal) const { return offsets_[static_cast<std::size_t>(canal)]; }
  std::int32_t Ganho(int canal) const { return ganhos_[static_cast<std::size_t>(canal)]; }
  // Lead-off bits of the status word that a lead configuration considers.
  static int BitsEletrodoSolto(int numeroDeCanais);

  std::atomic<std::uint8_t> TodosEletrodosSoltos{0}, Saturacao{0};
  std::atomic<int> StatusEletrodos{0};

 protected:
  TEletroAssinado(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link);

  // Thread: evaluates a status word into the flags and StatusEletrodos; lead-off is returned.
  // In simulator or baseline mode everything is 0.
  bool AvaliaStatus(int status);
  // Thread: one sample (BytesPorAmostra bytes, frame order) scaled by the gains into the
  // filters and the ring; the channels of zerados (bit c: channel c) store 0.
  void ArmazenaAmostra(const std::uint8_t* bytes, std::uint32_t zerados);

  // The calibration reply: nine offset words, then nine gain words, low byte first.
  void IniciaRespostaCalibracao();
  enum class Resposta { Incompleta, Completa, GanhoInvalido };
  // Takes the bytes of one read; a byte left over waits for the next read. palavras: words taken.
  Resposta RecebeCalibracao(const std::uint8_t* bytes, unsigned n, int& palavras);

  // A reply's first byte and the bytes after it up to a zero byte or the end of the read.
  static QString TextoAteZero(const char* bytes, unsigned n);

  // Channels that store 0 while saturation is reported.
  static constexpr std::uint32_t CanaisPrecordiais = 0x1FC0;
  static constexpr std::uint32_t TodosCanais = 0x1FC3;

  alignas(32) std::array<std::int16_t, TFiltro::Pistas> offsets_{};
  alignas(32) std::array<std::int32_t, TFiltro::Pistas> ganhos_{};

 private:
  int palavrasCalibracao_ = 0;
  int byteCalibracao_ = -1;  // low byte waiting for its high byte
};
