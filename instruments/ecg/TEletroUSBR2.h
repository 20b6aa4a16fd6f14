#pragma once

#include "TCommEletroUSBR2Express.h"
#include "TEletroAssinado.h"

// Second-generation USB module: 22-byte frames with an electrode status word
// and nine signed samples; gains read from the module.
class TEletroUSBR2 : public TEletroAssinado {
 public:
  explicit TEletroUSBR2(const TConfiguracaoEletro& config,
                        std::unique_ptr<TCommEletro> link = std::make_unique<TCommEletroUSBR2Express>());
  ~TEletroUSBR2() override;

  void Comando(int codigo) override;
  void Calibra() override;
  void Sincroniza() override;
  void LeInformacoes() override;

  // Pause after every byte written (50 ms) and the wait between 'T' and its reply (2000 ms).
  void SetTempos(int pausaByteMs, int esperaCalibracaoMs) {
    pausaByteMs_ = pausaByteMs;
    esperaCalibracaoMs_ = esperaCalibracaoMs;
  }

  static constexpr int BytesPorQuadro = 4 + BytesPorAmostra;

 protected:
  void ProcessaPacotes() override;

 private:
  void EscrevePausado(char c);
  void AvaliaStatusQuadro();

  std::atomic<int> pausaByteMs_{50}, esperaCalibracaoMs_{2000};
  std::atomic<int> modoParser_{0};
  int estadoParser_ = 10;
  int bytesAmostra_ = 0;
  std::uint8_t quadro_[BytesPorAmostra] = {};
  int statusBaixo_ = 0;
  // Frames until the next status evaluation, and the lead-off state reported to the module.
  int contadorQuadros_ = 1200;
  bool eletrodoSolto_ = false;
};
