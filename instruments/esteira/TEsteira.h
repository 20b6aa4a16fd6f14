#pragma once

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "VaComm.h"

class TDvlTimer;

// Treadmill model codes, in the order of the settings' model list ("Modelo").
enum ModeloEsteira {
  ESTEIRA_KT_10 = 0,
  ESTEIRA_KT_12 = 1,
  ESTEIRA_KT_16 = 2,
  ESTEIRA_KT_ATL = 3,
  ESTEIRA_KT_SATL = 4,
  ESTEIRA_EG700X = 5,
  ESTEIRA_TRACKMASTER = 6,
  ESTEIRA_KELVANOR = 7,
  ESTEIRA_RT300 = 8,
  ESTEIRA_KELVANOR_300 = 9,
  ESTEIRA_KR320 = 10,
};

enum class LinhasControle { NaoAjusta, Ligadas, Desligadas };

// Waits of the answered exchanges; tests shorten them.
struct TemposEsteira {
  std::chrono::milliseconds EsperaResposta{500};    // one Kelvanor frame
  std::chrono::milliseconds RepeticaoParada{1000};  // before an unanswered stop goes out again
  std::chrono::milliseconds EsperaTrackmaster{200};
  std::chrono::milliseconds EsperaParadaTrackmaster{1000};  // query and stop on disable
  // Divides the frame periods of the ticking models, the EG700X reply time-out and the reply
  // watchdog of the RT300 and KR320: 1 keeps the treadmills' own times.
  int Aceleracao = 1;
};

struct DadosModeloEsteira {
  const char* Nome;
  float VelocidadeMaxima;  // km/h
  float VelocidadeMinima;  // km/h
  float InclinacaoMaxima;  // %
  int Baud;
  TParidade Paridade;
  LinhasControle DtrRts;
  int PeriodoComandos;  // ms of the command tick, 0 when the model has none
  bool Vigia;           // reply watchdog of the queued protocols
};
constexpr int NUMERO_MODELOS_ESTEIRA = 11;
extern const DadosModeloEsteira TabelaModelosEsteira[NUMERO_MODELOS_ESTEIRA];

// Results of a send-and-wait of the Kelvanor treadmills (and of the port probe).
enum ResultadoEnvioEsteira {
  ENVIO_RESPONDIDO = 0,
  ENVIO_PORTA_INUTILIZAVEL = 1,
  ENVIO_PORTA_PERDIDA = 2,
  ENVIO_SEM_RESPOSTA = 3,
  ENVIO_RECUSADO = 4,
};

// Failures the console is told about (on the GUI thread).
enum class FalhaEsteira {
  PortaPerdida,        // lost while under automatic control: the console stops its clock
  ControleDesligado,   // the treadmill stopped confirming and automatic control went off
  PartidaSemResposta,  // a start handshake got no answer
  ParadaSemResposta,   // a stop got no answer; it is sent again until answered
  ComandoSemResposta,  // a queued command was abandoned after its re-sends
};

// Treadmill driver: clamps speed (km/h) and grade (%) to the configured model and
// speaks its serial protocol. Public operations run on the GUI thread, except
// SetVelocidade and SetInclinacao, which may also come from timer threads. Ticks and
// watchdogs run on timer threads; exchanges that wait for an answer run on the
// driver's own thread, so no caller waits on the treadmill.
class TEsteira : public QObject {
  Q_OBJECT
 public:
  explicit TEsteira(QObject* owner = nullptr);
  ~TEsteira() override;
  TEsteira(const TEsteira&) = delete;
  TEsteira& operator=(const TEsteira&) = delete;

  bool Abre();
  bool Reinicia();
  bool Habilita(bool liga);  // false when the port could not be opened
  float SetVelocidade(float v);
  float SetInclinacao(float g);
  int SetPorta(int n);
  int SetModelo(int m);
  // Model 9 send-and-wait; also the console's probe of the port with any model.
  int EnviaComandoK300(const std::uint8_t* bytes, int quantidade);
  int AvisaReservatorioCheio();
  int Lubrifica();
  void DefineTempos(const TemposEsteira& tempos);

