#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "EsperaEventos.h"
#include "TCaixaEletro.h"
#include "TCommEletro.h"
#include "TFifo.h"
#include "TSinalEletro.h"
#include "Thread.h"

// Codes of CodigoErro.
enum CodigoErroEletro {
  ErroEletroOk = 0,
  ErroAlocacao = 1,
  ErroNaoEncontrado = 2,
  ErroConfiguracao = 3,
  ErroLeituraInformacoes = 4,
  ErroSincronizacao = 5,
  ErroTempoInformacoes = 6,
  ErroLeituraDados = 7,
  ErroCalibracao = 8,
  ErroInicializacao = 9,
  ErroEnvioComando = 10,
  ErroCarregador = 11,
};

// Commands of TEletro::Comando.
enum CodigoComandoEletro {
  ComandoIniciar = 10,
  ComandoParar = 20,
  ComandoBaseLigada = 50,
  ComandoBaseDesligada = 60,
  ComandoSinalNormal = 70,
  ComandoCalibracaoU = 80,
  ComandoCalibracaoZ = 90,
  ComandoCalibracaoC = 100,
  ComandoMedeOffset = 110,
  ComandoPausar = 120,
  ComandoReconectar = 130,
  ComandoCalibracaoFalhou = 140,
  ComandoCalibracaoOk = 150,
  ComandoEletrodoSolto = 160,
  ComandoEletrodoOk = 170,
  ComandoSimulador = 180,
  ComandoAposSincronia = 190,
  ComandoD = 200,
};

// The acquisition module and the thread that reads it. Device classes parse
// their stream in ProcessaPacotes and implement the commands and connect steps.
// The thread holds the turn lock while it works on a turn; commands from the
// GUI thread take the same lock, so they never meet a half-done turn, and the
// thread never waits for the GUI thread.
class TEletro : public TThreadBase, public TSinalEletro {
 public:
  ~TEletro() override;

  static QString MensagemErro(int codigo);
  QString GetMensagemErro() const { return MensagemErro(codigoErro_); }
  int CodigoErro() const { return codigoErro_; }
  QString GetNroDeSerie() const;
  QString GetFWVersion() const;

  virtual void Comando(int codigo) = 0;
  virtual void Calibra() = 0;
  virtual void Sincroniza() = 0;
  virtual void LeInformacoes() = 0;
  // GUI thread, before a handshake: what the module sent until now is dropped.
  void DescartaEntrada();

  // GUI thread: asks for a record; ignored while one is pending. The record is written from
  // samples that arrived after the request, its strip holding none from before a silence of the
  // module; a request pending or made while the module is silent ends with an unsuccessful record.
  void SolicitaRegistro(bool longo);
  // No sample has arrived for about a second while acquisition runs; clear when they come back.
  bool SemAmostras() const { return semAmostras_; }
  std::unique_ptr<TRegistroEletro> PegaRegistro() { return registros_.Pega(); }
  void DevolveRegistro(std::unique_ptr<TRegistroEletro> r) { registros_.Devolve(std::move(r)); }

  bool AquisicaoRodando() const { return rodandoAquisicao_; }
  bool ModoBase() const { return modoBase_; }
  bool ModoSimulador() const { return modoSimulador_; }
  bool Terminado() const { return terminado_; }
  void SetIntervaloLeitura(int ms) { intervaloLeitura_ = ms; }
  // Priority of the acquisition thread from the setting "PrioridadeTracado"
  // (1 idle .. 7 time-critical); false when the system refused it, which is
  // logged and leaves acquisition running at its current priority.
  bool DefinePrioridadeTracado(int valor) { return DefinePrioridade(NicePrioridadeTracado(valor)); }
  // Nice value of a "PrioridadeTracado" value: 1 idle, 2 lowest, 3 lower, 4 normal, 5 higher,
  // 6 highest, 7 time-critical; any other value lower.
  static int NicePrioridadeTracado(int valor);

  std::atomic<int> NumeroDeCanais{13};
  std::atomic<int> CarimboAtividade{0};  // console's inactivity watchdog

 protected:
  TEletro(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link, int amplitude1mV);
  // Opens the transport; CodigoErro 9 when it cannot be opened.
  void Inicializa();
  void Execute() override;
  virtual void ProcessaPacotes() = 0;

  void RetomaThread();
  void SuspendeThread();
  // Stops and joins the thread; the caller must not hold the turn lock.
  void TerminaThread();
  void EscreveByte(char c);
  // The commands that send their byte and set at most the baseline or simulator flag: 50, 60,
  // 80, 90, 100 and 140 to 200 (a module without some of them answers those first). escreve
  // sends the byte the module's way; false for any other code.
  bool ComandoDeByte(int codigo, const std::function<void(char)>& escreve);
  // The header search of the framed modules' parsers, from read position k of p[0..n): state 10 goes
  // past the next 0x55 (to state 20), state 20 takes 0xAA (to state 30) or searches again (state 10).
  // Returns the new read position.
  static int ProcuraCabecalho(const std::uint8_t* p, int k, int n, int& estado) {
    if (estado == 20) {
      estado = p[k] == 0xAA ? 30 : 10;
      return k + 1;
    }
    const void* q = std::memchr(p + k, 0x55, static_cast<std::size_t>(n - k));
    if (!q) return n;
    estado = 20;
    return static_cast<int>(static_cast<const std::uint8_t*>(q) - p) + 1;
  }

  std::recursive_mutex turno_;
  std::unique_ptr<TCommEletro> link_;
  TFifo fifo_{4096};
  std::atomic<int> codigoErro_{0};
  std::atomic<bool> rodandoAquisicao_{false}, modoBase_{false}, modoSimulador_{false};
  std::atomic<bool> terminado_{false};
  mutable std::mutex mutexTextos_;
  QString nroDeSerie_, fwVersion_;

 private:
  std::vector<std::uint8_t> bufferLeitura_;
  std::atomic<int> intervaloLeitura_;
  // Thread: the silence bookkeeping of one turn that processed `novas` samples.
  void ContaSilencio(std::int64_t novas);
  // Thread: the pending record, written or, while the module is silent, refused.
  void AtendeRegistro();

  std::atomic<bool> registroSolicitado_{false}, registroLongo_{false};
  std::atomic<std::int64_t> amostrasNoPedido_{0};
  std::atomic<bool> semAmostras_{false};
  int turnosSemAmostras_ = 0;
  std::int64_t fimDoSilencio_ = -1;  // samples processed when the last silence or pause ended; -1: none yet
  TCaixaEletro<TRegistroEletro> registros_;
};
