/*
 * Holds what the signed 16-bit modules share: scaling samples by per-channel gains, turning a
 * status word into electrode flags, and decoding the calibration reply. IniciaRespostaCalibracao
 * must precede the first RecebeCalibracao of a reply, whose gains ArmazenaAmostra then applies to
 * each sample.
 */
#include "TEletroAssinado.h"

#include <algorithm>
#include <cstring>

namespace {
TConfiguracaoEletro Configuracao384(TConfiguracaoEletro c) {
  // The default filler, 10000, is only about 26 mV at 384 units per mV; the top of the 16-bit
  // range lies further from real beats.
  c.LimiteAmostra = 32767;
  return c;
}
}  // namespace

TEletroAssinado::TEletroAssinado(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link)
    : TEletro(Configuracao384(config), std::move(link), Unidades1mV) {
  ganhos_.fill(GanhoUnitario);
}

int TEletroAssinado::BitsEletrodoSolto(int numeroDeCanais) {
  switch (numeroDeCanais) {
    case 13:
      return 0xF000;
    case 12:
      return 0x7000;
    case 3:
      return 0x3000;
    default:
      return 0x1000;
  }
}

bool TEletroAssinado::AvaliaStatus(int status) {
  if (modoSimulador_ || modoBase_) {
    TodosEletrodosSoltos = 0;
    Saturacao = 0;
    StatusEletrodos = 0;
    return false;
  }
  // All eight bits 4 to 11 must be set. Two of them also count as saturation below, so all
  // electrodes loose implies Saturacao.
  TodosEletrodosSoltos = (status & 0x0FF0) == 0x0FF0;
  Saturacao = (status & 0x34) != 0;
  const bool solto = (status & BitsEletrodoSolto(NumeroDeCanais)) != 0;
  // With 13 channels, 0x1FF0 becomes 0x8FF0: the top four bits fold into bit 15.
  StatusEletrodos = (status & 0x0FFF) | (solto ? 0x8000 : 0);
  return solto;
}

void TEletroAssinado::ArmazenaAmostra(const std::uint8_t* bytes, std::uint32_t zerados) {
  std::int16_t brutos[CanaisPorAmostra];
  std::memcpy(brutos, bytes, sizeof brutos);
  alignas(32) std::array<std::int16_t, TFiltro::Pistas> valores{};
  for (int k = 0; k < CanaisPorAmostra; ++k) {
    const auto c = static_cast<std::size_t>(CanaisDaAmostra[k]);
    // Gains are 16.16 fixed point: 1000 at gain 98304 gives 1500. The product needs 64 bits, and
    // the clamp keeps a large result from wrapping to the other sign.
    const std::int64_t v = static_cast<std::int64_t>(brutos[k]) * ganhos_[c] / GanhoUnitario;
    valores[c] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
  }
  if (zerados != 0)
    for (int c : CanaisDaAmostra)
      if ((zerados >> c) & 1u) valores[static_cast<std::size_t>(c)] = 0;
  ArmazenaQuadro(valores.data(), TodosCanais);
}

void TEletroAssinado::IniciaRespostaCalibracao() {
  offsets_.fill(0);
  ganhos_.fill(1 << 20);
  palavrasCalibracao_ = 0;
  byteCalibracao_ = -1;
}

TEletroAssinado::Resposta TEletroAssinado::RecebeCalibracao(const std::uint8_t* bytes, unsigned n,
                                                            int& palavras) {
  palavras = 0;
  // State lives in members, so a reply may be split anywhere, even inside a word. Bytes after the
  // 18th word are ignored.
  for (unsigned i = 0; i < n && palavrasCalibracao_ < 2 * CanaisPorAmostra; ++i) {
    if (byteCalibracao_ < 0) {
      byteCalibracao_ = bytes[i];
      continue;
    }
    const int palavra = byteCalibracao_ | (bytes[i] << 8);
    byteCalibracao_ = -1;
    ++palavras;
    const int indice = palavrasCalibracao_ % CanaisPorAmostra;
    const auto c = static_cast<std::size_t>(CanaisDaAmostra[indice]);
    if (palavrasCalibracao_++ < CanaisPorAmostra) {
      offsets_[c] = static_cast<std::int16_t>(palavra);
    } else {
      if (palavra == 0) return Resposta::GanhoInvalido;
      // A gain word of 328 gives 65536, the unit gain; 656 gives half of it.
      ganhos_[c] = 21495808 / palavra;
    }
  }
  return palavrasCalibracao_ == 2 * CanaisPorAmostra ? Resposta::Completa : Resposta::Incompleta;
}

QString TEletroAssinado::TextoAteZero(const char* bytes, unsigned n) {
  if (n == 0) return {};
  // Starts at 1, so the first byte is kept even when it is zero.
  unsigned fim = 1;
  while (fim < n && bytes[fim] != 0) ++fim;
  return QString::fromLatin1(bytes, static_cast<qsizetype>(fim));
}
