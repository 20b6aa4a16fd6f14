/*
 * Drives a treadmill over a serial port, with line settings, limits and timing taken from a table
 * of models. Setters clamp and store the wanted speed and grade under one lock; depending on the
 * model, the frame then leaves at once, from a periodic timer, or as a job on the driver's own
 * thread, where exchanges that wait for answers run. Answers arrive through the serial callback,
 * which updates the same guarded state and wakes waiting jobs. Message boxes and owner callbacks
 * run with the lock released. A session counter makes repeated stops stale after a new start,
 * model or port.
 */
#include "TEsteira.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <future>

#include "Dialogs.h"
#include "DvlTimer.h"
#include "ProtocoloEsteira.h"
#include "TEsteiraComum.h"

namespace P = ProtocoloEsteira;
using namespace EsteiraComum;

// Rows are looked up by model number, so their order is part of the interface. A command period of
// 0 means that no command timer is created; the last flag asks for the watchdog timer.
const DadosModeloEsteira TabelaModelosEsteira[NUMERO_MODELOS_ESTEIRA] = {
    {"KT - 10 km/h", 10.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 165, false},
    {"KT - 12 km/h", 12.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 165, false},
    {"KT - 16 km/h", 16.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 165, false},
    {"KT - ATL", 24.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 165, false},
    {"KT - SATL", 30.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 165, false},
    {"EG700X", 16.04f, 0.0f, 25.0f, 4800, TParidade::Nenhuma, LinhasControle::Ligadas, 500, false},
    {"Trackmaster", 19.2f, 2.4f, 22.0f, 9600, TParidade::Nenhuma, LinhasControle::NaoAjusta, 0, false},
    {"Kelvanor", 18.0f, 1.5f, 26.0f, 9600, TParidade::Par, LinhasControle::Ligadas, 1000, false},
    {"RT300 Pro", 25.0f, 1.5f, 25.0f, 4800, TParidade::Par, LinhasControle::Ligadas, 0, true},
    {"Kelvanor 300", 18.0f, 0.0f, 26.0f, 9600, TParidade::Nenhuma, LinhasControle::Desligadas, 1000, false},
    {"Kip KR320", 20.0f, 0.5f, 20.0f, 4800, TParidade::Nenhuma, LinhasControle::Ligadas, 0, true},
};

namespace {
// The wait of a call for its job's result. A job dropped unrun (the driver was
// released) still ends the wait.
struct TEsteiraEspera {
  std::promise<int> Resultado;
  QEventLoop* Laco = nullptr;
  bool Definido = false;
  TEsteiraEspera() = default;
  TEsteiraEspera(const TEsteiraEspera&) = delete;
  TEsteiraEspera& operator=(const TEsteiraEspera&) = delete;
  ~TEsteiraEspera() { Define(ENVIO_PORTA_INUTILIZAVEL); }
  void Define(int valor) {
    // The destructor calls this again after a normal run, and a second set_value on the promise
    // would throw.
    if (Definido) return;
    Definido = true;
    Resultado.set_value(valor);
    // The result is set before the loop is told to quit, so it is ready when the loop returns. The
    // quit is queued because the job may finish before the loop has started, and a direct quit
    // would then be lost.
    if (Laco) QMetaObject::invokeMethod(Laco, &QEventLoop::quit, Qt::QueuedConnection);
  }
};
}  // namespace

TEsteira::TEsteira(QObject* owner) : QObject(owner), Serial(new TVaComm(this)) {
  Serial->SetPortNum(1);
  Serial->OnRxChar = [this](TVaComm*, int) { TrataRecepcao(); };
  // The thread starts last, when the serial object and its handler are already in place for the
  // jobs.
  trabalhador_ = std::thread([this] { LacoTrabalhador(); });
}

