#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "SpscRing.h"
#include "TBeep.h"
#include "TConfiguracaoEletro.h"
#include "TEstadoConsoleEletro.h"
#include "TFiltro.h"
#include "TFiltroMuscular.h"
#include "TLogRR.h"
#include "TMediasEletro.h"
#include "TRegistroEletro.h"
#include "TRitmo.h"

// Event codes of WM_EVENTO_ELETRO.
enum CodigoEventoEletro {
  EventoEletrodos = 248,
  EventoRegistro = 250,
  EventoFaixaRitmo = 251,
  EventoST = 252,
  EventoMedias = 253,
  EventoFC = 254,
};

// Fiducial points of the ST measurement (offsets from the R peak, in samples)
// and the J-Y mode: they reach the acquisition thread as one set.
struct TFiduciais {
  int ModoJY = 2, PosicaoISP = 0, PosicaoPTJ = 0, DistanciaJY = 0;
};

// ST measures of one averaged beat.
struct TMedidaST {
  int PicoR = 0;
  float AmplR = 0, NivelPTJ = 0, NivelST = 0, InclST = 0;
};

// Signal side of the acquisition object: filters, per-sample processing,
// display decimation, QRS detection, averaged beats, ST and the record
// payload. Methods marked "thread" run on the acquisition thread only; the
// others are the GUI thread's, through atomics or hand-over boxes.
class TSinalEletro {
 public:
  static constexpr int NCanais = 13;
  using AmostraTela = std::array<std::int32_t, NCanais>;

  TSinalEletro(const TConfiguracaoEletro& config, int amplitude1mV);
  virtual ~TSinalEletro();
  TSinalEletro(const TSinalEletro&) = delete;
  TSinalEletro& operator=(const TSinalEletro&) = delete;

  // Thread: the values of one sample instant at their channel's index, for
  // the channels of the mask (bit c: channel c): filters, then ring and
  // AmostraAtual. v holds TFiltro::Pistas values and is filtered in place.
  void ArmazenaQuadro(std::int16_t* v, std::uint32_t canais);
  // Thread: the sample is complete.
  void ProcessaAmostra();
  // Thread: due display samples into the display ring.
  void ProduzAmostrasTela();
  // Thread: the signal columns of a record.
  void GravaRegistro(TRegistroEletro& r);
  // Thread, at the start of each turn: GUI requests (sweep, R-R log).
  void AplicaPedidos();

  // Start of acquisition (command 10): display, ring, mains filters and QRS state afresh.
  void ReiniciaAquisicao(bool zeraAquecimento);

  // GUI thread.
  bool PegaAmostraTela(AmostraTela& out);
  void SetGanho(int canal, int codigo);
  int GetGanho(int canal) const;
  void SetCanalRitmo(int canal);
  void SetVelocidade25() { PedeVelocidade(25, 0); }
  void SetVelocidade50() { PedeVelocidade(50, 0); }
  // The sweep with the display scale E the settings object computed for it
  // (the screen calibration in force); E <= 0 takes it from the module's constants.
  void SetVelocidadeEscala(int mmPorSegundo, float escalaDeDescarte) { PedeVelocidade(mmPorSegundo, escalaDeDescarte); }
  // The sweep asked for last, in mm/s (in force from the thread's next turn).
  int VelocidadeTela() const {
    const int pedida = velocidadePedida_;
    return pedida != 0 ? pedida : velocidade50_ ? 50 : 25;
  }
  void DisparaPulsoCalibracao() { pulsoCalibracao_ = true; }
  void SetFiltroRede(bool ligado) { filtroRedeLigado_ = ligado; }
  void SetFiltroMuscular(bool ligado) { filtroMuscularLigado_ = ligado; }
  bool FiltroRedeLigado() const { return filtroRedeLigado_; }
  bool FiltroMuscularLigado() const { return filtroMuscularLigado_; }
  void PedeReinicioMedias() { reiniciarMedias_ = true; }
  void SetJanelaNotificada(QObject* janela) { janela_ = janela; }
  void PublicaEstadoConsole(const TEstadoConsoleEletro& estado);
  void SetDerivacoesRegistro(int numeroDerivacoes, int canalRitmo);
  // The rhythm recorder fed with every sample (none: no strips). The recorder
  // must outlive the attachment; detach it (null) before freeing it.
  void SetRitmoOnLine(TRitmoOnLine* ritmo) { ritmo_ = ritmo; }
  bool PegaMedias(TMediasEletro& out) const;
  TLogRR& LogRR() { return logRR_; }
  void CriaBeep(std::unique_ptr<TSomBeep> som, int frequencia, bool ligado);
  void LigaBeep() { beepLigado_ = true; }
  void DesligaBeep() { beepLigado_ = false; }
  bool BeepLigado() const { return beepLigado_.load(); }

