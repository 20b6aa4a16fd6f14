#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

#include "TAnalisador.h"

// The Cortex analyzer line: the frame receiver and the command frames with their
// sequence number and check, each awaiting its reply while the GUI's events flow.
class TCortex : public TAnalisador {
 public:
  using EventoCalibracao = std::function<void(TCortex* sender, float& FO2, float& FCO2)>;

  TCortex();

  EventoCalibracao OnCalDataReady;
  // How long each send waits for its reply (ms).
  int TempoResposta = 500;

  bool Abre() override;
  bool Inicia() override;
  bool Termina() override;

  bool Conecta();
  bool Identifica();
  bool VerificaEstado();
  bool IniciaCalibracao();
  // Ends the ambient-air measurement and stops the analyzer. Calibrado is set only when
  // the check passed; a failed or interrupted run leaves the analyzer uncalibrated.
  bool TerminaCalibracao(bool aprovada);

  bool Calibrado() const { return calibrado_; }
  std::uint8_t CodigoDispositivo() const { return codigoDispositivo_; }
  int Sequencia() const { return sequencia_; }

  // The port's receive event: the bytes go through the frame receiver one by one.
  virtual void RecebeDados(const std::uint8_t* dados, int tamanho);

 protected:
  // One complete frame (check word as received, low byte first).
  virtual void TrataPacote(const std::uint8_t* quadro, int comprimento, std::uint16_t checksum);

  // Sends the frame up to tentativas times until visto turns true; result: visto.
  bool EnviaEEspera(std::uint8_t codigo, const QByteArray& parametros, int tentativas, const bool& visto);
  void EnviaSemEsperar(std::uint8_t codigo, const QByteArray& parametros);

  int estadoRecepcao_ = 0;
  bool visto80_ = false, vistoAck_ = false, vistoIdentificacao_ = false, vistoStatus_ = false;
  bool calibrado_ = false;
  std::uint8_t codigoDispositivo_ = 0;
  std::uint8_t codigoEsperado_ = 0;
  int palavraEstado_ = 0, palavraFalha_ = 0;

 private:
  int contagem_ = 0;
  int comprimento_ = 0;
  std::array<std::uint8_t, 64> quadro_{};
  std::uint16_t checksum_ = 0;
  int sequencia_ = 0;
};
