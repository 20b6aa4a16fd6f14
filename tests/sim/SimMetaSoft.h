#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CanalCopyData.h"

// The analyzer maker's program as a channel peer: listens on the "TfrmMS2Main" socket,
// answers each command record with a status record 802, the ambient request 809 with 810,
// a calibration command with 811, and sends breath records on demand.
class SimMetaSoft {
 public:
  SimMetaSoft();
  ~SimMetaSoft();
  SimMetaSoft(const SimMetaSoft&) = delete;
  SimMetaSoft& operator=(const SimMetaSoft&) = delete;

  bool Escutando() const { return escuta_ >= 0; }
  // Status of the 802 replies: 0, 1, 2, or none (nullopt).
  void Status(std::optional<std::int16_t> status);
  // Answer 809 with 810 (pressure hPa, temperature in tenths) or stay silent.
  void Ambiente(bool responde, std::int32_t pressaoHpa = 1013, std::int32_t temperaturaDecimos = 225);
  // Result of the calibration (811) sent after a calibration command; nullopt sends none.
  void ResultadoCalibracao(std::optional<std::int16_t> resultado, std::uint32_t codigoErro = 0);

  void EnviaRegistro(std::uint32_t codigo, const QByteArray& dados);
  static QByteArray Amostra(const std::int32_t valores[10]);

  std::vector<RegistroCopyData> Recebidos() const;
  int Contagem(std::uint32_t codigo) const;
  bool Conectado() const { return peer_ >= 0; }
  // Waits until a peer has connected and count records arrived.
  bool EsperaRegistros(int contagem, int ms) const;

 private:
  void Laco();
  void Responde(const RegistroCopyData& registro);

  int escuta_ = -1;
  std::atomic<int> peer_{-1};
  std::atomic<bool> parar_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable mudou_;
  std::vector<RegistroCopyData> recebidos_;
  std::optional<std::int16_t> status_ = 0;
  bool ambiente_ = true;
  std::int32_t pressao_ = 1013, temperatura_ = 225;
  std::optional<std::int16_t> calibracao_ = 0;
  std::uint32_t codigoErro_ = 0;
};