  // The whole set at once: no beat pairs a new ISP with an old PTJ.
  void SetFiduciais(const TFiduciais& f) { fiduciais_ = EmpacotaFiduciais(f); }
  TFiduciais GetFiduciais() const { return DesempacotaFiduciais(fiduciais_); }
  void SetModoJY(int modo);
  int GetModoJY() const { return GetFiduciais().ModoJY; }
  int GetPosicaoISP() const { return GetFiduciais().PosicaoISP; }
  int GetPosicaoPTJ() const { return GetFiduciais().PosicaoPTJ; }
  int GetDistanciaJY() const { return GetFiduciais().DistanciaJY; }
  int GetPicoR(int canal) const;

  // Samples summed per beat for the next block of 16 beats at heart rate fc.
  static int JanelaMedia(int f, int fc, int M);
  // J to Y distance in samples for a J-Y mode; atual is kept for unknown modes.
  static int DistanciaJYPorModo(int modo, int fc, int taxa, int f, int atual);
  // Measures of beat B whose valid length is L; every read stays inside it.
  static TMedidaST MedeST(const std::int16_t* B, int L, int f, int isp, int ptj, int djy, int amplitude1mV,
                          int taxa, int codigoGanho);

  int FCAtual() const { return fcAtual_; }
  bool SemQRS() const { return semQRS_; }
  bool RRIrregular() const { return rrIrregular_; }
  int PosicaoEscrita() const { return posicaoEscrita_; }
  int Amplitude1mV() const { return amplitude1mV_; }
  const TConfiguracaoEletro& Config() const { return config_; }
  const std::int16_t* Anel(int c) const { return aneis_[static_cast<std::size_t>(c)].data(); }
  std::int32_t AmostraAtual(int c) const { return amostraAtual_[static_cast<std::size_t>(c)]; }
  std::int64_t AmostrasProcessadas() const { return amostrasProcessadas_.load(std::memory_order_relaxed); }
  // Samples that must arrive before a record's strip holds nothing of earlier input: the strip and
  // what the filters still carry (the mains filter's delay, the muscle filter's sums and taps).
  int AmostrasParaRegistroNovo() const;

 protected:
  // Thread.
  void DetectaQRS();
  void CalculaMedias();
  void CalculaST();
  void ReiniciaMedias();
  void Posta(int codigo, int valor);
  void PublicaMedias();

  // Values the device parsers also work on.
  std::array<std::int32_t, NCanais> amostraAtual_{};

 private:
  void PedeVelocidade(int mmPorSegundo, float escala);
  // One calibration-pulse step per channel into the current sample; the channels it set.
  std::uint32_t AvancaPulso();
  void PublicaFaixa(TRitmoOnLine& r);
  bool ProduzUmaAmostraTela(AmostraTela& out);

  const TConfiguracaoEletro config_;
  const int f_, S_, M_, taxa_, fatorDecaimento_;
  const int amplitude1mV_;
  std::atomic<QObject*> janela_{nullptr};

