#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DispositivoUsbXpressSim.h"
#include "PseudoTerminal.h"
#include "SimEcgSintetico.h"

// The wireless acquisition module, reached over a pseudo-terminal linked as
// COMn (the Bluetooth link) or through its USB radio receiver on the simulated
// USBXpress bus (product "0008", powered through latch bit 0x08, ready on bit
// 0x04). Answers 'I', 'W', 'V', 'M' and 'T'; after 'O' streams numbered,
// checksummed blocks from block 0x3FFC0 on, with a status report every 1200
// samples; keeps the blocks sent and answers a resend request 'N' with them
// unless it is silent.
class SimModuloSemFio {
 public:
  struct Config {
    int Porta = 0;  // > 0: pseudo-terminal linked as COM<Porta>; 0: the USB receiver
    QString Serie = "SF0001";            // the receiver's USB serial string
    QByteArray RespostaW = "iii12345X";  // echoes, then the module's number: a byte and digits
    QString Versao = "SF2.1";
    double Velocidade = 1.0;  // multiple of real time
    int AmostrasPorBloco = 25;
    int AmostrasEntreRelatos = 1200;
    std::array<int, 9> Offsets{2, -4, 6, -8, 10, -12, 14, -16, 18};
    std::array<int, 9> PalavrasGanho{328, 328, 328, 328, 328, 328, 328, 328, 328};
    int DivisaoCalibracao = 0;  // > 0: the reply to 'T' comes in two writes split after that many bytes
    int EsperaProntoMs = 50;    // receiver: from power on to ready
  };
  using Fonte = std::function<std::array<int, 9>()>;  // frame order: DI, DII, V1..V6, 13th channel

  explicit SimModuloSemFio(const Config& c);
  ~SimModuloSemFio();

  bool Valido() const { return !pty_ || pty_->Valido(); }
  void TocaEcg(const TParametrosEcg& p);  // at 384 units per mV
  void TocaRampa();                       // every channel (n mod 2000) - 1000 for sample n
  void TocaFonte(Fonte f);
  void DefineStatus(int status) { status_ = status; }
  // Battery in the reports: charge in percent with the problem flag, or (minutos >= 0) the time left.
  void DefineBateria(int carga, bool problema, int minutos = -1);

  // Faults.
  void DanificaProximoBloco() { danificar_ = true; }  // one data byte changed on its first sending
  void PerdeProximoBloco() { perder_ = true; }        // not sent, but kept for a resend
  // Silent: no block, no report and no resend goes out. reenvia: resend requests are still answered.
  void Silencio(bool s, bool reenvia = false) {
    reenviaEmSilencio_ = reenvia;
    silencio_ = s;
  }
  // The next block goes out damaged and the module falls silent right after it.
  void SilencioAposBlocoDanificado(bool reenvia = false) {
    reenviaEmSilencio_ = reenvia;
    silenciarAposProximo_ = true;
  }
  void PedePausa() { pedirPausa_ = true; }        // a report with the pause bit at once
  void NoCarregador(bool c) { carregador_ = c; }  // 'I' answered with 'n'
  void NuncaPronto(bool n) { nuncaPronto_ = n; }

  // A data block and a status report as the module sends them.
  static QByteArray Bloco(int numero, const std::vector<std::array<int, 9>>& amostras);
  static QByteArray Relato(int l, int h, int status);

  std::string Comandos() const;  // every byte the program wrote
  long long AmostrasEnviadas() const { return enviadas_; }
  bool Transmitindo() const { return transmitindo_; }
  bool ReceptorLigado() const { return (latch_ & 0x08) != 0; }
  int BlocosReenviados() const { return reenviados_; }
  int Conexoes() const { return conexoes_; }

 private:
  struct BlocoGuardado {
    int Numero;
    QByteArray Bytes;
  };
  void Executa();
  void TrataByte(char c);
  void TrataComando(char c);
  void Reenvia(int numero);
  void EnviaBlocos();
  void EnviaRelato(int extraH);
  void Envia(const QByteArray& b);
  bool Ligado() const { return !dispositivo_ || ReceptorLigado(); }

  Config config_;
  std::unique_ptr<PseudoTerminal> pty_;
  std::unique_ptr<DispositivoUsbXpressSim> dispositivo_;
  std::thread thread_;
  std::atomic<bool> terminar_{false};
  mutable std::mutex mutex_;
  Fonte fonte_;
  std::string comandos_;
  std::atomic<int> status_{0}, cargaL_{80}, bateriaH_{0x80};
  std::atomic<bool> danificar_{false}, perder_{false}, silencio_{false}, pedirPausa_{false};
  std::atomic<bool> reenviaEmSilencio_{false}, silenciarAposProximo_{false};
  std::atomic<bool> carregador_{false}, nuncaPronto_{false};
  std::atomic<std::uint8_t> latch_{0};
  long long ligadoUs_ = 0;
  std::atomic<bool> transmitindo_{false};
  std::atomic<long long> enviadas_{0};
  std::atomic<int> reenviados_{0}, conexoes_{0};
  long long inicioUs_ = 0, devidasEnviadas_ = 0;
  int proximo_ = 0, amostrasDesdeRelato_ = 0;
  std::deque<BlocoGuardado> historico_;
  std::string pedido_;  // 'N' and the number bytes received so far
};