TEsteira::~TEsteira() {
  {
    std::lock_guard trava(trava_);
    Habilitada_ = false;
    ComandosAtivos_ = false;
    EstadoResposta_ = 0;
    // Set under the lock together with the control flags, so the driver thread can't miss it
    // between its test and its wait.
    encerrar_ = true;
  }
  cond_.notify_all();
  TimerComandos.reset();
  TimerVigia.reset();
  trabalhador_.join();
  // The leftover jobs are moved out under the lock but destroyed after it is released. Destroying
  // one may end a caller's wait, which then gets ENVIO_PORTA_INUTILIZAVEL.
  std::deque<std::function<void()>> pendentes;
  std::deque<Repeticao> repeticoes;
  {
    std::lock_guard trava(trava_);
    pendentes.swap(tarefas_);
    repeticoes.swap(repeticoes_);
  }
  pendentes.clear();
  repeticoes.clear();
  bool falhou = false;
  {
    std::lock_guard trava(trava_);
    Serial->OnRxChar = nullptr;
    // The port is purged and closed if its handle is still the one recorded when the driver opened
    // it; another handle is left alone.
    if (Serial->Active() && Serial->Handle() == HandlePorta_) {
      falhou = !PurgaPorta();
      Serial->Close();
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA_FIM);
}

// ---- port ----------------------------------------------------------------------------------------

bool TEsteira::Escreve(const QByteArray& bytes) {
  // Needs the lock held, because a failed write changes the shared port and control flags through
  // PortaPerdidaT. A closed port just gives false, without reporting a loss.
  if (!Serial->Active()) return false;
  if (Serial->WriteBuf(bytes.constData(), static_cast<int>(bytes.size())) < 0) {
    PortaPerdidaT();
    return false;
  }
  return true;
}

bool TEsteira::PurgaPorta() {
  // Kept in a variable so that the output is purged even when purging the input fails.
  const bool entrada = Serial->PurgeRead();
  return Serial->PurgeWrite() && entrada;
}

bool TEsteira::AbrePorta() {
  const bool abriu = Serial->Open();
  // Handle and flag are refreshed after a failed open too, so PortaAberta_ follows the real state
  // of the serial object.
  HandlePorta_ = Serial->Handle();
  PortaAberta_ = Serial->Active();
  return abriu;
}

void TEsteira::AjustaLinha(int modelo) {
  const DadosModeloEsteira& dados = TabelaModelosEsteira[modelo];
  Serial->SetBaudrate(dados.Baud);
  Serial->SetParity(dados.Paridade);
  Serial->SetDatabits(8);
  Serial->SetStopbits(1);
  // NaoAjusta leaves DTR and RTS as they are, which differs from Desligadas, where both are
  // actively switched off.
  if (dados.DtrRts != LinhasControle::NaoAjusta) {
    const bool liga = dados.DtrRts == LinhasControle::Ligadas;
    Serial->SetDTR(liga);
    Serial->SetRTS(liga);
  }
}

// The port failed under the driver: automatic control goes off and nothing more is sent.
void TEsteira::PortaPerdidaT() {
  // Read before the flags are cleared, since it decides later whether the owner is told. A second
  // failure finds PortaAberta_ already false and returns, so one loss gives one message.
  const bool controlando = PortaAberta_ && Habilitada_;
  if (!controlando && !PortaAberta_) return;
  PortaAberta_ = false;
  Habilitada_ = false;
  ComandosAtivos_ = false;
  // Queued to the owner's thread: the caller holds the lock here, and a message box or owner
  // callback must not run under it.
  QMetaObject::invokeMethod(
      this,
      [this, controlando] {
        {
          std::lock_guard trava(trava_);
          // The port may have been opened again before this queued call runs; in that case it
          // stays open.
          if (!PortaAberta_) Serial->Close();
        }
        if (controlando) {
          if (OnFalha) OnFalha(this, FalhaEsteira::PortaPerdida);
          MostraMensagem(QString::fromUtf8(MSG_PORTA_PERDIDA), "ERRO", MB_OK, IconeDialogo::Erro);
        }
      },
      Qt::QueuedConnection);
}

void TEsteira::AvisaFalhaT(FalhaEsteira falha) {
  QMetaObject::invokeMethod(
      this,
      [this, falha] {
        if (OnFalha) OnFalha(this, falha);
      },
      Qt::QueuedConnection);
}

// What is still in the input belongs to earlier frames: a new request starts clean.
void TEsteira::DescartaEntrada() {
  if (Serial->Active()) Serial->PurgeRead();
  // The receive handler compares this counter while it feeds bytes, and stops when a new request
  // has started in the middle of a block.
  ++QuadrosEnviados_;
}

void TEsteira::MostraDesconexao(const char* texto) {
  MostraMensagem(QString::fromUtf8(texto), "Tolvex", MB_OK, IconeDialogo::Informacao);
}

// ---- driver thread ---------------------------------------------------------------------------

void TEsteira::LacoTrabalhador() {
  std::unique_lock trava(trava_);
  for (;;) {
    // Tested before the queue, so jobs still waiting at shutdown don't run and are left to the
    // destructor.
    if (encerrar_) return;
    // Repetitions that are due, or whose session ended, join the queue.
    const auto agora = Relogio::now();
    auto proxima = Relogio::time_point::max();
    for (auto it = repeticoes_.begin(); it != repeticoes_.end();) {
      // A repeat from an ended session is brought forward rather than erased, so the job itself
      // has to ask RepeticaoValidaT before sending again.
      if (it->Geracao != geracao_ || it->Quando <= agora) {
        tarefas_.push_back(std::move(it->Tarefa));
        it = repeticoes_.erase(it);
      } else {
        proxima = std::min(proxima, it->Quando);
        ++it;
      }
    }
    if (tarefas_.empty()) {
      if (proxima == Relogio::time_point::max())
        cond_.wait(trava);
      else
        cond_.wait_until(trava, proxima);
      // Start over after a wake-up: it may mean a new job, a due repeat, a new session, shutdown
      // or nothing.
      continue;
    }
    auto tarefa = std::move(tarefas_.front());
    tarefas_.pop_front();
    // The job runs unlocked, so setters, timers and the receive handler can go on while it waits
    // for an answer. It must take the lock itself when it touches shared state.
    trava.unlock();
    tarefa();
    trava.lock();
  }
}

void TEsteira::EnfileiraT(std::function<void()> tarefa) {
  // Needs the lock held. Jobs added here run in order, after those already queued.
  tarefas_.push_back(std::move(tarefa));
  cond_.notify_all();
}

// Runs an exchange on the driver's thread and returns its result. It goes ahead of
// the queued jobs, so it waits at most for the exchange in course. On the GUI thread
// the wait keeps processing events, so the answer can be received; nothing of the
// driver is touched after it, since the driver may be released meanwhile.
int TEsteira::ExecutaEsperando(std::function<int()> tarefa) {
  // A job that calls this is already on the driver's thread; queueing and waiting there would
  // block the thread on itself.
  if (std::this_thread::get_id() == trabalhador_.get_id()) return tarefa();
  // Shared because std::function needs a copyable target and a promise can't be copied. The caller
  // must not hold the lock, which is taken below and is needed by the driver thread to reach the
  // job.
  auto espera = std::make_shared<TEsteiraEspera>();
  std::future<int> futuro = espera->Resultado.get_future();
  QEventLoop laco;
  if (QThread::currentThread() == thread()) espera->Laco = &laco;
  // Saved now because the pointer is moved into the job below. That move leaves the job as sole
  // owner, so dropping the job destroys the wait object and releases this call.
  const bool gui = espera->Laco != nullptr;
  {
    std::lock_guard trava(trava_);
    tarefas_.push_front([tarefa = std::move(tarefa), espera = std::move(espera)] { espera->Define(tarefa()); });
    cond_.notify_all();
  }
  if (gui) laco.exec();
  return futuro.get();
}

void TEsteira::DefineTempos(const TemposEsteira& tempos) {
  int modelo;
  {
    std::lock_guard trava(trava_);
    tempos_ = tempos;
    // Used as a divisor for the periods below, hence at least 1.
    tempos_.Aceleracao = std::max(1, tempos.Aceleracao);
    modelo = ModeloConfigurado_;
  }
  // The new periods are applied to running timers after the lock is released, as their callbacks
  // take it.
  if (TimerComandos) TimerComandos->AjustarFiIntervalo(PeriodoComandos(modelo));
  if (TimerVigia) TimerVigia->AjustarFiIntervalo(PassoVigiaMs());
}

int TEsteira::PeriodoComandos(int modelo) const {
  // With an acceleration of 10 a period of 165 becomes 16; with 200 the integer division gives 0
  // and the floor keeps it at 1.
  return std::max(1, TabelaModelosEsteira[modelo].PeriodoComandos / tempos_.Aceleracao);
}

std::chrono::milliseconds TEsteira::PeriodoVigia() const { return PERIODO_VIGIA / tempos_.Aceleracao; }

int TEsteira::PassoVigiaMs() const { return std::max(1, PASSO_VIGIA_MS / tempos_.Aceleracao); }

// A new start, enable, model or port: an unanswered stop is no longer repeated.
void TEsteira::NovaSessaoT() {
  ++geracao_;
  // Wakes the driver thread so that it notices the stale repeats now instead of at their due time.
  cond_.notify_all();
}

// Schedules the next try of an unanswered stop (lock held).
void TEsteira::RepeteT(unsigned geracao, std::function<void()> tarefa) {
  // The session number comes from the caller and should be the one in which the stop began; taking
  // the current one here would let an old stop survive a new start.
  repeticoes_.push_back({Relogio::now() + tempos_.RepeticaoParada, geracao, std::move(tarefa)});
  cond_.notify_all();
}

// Whether a stop of that session is still to be repeated (lock held).
bool TEsteira::RepeticaoValidaT(unsigned geracao) const {
  return !encerrar_ && geracao_ == geracao && PortaAberta_;
}

// ---- public operations ---------------------------------------------------------------------------

bool TEsteira::Abre() {
  bool falhou = false;
  {
    std::lock_guard trava(trava_);
    if (Serial->Active()) {
      falhou = !PurgaPorta();
      Serial->Close();
    }
  }
  // Shown between two locked sections, so the driver thread isn't held up while the box is open.
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  std::lock_guard trava(trava_);
  // Control is off after this call: the port is reopened and the model's reset or stop is sent,
  // but Habilita must follow before speeds are driven.
  NovaSessaoT();
  ComandosAtivos_ = false;
  EstadoResposta_ = 0;
  Habilitada_ = false;
  if (!Serial->Open()) return false;
  HandlePorta_ = Serial->Handle();
  PortaAberta_ = Serial->Active();
  if (PortaAberta_) ReiniciaT();
  return Serial->Active();
}

bool TEsteira::Reinicia() {
  std::lock_guard trava(trava_);
  ReiniciaT();
  return Serial->Active();
}

void TEsteira::ReiniciaT() {
  // Needs the lock held. Control goes off first, so the command timer adds no more commands after
  // the reset.
  Habilitada_ = false;
  ComandosAtivos_ = false;
  if (Serial->Active()) {
    switch (ModeloConfigurado_) {
      case ESTEIRA_KT_10:
      case ESTEIRA_KT_12:
      case ESTEIRA_KT_16:
      case ESTEIRA_KT_ATL:
      case ESTEIRA_KT_SATL:
        if (PortaAberta_) Escreve(Byte(0xAA));
        break;
      case ESTEIRA_TRACKMASTER:
        if (PortaAberta_)
          EnfileiraT([this] {
            std::lock_guard trava(trava_);
            Escreve(Byte(0xAA));
          });
        break;
      case ESTEIRA_EG700X:
        Escreve(Byte(0xA1));
        break;
      case ESTEIRA_KELVANOR:
        ParaKelvanorT(true);
        break;
      case ESTEIRA_RT300:
        ReiniciaRT300();
        break;
      case ESTEIRA_KELVANOR_300:
        ParaKelvanor300T();
        break;
      case ESTEIRA_KR320:
        ParadaKR320();
        break;
      default:
        break;
    }
  } else {
    PortaAberta_ = false;
  }
  // Requested values, reported values and the ramp return to zero even with the port closed, so an
  // old target isn't resumed later.
  VelocidadeKT_ = 0;
  InclinacaoKT_ = 0;
  PassoRampaKT_ = 1;
  PassosRestantesKT_ = 0;
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  VelocidadeAtual_ = 0;
  InclinacaoAtual_ = 0;
  if (ModeloConfigurado_ == ESTEIRA_TRACKMASTER) Partida_ = false;
}

bool TEsteira::Habilita(bool liga) {
  std::lock_guard trava(trava_);
  // Enabling opens the port on demand; a failed open leaves the control state untouched.
  if (liga && !PortaAberta_ && !AbrePorta()) return false;
  switch (ModeloConfigurado_) {
    case ESTEIRA_TRACKMASTER:
      HabilitaTrackmasterT(liga);
      break;
    case ESTEIRA_RT300:
      HabilitaRT300(liga);
      break;
    case ESTEIRA_KR320:
      if (liga)
        PartidaKR320();
      else
        ParadaKR320();
      break;
    default:
      // For these models the flag just lets the timer send or not: switching off sends no stop
      // frame from here.
      ComandosAtivos_ = liga;
      break;
  }
  Habilitada_ = liga;
  // Disabling must not open a session, or it would cancel the repeats of the very stop it has
  // asked for.
  if (liga) NovaSessaoT();
  return true;
}

float TEsteira::SetVelocidade(float v) {
  std::lock_guard trava(trava_);
  float k = v;
  // Zero or less means stop and bypasses the minimum, while a small positive speed is raised to
  // it: with a minimum of 2.4, a request of 1.0 becomes 2.4.
  if (v <= 0)
    k = 0;
  else if (v > VelocidadeMaxima_)
    k = VelocidadeMaxima_;
  else if (v < VelocidadeMinima_)
    k = VelocidadeMinima_;
  // Stored and returned even while control is off; the model branches decide whether anything goes
  // to the treadmill.
  VelocidadeAtual_ = k;
  switch (ModeloConfigurado_) {
    case ESTEIRA_KT_10:
    case ESTEIRA_KT_12:
    case ESTEIRA_KT_16:
    case ESTEIRA_KT_ATL:
    case ESTEIRA_KT_SATL:
    case ESTEIRA_EG700X:
      PreparaRampaKT(k);
      break;
    case ESTEIRA_TRACKMASTER:
      if (Habilitada_) {
        // A positive speed ends the repeats of an earlier unanswered stop; a speed of 0 leaves
        // them running.
        if (k > 0) NovaSessaoT();
        // One waiting job serves several quick speed changes. It gets no speed as argument and so
        // depends on the stored one when it runs.
        if (!VelocidadeTrackmasterPendente_) {
          VelocidadeTrackmasterPendente_ = true;
          EnfileiraT([this] { TarefaVelocidadeTrackmaster(); });
        }
      }
      break;
    case ESTEIRA_KELVANOR:
      if (Habilitada_) VelocidadeKelvanorT(k);
      break;
    case ESTEIRA_KELVANOR_300:
      if (Habilitada_) {
        // No frame is sent here: the target is recorded and the periodic tick is switched on.
        VelocidadeEsteira_ = k;
        ComandosAtivos_ = true;
      }
      break;
    case ESTEIRA_RT300:
      VelocidadeRT300(k);
      break;
    case ESTEIRA_KR320:
      VelocidadeKR320(k);
      break;
    default:
      break;
  }
  return k;
}

float TEsteira::SetInclinacao(float g) {
  std::lock_guard trava(trava_);
  float kept = g;
  if (g > InclinacaoMaxima_)
    kept = InclinacaoMaxima_;
  else if (g < InclinacaoMinima_)
    kept = InclinacaoMinima_;
  InclinacaoAtual_ = kept;
  switch (ModeloConfigurado_) {
    case ESTEIRA_KT_10:
    case ESTEIRA_KT_12:
    case ESTEIRA_KT_16:
    case ESTEIRA_KT_ATL:
    case ESTEIRA_KT_SATL:
    case ESTEIRA_EG700X:
      // Counts half percents: 7.3 gives 15.1, cut to 15, which stands for 7.5.
      InclinacaoKT_ = static_cast<std::uint8_t>(std::trunc(static_cast<double>(kept) * 2.0 + 0.5));
      break;
    case ESTEIRA_TRACKMASTER:
      if (Habilitada_) {
        // A later speed goes after this grade, not into a speed job queued before it.
        VelocidadeTrackmasterPendente_ = false;
        // The frame is built now and captured, so each queued grade keeps its own value, unlike
        // the speed job.
        EnfileiraT([this, quadro = P::QuadroTrackmaster(0xA4, kept)] {
          std::lock_guard trava(trava_);
          Escreve(quadro);
        });
      }
      break;
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      if (Habilitada_) {
        InclinacaoEsteira_ = kept;
        ComandosAtivos_ = true;
      }
      break;
    case ESTEIRA_RT300:
      InclinacaoRT300(kept);
      break;
    case ESTEIRA_KR320:
      InclinacaoKR320(kept);
      break;
    default:
      break;
  }
  return kept;
}

int TEsteira::SetPorta(int n) {
  bool falhou = false;
  {
    std::lock_guard trava(trava_);
    if (PortaAberta_) {
      falhou = !PurgaPorta();
      Serial->Close();
      // PortaAberta_ otherwise stays true across the close, as a note to reopen on the new port
      // number below. After a failed purge it is cleared and the port stays closed.
      if (falhou) PortaAberta_ = false;
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  std::lock_guard trava(trava_);
  NovaSessaoT();
  Serial->SetPortNum(n);
  NumeroPorta_ = n;
  SemResposta_ = false;
  if (PortaAberta_) AbrePorta();
  return n;
}

int TEsteira::SetModelo(int m) {
  {
    std::lock_guard trava(trava_);
    // Choosing the current model again changes nothing, so running timers and the session survive.
    if (m == ModeloConfigurado_) return m;
  }
  if (m < 0 || m >= NUMERO_MODELOS_ESTEIRA) {
    MostraMensagem(QString("Modelo de esteira desconhecido (%1).").arg(m), "Atenção!", MB_OK,
                   IconeDialogo::Aviso);
    return ModeloConfigurado();
  }
  const DadosModeloEsteira& dados = TabelaModelosEsteira[m];
  // Timers are released outside the lock: a callback in flight may be waiting for it.
  TimerComandos.reset();
  TimerVigia.reset();
  bool falhou = false;
  {
    std::lock_guard trava(trava_);
    VelocidadeMaxima_ = dados.VelocidadeMaxima;
    VelocidadeMinima_ = dados.VelocidadeMinima;
    InclinacaoMaxima_ = dados.InclinacaoMaxima;
    InclinacaoMinima_ = 0;
    if (PortaAberta_) {
      // The test is on the new model, not the one being left. As in SetPorta, PortaAberta_ stays
      // true over the close to ask for the reopening.
      if (m == ESTEIRA_KELVANOR_300) falhou = !PurgaPorta();
      Serial->Close();
      if (falhou) PortaAberta_ = false;
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  {
    std::lock_guard trava(trava_);
    // Baud rate, parity and control lines are set while the port is closed, before it is opened
    // for the new model.
    AjustaLinha(m);
    if (PortaAberta_) AbrePorta();
    NovaSessaoT();
    ModeloConfigurado_ = m;
    SemResposta_ = false;
    // Models without a command timer get false here even while control is on.
    ComandosAtivos_ = dados.PeriodoComandos > 0 && Habilitada_;
    if (m == ESTEIRA_EG700X) {
      // Forgets the answer still awaited from before the change, so a late byte can't confirm an
      // old value.
      RespostaEsperada_ = 0;
      InstanteEnvio_ = {};
      TimeoutsEG700X_ = 0;
      VelocidadeEnviada_ = 0;
      InclinacaoEnviada_ = 0;
    }
    if (dados.Vigia) {
      EstadoResposta_ = 0;
      Resposta_.clear();
      ErroRespostaKR320_ = false;
    }
  }
  // The timers are created after the model and its state are in place, so their first tick already
  // works for the new model.
  if (dados.PeriodoComandos > 0) {
    TimerComandos = std::make_unique<TDvlTimer>(nullptr, PeriodoComandos(m),
                                                [this](TDvlTimer*) { OnTimerComandos(); });
    TimerComandos->Habilitar();
  }
  if (dados.Vigia) {
    TimerVigia = std::make_unique<TDvlTimer>(nullptr, PassoVigiaMs(), [this](TDvlTimer*) { OnTimerVigia(); });
    TimerVigia->Habilitar();
  }
  std::lock_guard trava(trava_);
  // Control that was on carries over differently: the RT300 is enabled again at once, while the
  // KR320 is sent a stop.
  if (Habilitada_ && m == ESTEIRA_RT300) HabilitaRT300(true);
  if (Habilitada_ && m == ESTEIRA_KR320) ParadaKR320();
  return ModeloConfigurado_;
}

int TEsteira::EnviaComandoK300(const std::uint8_t* bytes, int quantidade) {
  // Makes a copy of the bytes, so the job doesn't depend on the caller's buffer.
  const QByteArray quadro(reinterpret_cast<const char*>(bytes), quantidade);
  return ExecutaEsperando([this, quadro] { return EnviaK300(quadro); });
}

int TEsteira::AvisaReservatorioCheio() {
  return ExecutaEsperando([this] { return EnviaK300(P::QuadroKelvanor300('l', 0)); });
}

int TEsteira::Lubrifica() {
  return ExecutaEsperando([this] { return EnviaK300(P::QuadroKelvanor300('L', 0)); });
}

float TEsteira::VelocidadeMaxima() const {
  std::lock_guard trava(trava_);
  return VelocidadeMaxima_;
}
float TEsteira::VelocidadeMinima() const {
  std::lock_guard trava(trava_);
  return VelocidadeMinima_;
}
float TEsteira::InclinacaoMaxima() const {
  std::lock_guard trava(trava_);
  return InclinacaoMaxima_;
}
float TEsteira::VelocidadeAtual() const {
  std::lock_guard trava(trava_);
  return VelocidadeAtual_;
}
float TEsteira::InclinacaoAtual() const {
  std::lock_guard trava(trava_);
  return InclinacaoAtual_;
}
float TEsteira::VelocidadeEsteira() const {
  // On the EG700X this value changes when the treadmill confirms a speed, whereas VelocidadeAtual
  // gives the last clamped request.
  std::lock_guard trava(trava_);
  return VelocidadeEsteira_;
}
float TEsteira::InclinacaoEsteira() const {
  std::lock_guard trava(trava_);
  return InclinacaoEsteira_;
}
bool TEsteira::Habilitada() const {
  std::lock_guard trava(trava_);
  return Habilitada_;
}
bool TEsteira::PortaAberta() const {
  std::lock_guard trava(trava_);
  return PortaAberta_;
}
bool TEsteira::Partida() const {
  std::lock_guard trava(trava_);
  return Partida_;
}
bool TEsteira::SemResposta() const {
  std::lock_guard trava(trava_);
  return SemResposta_;
}
int TEsteira::ModeloConfigurado() const {
  std::lock_guard trava(trava_);
  return ModeloConfigurado_;
}
int TEsteira::NumeroPorta() const {
  std::lock_guard trava(trava_);
  return NumeroPorta_;
}
std::uint8_t TEsteira::StatusResposta() const {
  std::lock_guard trava(trava_);
  return StatusResposta_;
}

// ---- receive handler (GUI thread) ------------------------------------------------------------------

void TEsteira::TrataRecepcao() {
  // Filled under the lock and delivered after it, so the owner's callback can call the driver's
  // methods.
  QByteArray resposta;
  {
    std::lock_guard trava(trava_);
    const QByteArray dados = Serial->ReadAll();
    if (dados.isEmpty()) return;
    switch (ModeloConfigurado_) {
      case ESTEIRA_EG700X:
        // The first byte of the block decides. 0xB3 confirms the speed and 0xB4 the grade, and the
        // value sent then becomes the treadmill's value.
        if (RespostaEsperada_ != 0 && static_cast<std::uint8_t>(dados[0]) == RespostaEsperada_) {
          if (RespostaEsperada_ == 0xB3) VelocidadeEsteira_ = VelocidadeEnviada_;
          if (RespostaEsperada_ == 0xB4) InclinacaoEsteira_ = InclinacaoEnviada_;
          RespostaEsperada_ = 0;
          TimeoutsEG700X_ = 0;
          SemResposta_ = false;
        }
        break;
      case ESTEIRA_TRACKMASTER:
        UltimoByteTrackmaster_ = static_cast<std::uint8_t>(dados.back());
        // What was received is written straight back, and its last byte is kept.
        Escreve(dados);
        break;
      case ESTEIRA_KELVANOR:
        for (char c : dados) {
          // State 10 means that a status byte is awaited. The first byte takes it and resets the
          // state, so the rest of the block is ignored.
          if (EstadoResposta_ == 10) {
            StatusResposta_ = static_cast<std::uint8_t>(c);
            EstadoResposta_ = 0;
          }
        }
        break;
      case ESTEIRA_KELVANOR_300:
        // The buffer grows to 1000 bytes at most, and the excess is discarded. With no request
        // open (state 0) the content is dropped just below.
        BufferResposta_.append(dados.left(std::max<qsizetype>(0, 1000 - BufferResposta_.size())));
        if (EstadoResposta_ == 0) {
          BufferResposta_.clear();
        } else if (EstadoResposta_ == 10 && BufferResposta_.size() >= 5) {
          // Five bytes complete the answer, which may arrive over several calls; its third byte is
          // the status.
          resposta = BufferResposta_;
          StatusResposta_ = static_cast<std::uint8_t>(BufferResposta_[2]);
          EstadoResposta_ = 0;
          BufferResposta_.clear();
        }
        break;
      case ESTEIRA_RT300:
      case ESTEIRA_KR320: {
        // Bytes after an answer that released the next frame are not that frame's answer.
        const unsigned enviados = QuadrosEnviados_;
        for (char c : dados) {
          if (QuadrosEnviados_ != enviados) break;
          if (ModeloConfigurado_ == ESTEIRA_RT300)
            RecebeRT300(static_cast<std::uint8_t>(c));
          else
            RecebeKR320(static_cast<std::uint8_t>(c));
        }
        break;
      }
      default:
        break;
    }
  }
  // Wakes jobs on the driver's thread that wait for the state changed above.
  cond_.notify_all();
  if (!resposta.isEmpty() && OnResposta)
    OnResposta(this, reinterpret_cast<const std::uint8_t*>(resposta.constData()),
               static_cast<int>(resposta.size()));
}

// ---- timers ----------------------------------------------------------------------------------------

void TEsteira::OnTimerComandos() {
  std::lock_guard trava(trava_);
  // The timer keeps running while control is off; this flag is what silences it.
  if (!ComandosAtivos_) return;
  switch (ModeloConfigurado_) {
    case ESTEIRA_EG700X:
      TickEG700X();
      break;
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      // The exchange waits for answers: it runs on the driver's thread, one tick at a time.
      if (!TickPendente_) {
        // With an exchange longer than the period, further ticks are skipped instead of piling up
        // in the queue.
        TickPendente_ = true;
        // The model is captured at the tick, so a change before the job runs doesn't switch it to
        // the other exchange.
        EnfileiraT([this, modelo = ModeloConfigurado_] {
          if (modelo == ESTEIRA_KELVANOR)
            TickKelvanor();
          else
            TickKelvanor300();
        });
      }
      break;
    default:
      if (ModeloKT(ModeloConfigurado_)) TickKT();
      break;
  }
}

void TEsteira::OnTimerVigia() {
  // Held during the whole check, so neither the model nor the answer state can change between the
  // test and the watchdog's work.
  std::lock_guard trava(trava_);
  if (ModeloConfigurado_ == ESTEIRA_RT300) VigiaRT300();
  if (ModeloConfigurado_ == ESTEIRA_KR320) VigiaKR320();
}