  std::vector<std::vector<std::int16_t>> aneis_;
  std::unique_ptr<TFiltroPente> filtroRede_;  // the concrete class: called without a virtual dispatch
  TFiltroMuscular filtroMuscular_;
  std::uint32_t recebidos_ = 0;  // bit c: channel c stored since the last ProcessaAmostra
  int posicaoEscrita_ = 0;
  std::atomic<std::int64_t> amostrasProcessadas_{0};  // read by other threads

  std::atomic<bool> filtroRedeLigado_{true}, filtroMuscularLigado_{true};
  std::array<std::atomic<int>, NCanais> codigoGanho_;
  std::atomic<std::uint32_t> canaisComGanho_{0};  // bit c: channel c's gain code halves or doubles

  // Calibration pulse.
  std::atomic<bool> pulsoCalibracao_{false};
  int contadorPulso_ = 0, fasePulso_ = 0;

  // Display decimation.
  float escala_;                                                   // E
  float acumEscrita_ = 0, acumLeitura_ = 0, escalaAntiga_ = 0;     // A, B, E0
  int contadorAmostras_ = 0, aquecimento_ = 0, leituraTela_ = -1;  // k, W, R
  int amostrasTelaPendentes_ = 0, recuperacao_ = 0;                // pending, C
  std::atomic<int> velocidadePedida_{0};
  std::atomic<float> escalaPedida_{0};
  std::atomic<bool> velocidade50_{false};
  SpscRing<AmostraTela, 1024> tela_;

  // Rhythm strips.
  std::atomic<TRitmoOnLine*> ritmo_{nullptr};
  std::array<std::int16_t*, NCanais> ponteirosAneis_{};
  std::atomic<int> canalRitmoAtual_{1}, canalRitmoPendente_{1};
  std::mutex mutexEstado_;
  TEstadoConsoleEletro estadoConsole_;
  std::atomic<int> faseConsole_{0};
  std::atomic<int> derivacoesRegistro_, canalRitmoRegistro_;

  // QRS detector.
  int canalQRS_;
  int limiarQRS_ = 0, refratario_ = 0;
  int h0_ = 0, h1_ = 0, h2_ = 0, inclinacao_ = 0;
  int janelaBaixa_ = 0, janelaAlta_ = 0;
  bool janelaDefinida_ = false;
  std::array<int, 8> anelRR_{};
  int indiceRR_ = 0, preenchidoRR_ = 0;
  int mediaRR_ = 0, batimentosVistos_ = 0, candidato_ = -1;
  int semBatimento_ = 0, rrAnterior_ = 0;
  std::int64_t contadorQRS_ = 0, batimentoContador_ = 0;  // samples seen; sample of the last beat
  bool novaSequenciaQRS_ = false;                          // the 3-s no-beat timeout passed
  std::atomic<int> fcAtual_{0};
  std::atomic<bool> semQRS_{false}, rrIrregular_{false};
  TLogRR logRR_;
  std::unique_ptr<TBeep> beep_;
  std::atomic<bool> beepLigado_{false};

  // Averaged beats and ST.
  std::array<int, 9> anelBatimentos_{};
  int escritaBatimentos_ = 0, leituraBatimentos_ = 0;
  int janelaMedia_ = 0, preR_ = 0, batimentosSomados_ = 0, comprimentoMedias_ = 0;
  std::vector<std::vector<std::int32_t>> somas_;
  std::vector<std::vector<std::int16_t>> medias_;
  std::array<std::atomic<int>, NCanais> picoR_;
  static std::uint64_t EmpacotaFiduciais(const TFiduciais& f);
  static TFiduciais DesempacotaFiduciais(std::uint64_t v);
  std::atomic<std::uint64_t> fiduciais_{EmpacotaFiduciais({})};
  TFiduciais fiduciaisMedidos_;  // thread: the set of the last measure
  std::array<float, NCanais> amplR_{}, nivelPTJ_{}, nivelST_{}, inclST_{};
  std::atomic<bool> reiniciarMedias_{false};
  mutable std::mutex mutexMedias_;
  TMediasEletro mediasPublicadas_;
  bool mediasDisponiveis_ = false;
};