  float VelocidadeMaxima() const;
  float VelocidadeMinima() const;
  float InclinacaoMaxima() const;
  float VelocidadeAtual() const;
  float InclinacaoAtual() const;
  float VelocidadeEsteira() const;
  float InclinacaoEsteira() const;
  bool Habilitada() const;
  bool PortaAberta() const;
  bool Partida() const;
  // The treadmill stopped answering: the EG700X gave up confirmations, a Kelvanor frame went
  // unanswered, or an RT300/KR320 frame was given up after its re-sends. A valid answer clears it.
  bool SemResposta() const;
  int ModeloConfigurado() const;
  int NumeroPorta() const;
  std::uint8_t StatusResposta() const;

  // Each complete model-9 answer, on the GUI thread.
  std::function<void(TEsteira* sender, const std::uint8_t* bytes, int quantidade)> OnResposta;
  std::function<void(TEsteira* sender, FalhaEsteira falha)> OnFalha;

 private:
  using Relogio = std::chrono::steady_clock;
  struct Comando {
    int Codigo;
    float Valor;       // speed, or the KR320 grade
    float Inclinacao;  // RT300: the grade that goes with the speed
    bool Liga;
  };

  // Port (lock held).
  bool Escreve(const QByteArray& bytes);
  bool PurgaPorta();
  void DescartaEntrada();
  void ReenviaQuadro(const QByteArray& quadro);
  void AvisaSemResposta();
  // Watchdog step of the answered protocols: resends the pending frame; after the last try warns and
  // keeps resending only a stop (parada). False when the frame is given up.
  bool ReenviaSemResposta(int& tentativas, const QByteArray& quadro, bool parada);
  bool AbrePorta();
  void AjustaLinha(int modelo);
  void PortaPerdidaT();
  void AvisaFalhaT(FalhaEsteira falha);
  void MostraDesconexao(const char* texto);
  void TrataRecepcao();

  // Driver thread.
  void LacoTrabalhador();
  void EnfileiraT(std::function<void()> tarefa);
  int ExecutaEsperando(std::function<int()> tarefa);
  void NovaSessaoT();
  void RepeteT(unsigned geracao, std::function<void()> tarefa);
  bool RepeticaoValidaT(unsigned geracao) const;

  void ReiniciaT();
  // The model's frame period and the reply watchdog's, under the time scale of tempos_.
  int PeriodoComandos(int modelo) const;
  std::chrono::milliseconds PeriodoVigia() const;
  int PassoVigiaMs() const;
  void OnTimerComandos();
  void OnTimerVigia();

  // KT and EG700X.
  void PreparaRampaKT(float k);
  void TickKT();
  void TickEG700X();
  void EnviaTextoEG700X(const QByteArray& texto);

  // Trackmaster.
  std::uint8_t ConsultaTrackmaster(std::uint8_t byte, std::chrono::milliseconds espera);
  void HabilitaTrackmasterT(bool liga);
  void DesligaTrackmaster(unsigned geracao);
  void TarefaVelocidadeTrackmaster();
  void ParaCorreiaTrackmaster(unsigned geracao);
  bool ParadaTrackmaster(std::chrono::milliseconds limite, std::chrono::milliseconds espera);

  // Kelvanor and Kelvanor 300.
  int EnviaComandoKelvanor(const QByteArray& quadro);
  int EnviaK300(const QByteArray& quadro);
  int EsperaResposta(std::unique_lock<std::mutex>& trava);
  int NotaResposta(int resultado);  // takes the lock
  void ParaKelvanorT(bool repete);
  void ParaKelvanor300T();
  void EnfileiraParadaKelvanorT(bool modelo300, bool repete);
  void ParadaKelvanor(bool modelo300, bool repete, unsigned geracao);
  void TickKelvanor();
  void TickKelvanor300();
  void VelocidadeKelvanorT(float k);

