#pragma once

#include <array>

#include "TCommEletroUSBExpress.h"
#include "TEletro.h"

// First USB acquisition module: framed 12-bit samples with channel codes.
class TEletroUSB : public TEletro {
 public:
  explicit TEletroUSB(const TConfiguracaoEletro& config,
                      std::unique_ptr<TCommEletro> link = std::make_unique<TCommEletroUSBExpress>());
  ~TEletroUSB() override;

  void Comando(int codigo) override;
  void Calibra() override;
  void Sincroniza() override;
  void LeInformacoes() override;

  std::int16_t Offset(int canal) const { return offsets_[static_cast<std::size_t>(canal)]; }
  std::int32_t Ganho(int canal) const { return ganhos_[static_cast<std::size_t>(canal)]; }
  // Channel of a sample word's code.
  static int CanalDoCodigo(int codigo);

 protected:
  void ProcessaPacotes() override;

  // Calibration by channel, padded to a frame array's length.
  alignas(32) std::array<std::int16_t, TFiltro::Pistas> offsets_{};
  alignas(32) std::array<std::int32_t, TFiltro::Pistas> ganhos_{};

 private:
  // Stores (or, in an offset run, sums) the words of one complete frame;
  // true when that frame ended the offset run.
  // regular: the frame's words are codes 0..8 in order (as QuadroRegular found).
  bool TrataQuadro(int quantas, bool regular);
  // The words of a frame in code order 0..8, no lead-off word: into the filters at once.
  void ArmazenaQuadroRegular();
  // True when the bytes after a header are a whole frame with codes 0..8 in
  // order; its words are then in palavras_.
  bool QuadroRegular(const std::uint8_t* q);
  // A lead-off word among the nine of a regular frame.
  bool EletrodoSolto() const;
  bool VerificaEco(int ms);
  bool CorridaDeOffset(int ms);

  std::atomic<int> modoParser_{0};
  int estadoParser_ = 10;
  int byteBaixo_ = 0;
  static constexpr int PalavrasPorQuadro = 9;
  static constexpr int BytesPorQuadro = 2 + 2 * PalavrasPorQuadro;
  std::array<std::uint16_t, PalavrasPorQuadro> palavras_{};
  int numeroPalavras_ = 0;
  std::array<std::int32_t, NCanais> base_{};
  int contagemOffset_ = 0;
  std::atomic<bool> corridaOffset_{false};
  int contadorReconexao_ = 0;
  int contagemEletrodoSolto_ = 0;
};
