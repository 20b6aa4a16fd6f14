#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DispositivoUsbXpressSim.h"
#include "SimEcgSintetico.h"

// The second USB acquisition module on the simulated USBXpress bus: echoes
// 'I' with 'i', answers 'V', 'M' and 'T' (nine offsets and nine gain words),
// restarts on a pulse of latch bit 0, and streams 22-byte frames (0x55 0xAA,
// the status word, nine int16 for DI, DII, V1..V6 and the 13th channel) at
// 600 per second while started.
class SimModuloUSBR2 {
 public:
  struct Config {
    QString Serie = "DVW USBR2 2001";  // the USB serial string, as the real module names itself
    QString Versao = "R2V1.3";
    double Velocidade = 1.0;  // multiple of real time
    std::array<int, 9> Offsets{3, -5, 7, 0, 11, -13, 17, 19, -23};
    std::array<int, 9> PalavrasGanho{328, 328, 328, 328, 328, 328, 328, 328, 328};
    int DivisaoCalibracao = 0;  // >0: the reply to 'T' comes in two writes split after that many bytes
  };
  // Sample source: the next sample in module units, frame order.
  using Fonte = std::function<std::array<int, 9>()>;

  explicit SimModuloUSBR2(const Config& c);
  SimModuloUSBR2() : SimModuloUSBR2(Config{}) {}
  ~SimModuloUSBR2();

  // ECG at 384 units per mV.
  void TocaEcg(const TParametrosEcg& p);
  // Every channel carries (n mod 2000) - 1000 for sample n.
  void TocaRampa();
  // The sources of TocaEcg and TocaRampa, for the wireless module's simulator too.
  static Fonte FonteEcg(TParametrosEcg p);
  static Fonte FonteRampa();
  void TocaFonte(Fonte f);
  void DefineStatus(int status) { status_ = status; }

  // A frame, and n samples of ecg in frames, as the module streams them.
  static QByteArray Quadro(int status, const std::array<int, 9>& amostras);
  static QByteArray Quadros(SimEcgSintetico& ecg, int n, int status = 0);
  // A sample of SimEcgSintetico (DI, DII, channel 12, V1..V6) in frame order.
  static std::array<int, 9> OrdemDoQuadro(const std::array<int, 9>& ecg);
  // b in one write, or in two split after divisao bytes (> 0) with a pause between them.
  static void EnviaEmDuasPartes(const QByteArray& b, int divisao,
                                const std::function<void(const QByteArray&)>& envia);
  // The reply to 'T'.
  static QByteArray RespostaCalibracao(const std::array<int, 9>& offsets, const std::array<int, 9>& ganhos);

  // Every byte the program wrote, in order.
  std::string Comandos() const;
  long long AmostrasEnviadas() const { return enviadas_; }
  bool Transmitindo() const { return transmitindo_; }
  int Conexoes() const { return conexoes_; }
  int Reinicios() const { return reinicios_; }

 private:
  void Executa();
  void TrataComando(char c);
  void Envia(const QByteArray& b);
  std::array<int, 9> ProximaAmostra();

  Config config_;
  DispositivoUsbXpressSim dispositivo_;
  std::thread thread_;
  std::atomic<bool> terminar_{false};
  mutable std::mutex mutex_;
  Fonte fonte_;
  std::string comandos_;
  std::uint8_t latch_ = 0;
  std::atomic<int> status_{0};
  std::atomic<bool> transmitindo_{false};
  std::atomic<long long> enviadas_{0};
  std::atomic<int> conexoes_{0}, reinicios_{0};
  long long inicioUs_ = 0, enviadasNaTransmissao_ = 0;
};