  // RT300 and KR320 (lock held).
  void EnviaQuadroRT300(const QByteArray& quadro);
  void CorridaRT300(float v, float g);
  void VelocidadeRT300(float k);
  void InclinacaoRT300(float g);
  void HabilitaRT300(bool liga);
  void ReiniciaRT300();
  void RecebeRT300(std::uint8_t byte);
  void ProximoRT300();
  void VigiaRT300();
  void EnviaQuadroKR320(const QByteArray& quadro);
  void VelocidadeKR320(float k);
  void InclinacaoKR320(float g);
  void PartidaKR320();
  void ParadaKR320();
  void RecebeKR320(std::uint8_t byte);
  void ProximoKR320();
  void VigiaKR320();

  mutable std::mutex trava_;
  std::condition_variable cond_;

  int PassoRampaKT_ = 1;
  int PassosRestantesKT_ = 0;
  int ModeloConfigurado_ = -1;
  int NumeroPorta_ = 1;
  bool Partida_ = false;
  float VelocidadeMaxima_ = 10;
  float InclinacaoMaxima_ = 26;
  float VelocidadeEsteira_ = 0;
  float InclinacaoEsteira_ = 0;
  float VelocidadeAtual_ = 0;
  float InclinacaoAtual_ = 0;
  float VelocidadeMinima_ = 0;
  float InclinacaoMinima_ = 0;
  std::uint8_t InclinacaoKT_ = 0;
  std::int16_t VelocidadeKT_ = 0;
  bool Habilitada_ = false;
  bool PortaAberta_ = false;
  int HandlePorta_ = -1;         // the descriptor the driver opened
  bool ComandosAtivos_ = false;  // the command tick runs

  // EG700X.
  std::uint8_t RespostaEsperada_ = 0;
  Relogio::time_point InstanteEnvio_{};
  int TimeoutsEG700X_ = 0;
  float VelocidadeEnviada_ = 0;
  float InclinacaoEnviada_ = 0;

  // Trackmaster.
  std::uint8_t UltimoByteTrackmaster_ = 0;
  bool VelocidadeTrackmasterPendente_ = false;

  // Kelvanor.
  int EstadoResposta_ = 0;
  std::uint8_t StatusResposta_ = 0;
  QByteArray BufferResposta_;
  bool TickPendente_ = false;
  int ParadasPendentes_ = 0;  // queued stops not yet done

  // RT300 and KR320.
  std::uint8_t EnderecoRT300_ = 2;
  int TentativasRT300_ = 0;
  QByteArray QuadroRT300_;
  QByteArray Resposta_;
  std::deque<Comando> FilaRT300_;
  bool OcupadaRT300_ = false;
  int TentativasKR320_ = 0;
  QByteArray UltimoQuadroKR320_;
  bool OcupadaKR320_ = false;
  std::deque<Comando> FilaKR320_;
  bool ErroRespostaKR320_ = false;
  Relogio::time_point PrazoVigia_{};
  unsigned QuadrosEnviados_ = 0;
  bool SemResposta_ = false;

  // Driver thread: jobs in order; a new start or enable bumps the generation,
  // which ends the repetition of an unanswered stop. A repetition waits in
  // repeticoes_, off the queue, so the calls that wait for an answer pass it.
  struct Repeticao {
    Relogio::time_point Quando;
    unsigned Geracao;
    std::function<void()> Tarefa;
  };
  std::deque<std::function<void()>> tarefas_;
  std::deque<Repeticao> repeticoes_;
  TemposEsteira tempos_;
  unsigned geracao_ = 0;
  bool encerrar_ = false;

  TVaComm* Serial;
  std::unique_ptr<TDvlTimer> TimerComandos;
  std::unique_ptr<TDvlTimer> TimerVigia;
  std::thread trabalhador_;
};
