#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "SimEcgSintetico.h"

// The first USB acquisition module on the simulated USBXpress bus: answers the
// handshake and the information request, runs the offset and gain calibration
// signals and streams framed 12-bit samples (0x55 0xAA, nine words with their
// channel codes, V6 last) while started.
class SimModuloUSB {
 public:
  struct Config {
    QString Serie = "DVW USB 1001";  // the USB serial string, as the real module names itself
    double Velocidade = 1.0;         // multiple of real time
    std::array<int, 9> Offsets{};    // raw offset per received channel, frame order
    std::array<int, 9> D{200, 200, 200, 200, 200, 200, 200, 200, 200};  // calibration step per channel
    int Base = 60;                                                      // calibration base level
    int QuadrosEmTransito = 0;  // frames of the running signal still arriving after a stop ('P')
  };
  // Sample source: the next sample in module units, frame order (DI, DII, ch 12, V1..V6).
  using Fonte = std::function<std::array<int, 9>()>;

  explicit SimModuloUSB(const Config& c);
  SimModuloUSB() : SimModuloUSB(Config{}) {}
  ~SimModuloUSB();

  void TocaEcg(const TParametrosEcg& p);
  // Every channel carries (n mod 2000) - 1000 for sample n.
  void TocaRampa();
  void TocaFonte(Fonte f);
  // Frames of that channel (frame order) carry the lead-off value 0xFFF while set.
  void EletrodoSolto(int indice, bool solto);
  // A hung module neither answers nor streams; once released it streams again after an 'O'.
  void Trava(bool travado);
  void EnviaBytes(const QByteArray& bytes);
  // The next frame stops after n of its bytes.
  void TruncaProximoQuadro(int n);

  // One frame of raw 12-bit values in frame order.
  static QByteArray Quadro(const std::array<int, 9>& brutos);
  // n samples of ecg in frames, as a module without offsets and with unit gain streams them.
  static QByteArray Quadros(SimEcgSintetico& ecg, int n);

  std::string Comandos() const;
  long long AmostrasEnviadas() const { return enviadas_; }
  bool Transmitindo() const { return transmitindo_; }
  int Conexoes() const { return conexoes_; }
  QString Caminho() const { return caminho_; }

 private:
  enum class Sinal { Normal, Zero, Base, Pulso };
  void Executa();
  void TrataComando(char c);
  void EnviaQuadros();
  QByteArray ProximoQuadro();
  void Envia(const char* dados, std::size_t n);

  Config config_;
  QString caminho_;
  int servidor_ = -1, cliente_ = -1;
  std::thread thread_;
  std::atomic<bool> terminar_{false};
  mutable std::mutex mutex_;
  Fonte fonte_;
  std::array<bool, 9> solto_{};
  bool travado_ = false;
  QByteArray injetar_;
  int truncar_ = -1;
  std::string comandos_;
  std::string adiados_;  // commands received while a send was waiting
  bool baseLigada_ = false;
  Sinal sinal_ = Sinal::Normal;
  std::atomic<bool> transmitindo_{false};
  std::atomic<long long> enviadas_{0};
  std::atomic<int> conexoes_{0};
  long long inicioTransmissaoUs_ = 0, enviadasNaTransmissao_ = 0;
};
