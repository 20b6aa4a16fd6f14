#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "SimDispositivoSerial.h"

// A MetaLyzer II: answers the command frames (connection, identification, status, start,
// stop, ambient-air measurement) and sends data and ambient frames on demand.
class SimMetalyzer : public SimDispositivoSerial {
 public:
  struct Comando {
    std::uint8_t Codigo;
    int Sequencia;
    QByteArray Quadro;
  };
  struct Respiracao {
    int VolumeMl = 500;
    double FeO2 = 16.5, FeCO2 = 4.0;  // %
    double Temperatura = 22.0;        // degrees C
    int PressaoHpa = 1013;
    double FreqResp = 20.0;            // per minute
    double O2Ml = 15.0, CO2Ml = 12.0;  // per breath
  };

  SimMetalyzer();
  ~SimMetalyzer() override;

  void CodigoDispositivo(std::uint8_t codigo);
  void AutoTeste(bool ligado);
  void FalhaFluxo(bool ligada);
  // The next frame sent loses its byte at this position.
  void PerdeByte(int posicao);

  std::vector<Comando> Comandos() const;
  int Contagem(std::uint8_t codigo) const;

  // Frames as the analyzer sends them (type, body, CRC-16/XMODEM check as W14).
  static QByteArray Quadro(std::uint8_t tipo, QByteArray corpo);
  static QByteArray QuadroDados(const Respiracao& r);
  static QByteArray QuadroFracoes(double fo2, double fco2);
  static QByteArray QuadroAmbiente(double temperatura, int pressaoHpa);
  static QByteArray Quadro80();
  static std::uint16_t Crc(const QByteArray& bytes);

  void EnviaQuadro(const QByteArray& quadro);

 protected:
  void Recebe(std::uint8_t byte) override;

 private:
  void Executa(const QByteArray& comando);

  QByteArray entrada_;
  std::vector<Comando> comandos_;
  std::uint8_t codigo_ = 10;
  bool autoTeste_ = false, falhaFluxo_ = false;
  int perde_ = -1;
};
