#include "TEsteira.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

#include "Dialogs.h"
#include "DvlTimer.h"
#include "ProtocoloEsteira.h"

using namespace std::chrono_literals;
namespace P = ProtocoloEsteira;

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
constexpr auto PERIODO_VIGIA = 1500ms;
constexpr int PASSO_VIGIA_MS = 100;  // the watchdog looks at the deadline this often
constexpr int TENTATIVAS_VIGIA = 3;
constexpr std::uint8_t STATUS_RECUSA = 0x15;

// Command codes of the queued protocols.
constexpr int CMD_VELOCIDADE = 10;
constexpr int CMD_INCLINACAO = 20;
constexpr int CMD_HABILITA = 30;  // RT300 enable/disable; KR320 start
constexpr int CMD_PARA = 40;      // RT300 reset; KR320 stop

const char* const MSG_PORTA_PERDIDA =
    "A comunicação com a porta serial da esteira foi perdida. \nVerifique a conexão e click em Controles -> "
    "Reiniciar Esteira.";
const char* const MSG_DESCONECTADA = "A esteira foi desconectada indevidamente, verifique a conexão.";
const char* const MSG_DESCONECTADA_FIM =
    "A esteira foi desconectada indevidamente, pressione OK para fechar o TOLVEX.";

QByteArray Byte(std::uint8_t b) { return QByteArray(1, static_cast<char>(b)); }
bool ModeloKT(int m) { return m >= ESTEIRA_KT_10 && m <= ESTEIRA_KT_SATL; }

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
    if (Definido) return;
    Definido = true;
    Resultado.set_value(valor);
    if (Laco) QMetaObject::invokeMethod(Laco, &QEventLoop::quit, Qt::QueuedConnection);
  }
};
}  // namespace

TEsteira::TEsteira(QObject* owner) : QObject(owner), Serial(new TVaComm(this)) {
  Serial->SetPortNum(1);
  Serial->OnRxChar = [this](TVaComm*, int) { TrataRecepcao(); };
  trabalhador_ = std::thread([this] { LacoTrabalhador(); });
}

TEsteira::~TEsteira() {
  {
    std::lock_guard trava(trava_);
    Habilitada_ = false;
    ComandosAtivos_ = false;
    EstadoResposta_ = 0;
    encerrar_ = true;
  }
  cond_.notify_all();
  TimerComandos.reset();
  TimerVigia.reset();
  trabalhador_.join();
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
    if (Serial->Active() && Serial->Handle() == HandlePorta_) {
      falhou = !PurgaPorta();
      Serial->Close();
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA_FIM);
}

// ---- port ----------------------------------------------------------------------------------------

bool TEsteira::Escreve(const QByteArray& bytes) {
  if (!Serial->Active()) return false;
  if (Serial->WriteBuf(bytes.constData(), static_cast<int>(bytes.size())) < 0) {
    PortaPerdidaT();
    return false;
  }
  return true;
}

bool TEsteira::PurgaPorta() {
  const bool entrada = Serial->PurgeRead();
  return Serial->PurgeWrite() && entrada;
}

bool TEsteira::AbrePorta() {
  const bool abriu = Serial->Open();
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
  if (dados.DtrRts != LinhasControle::NaoAjusta) {
    const bool liga = dados.DtrRts == LinhasControle::Ligadas;
    Serial->SetDTR(liga);
    Serial->SetRTS(liga);
  }
}

// The port failed under the driver: automatic control goes off and nothing more is sent.
void TEsteira::PortaPerdidaT() {
  const bool controlando = PortaAberta_ && Habilitada_;
  if (!controlando && !PortaAberta_) return;
  PortaAberta_ = false;
  Habilitada_ = false;
  ComandosAtivos_ = false;
  QMetaObject::invokeMethod(
      this,
      [this, controlando] {
        {
          std::lock_guard trava(trava_);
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
  ++QuadrosEnviados_;
}

void TEsteira::MostraDesconexao(const char* texto) {
  MostraMensagem(QString::fromUtf8(texto), "Tolvex", MB_OK, IconeDialogo::Informacao);
}

// ---- driver thread ---------------------------------------------------------------------------

void TEsteira::LacoTrabalhador() {
  std::unique_lock trava(trava_);
  for (;;) {
    if (encerrar_) return;
    // Repetitions that are due, or whose session ended, join the queue.
    const auto agora = Relogio::now();
    auto proxima = Relogio::time_point::max();
    for (auto it = repeticoes_.begin(); it != repeticoes_.end();) {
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
      continue;
    }
    auto tarefa = std::move(tarefas_.front());
    tarefas_.pop_front();
    trava.unlock();
    tarefa();
    trava.lock();
  }
}

void TEsteira::EnfileiraT(std::function<void()> tarefa) {
  tarefas_.push_back(std::move(tarefa));
  cond_.notify_all();
}

// Runs an exchange on the driver's thread and returns its result. It goes ahead of
// the queued jobs, so it waits at most for the exchange in course. On the GUI thread
// the wait keeps processing events, so the answer can be received; nothing of the
// driver is touched after it, since the driver may be released meanwhile.
int TEsteira::ExecutaEsperando(std::function<int()> tarefa) {
  if (std::this_thread::get_id() == trabalhador_.get_id()) return tarefa();
  auto espera = std::make_shared<TEsteiraEspera>();
  std::future<int> futuro = espera->Resultado.get_future();
  QEventLoop laco;
  if (QThread::currentThread() == thread()) espera->Laco = &laco;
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
    tempos_.Aceleracao = std::max(1, tempos.Aceleracao);
    modelo = ModeloConfigurado_;
  }
  if (TimerComandos) TimerComandos->AjustarFiIntervalo(PeriodoComandos(modelo));
  if (TimerVigia) TimerVigia->AjustarFiIntervalo(PassoVigiaMs());
}

int TEsteira::PeriodoComandos(int modelo) const {
  return std::max(1, TabelaModelosEsteira[modelo].PeriodoComandos / tempos_.Aceleracao);
}

std::chrono::milliseconds TEsteira::PeriodoVigia() const { return PERIODO_VIGIA / tempos_.Aceleracao; }

int TEsteira::PassoVigiaMs() const { return std::max(1, PASSO_VIGIA_MS / tempos_.Aceleracao); }

// A new start, enable, model or port: an unanswered stop is no longer repeated.
void TEsteira::NovaSessaoT() {
  ++geracao_;
  cond_.notify_all();
}

// Schedules the next try of an unanswered stop (lock held).
void TEsteira::RepeteT(unsigned geracao, std::function<void()> tarefa) {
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
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  std::lock_guard trava(trava_);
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
      ComandosAtivos_ = liga;
      break;
  }
  Habilitada_ = liga;
  if (liga) NovaSessaoT();
  return true;
}

float TEsteira::SetVelocidade(float v) {
  std::lock_guard trava(trava_);
  float k = v;
  if (v <= 0)
    k = 0;
  else if (v > VelocidadeMaxima_)
    k = VelocidadeMaxima_;
  else if (v < VelocidadeMinima_)
    k = VelocidadeMinima_;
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
        if (k > 0) NovaSessaoT();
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
      InclinacaoKT_ = static_cast<std::uint8_t>(std::trunc(static_cast<double>(kept) * 2.0 + 0.5));
      break;
    case ESTEIRA_TRACKMASTER:
      if (Habilitada_) {
        // A later speed goes after this grade, not into a speed job queued before it.
        VelocidadeTrackmasterPendente_ = false;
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
      if (falhou) PortaAberta_ = false;
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  std::lock_guard trava(trava_);
  NovaSessaoT();
  Serial->SetPortNum(n);
  NumeroPorta_ = n;
  if (PortaAberta_) AbrePorta();
  return n;
}

int TEsteira::SetModelo(int m) {
  {
    std::lock_guard trava(trava_);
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
      if (m == ESTEIRA_KELVANOR_300) falhou = !PurgaPorta();
      Serial->Close();
      if (falhou) PortaAberta_ = false;
    }
  }
  if (falhou) MostraDesconexao(MSG_DESCONECTADA);
  {
    std::lock_guard trava(trava_);
    AjustaLinha(m);
    if (PortaAberta_) AbrePorta();
    NovaSessaoT();
    ModeloConfigurado_ = m;
    ComandosAtivos_ = dados.PeriodoComandos > 0 && Habilitada_;
    if (m == ESTEIRA_EG700X) {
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
  if (Habilitada_ && m == ESTEIRA_RT300) HabilitaRT300(true);
  if (Habilitada_ && m == ESTEIRA_KR320) ParadaKR320();
  return ModeloConfigurado_;
}

int TEsteira::EnviaComandoK300(const std::uint8_t* bytes, int quantidade) {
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
  QByteArray resposta;
  {
    std::lock_guard trava(trava_);
    const QByteArray dados = Serial->ReadAll();
    if (dados.isEmpty()) return;
    switch (ModeloConfigurado_) {
      case ESTEIRA_EG700X:
        if (RespostaEsperada_ != 0 && static_cast<std::uint8_t>(dados[0]) == RespostaEsperada_) {
          if (RespostaEsperada_ == 0xB3) VelocidadeEsteira_ = VelocidadeEnviada_;
          if (RespostaEsperada_ == 0xB4) InclinacaoEsteira_ = InclinacaoEnviada_;
          RespostaEsperada_ = 0;
          TimeoutsEG700X_ = 0;
        }
        break;
      case ESTEIRA_TRACKMASTER:
        UltimoByteTrackmaster_ = static_cast<std::uint8_t>(dados.back());
        Escreve(dados);
        break;
      case ESTEIRA_KELVANOR:
        for (char c : dados) {
          if (EstadoResposta_ == 10) {
            StatusResposta_ = static_cast<std::uint8_t>(c);
            EstadoResposta_ = 0;
          }
        }
        break;
      case ESTEIRA_KELVANOR_300:
        BufferResposta_.append(dados.left(std::max<qsizetype>(0, 1000 - BufferResposta_.size())));
        if (EstadoResposta_ == 0) {
          BufferResposta_.clear();
        } else if (EstadoResposta_ == 10 && BufferResposta_.size() >= 5) {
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
  cond_.notify_all();
  if (!resposta.isEmpty() && OnResposta)
    OnResposta(this, reinterpret_cast<const std::uint8_t*>(resposta.constData()),
               static_cast<int>(resposta.size()));
}

// ---- timers ----------------------------------------------------------------------------------------

void TEsteira::OnTimerComandos() {
  std::lock_guard trava(trava_);
  if (!ComandosAtivos_) return;
  switch (ModeloConfigurado_) {
    case ESTEIRA_EG700X:
      TickEG700X();
      break;
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      // The exchange waits for answers: it runs on the driver's thread, one tick at a time.
      if (!TickPendente_) {
        TickPendente_ = true;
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
  std::lock_guard trava(trava_);
  if (ModeloConfigurado_ == ESTEIRA_RT300) VigiaRT300();
  if (ModeloConfigurado_ == ESTEIRA_KR320) VigiaKR320();
}

// ---- KT and EG700X -------------------------------------------------------------------------------

void TEsteira::PreparaRampaKT(float k) {
  const double f = ModeloConfigurado_ <= ESTEIRA_KT_16 ? k * 15.0 : k * 10.0;
  const double d = f - VelocidadeKT_;
  PassoRampaKT_ = d >= 0 ? 1 : -1;
  PassosRestantesKT_ = static_cast<int>(std::trunc(d / PassoRampaKT_ + 0.5));
}

void TEsteira::TickKT() {
  if (Habilitada_) {
    if (PassosRestantesKT_ > 0) {
      VelocidadeKT_ = static_cast<std::int16_t>(VelocidadeKT_ + PassoRampaKT_);
      --PassosRestantesKT_;
    }
    Escreve(P::QuadroKT(ModeloConfigurado_, VelocidadeKT_, InclinacaoKT_));
  }
  VelocidadeEsteira_ = ModeloConfigurado_ <= ESTEIRA_KT_16 ? VelocidadeKT_ / 15.0f : VelocidadeKT_ * 0.1f;
  InclinacaoEsteira_ = InclinacaoAtual_;
}

void TEsteira::TickEG700X() {
  if (!Habilitada_) return;
  if (RespostaEsperada_ != 0 && Relogio::now() - InstanteEnvio_ > 1000ms / tempos_.Aceleracao) {
    if (TimeoutsEG700X_ >= 3) {
      TimeoutsEG700X_ = 0;
      Habilitada_ = false;
      AvisaFalhaT(FalhaEsteira::ControleDesligado);
    } else {
      ++TimeoutsEG700X_;
      RespostaEsperada_ = 0;
    }
  }
  if (RespostaEsperada_ != 0) return;
  // Ramps step by 0.1: any change above half of that is sent.
  if (std::fabs(VelocidadeAtual_ - VelocidadeEsteira_) > 0.05f) {
    VelocidadeEnviada_ = VelocidadeAtual_;
    EnviaTextoEG700X(P::TextoEG700X(0xA3, P::VelocidadeEG700X(VelocidadeEnviada_)));
  } else if (std::fabs(InclinacaoAtual_ - InclinacaoEsteira_) > 0.05f) {
    InclinacaoEnviada_ = InclinacaoAtual_;
    EnviaTextoEG700X(P::TextoEG700X(0xA4, P::InclinacaoEG700X(InclinacaoEnviada_)));
  }
}

void TEsteira::EnviaTextoEG700X(const QByteArray& texto) {
  if (!PortaAberta_) return;
  if (!Escreve(texto)) return;
  RespostaEsperada_ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(texto[0]) + 0x10);
  InstanteEnvio_ = Relogio::now();
}

// ---- Trackmaster (driver thread) -----------------------------------------------------------------

// Writes one byte and waits for any answer; 0 when none came.
std::uint8_t TEsteira::ConsultaTrackmaster(std::uint8_t byte, std::chrono::milliseconds espera) {
  std::unique_lock trava(trava_);
  UltimoByteTrackmaster_ = 0;
  if (!Escreve(Byte(byte))) return 0;
  cond_.wait_for(trava, espera,
                 [this] { return encerrar_ || UltimoByteTrackmaster_ != 0; });
  return UltimoByteTrackmaster_;
}

void TEsteira::HabilitaTrackmasterT(bool liga) {
  if (liga || !Habilitada_) return;
  EnfileiraT([this] {
    const unsigned geracao = [this] {
      std::lock_guard trava(trava_);
      return geracao_;
    }();
    DesligaTrackmaster(geracao);
  });
}

// One try of the stop on disable; unanswered, it is tried again later.
void TEsteira::DesligaTrackmaster(unsigned geracao) {
  const auto espera = [this] {
    std::lock_guard trava(trava_);
    return tempos_.EsperaParadaTrackmaster;
  }();
  const std::uint8_t estado = ConsultaTrackmaster(0xC0, espera);
  bool parou = estado != 0;
  if (estado == '3') parou = ParadaTrackmaster(3 * espera, espera);
  std::lock_guard trava(trava_);
  if (parou) {
    Partida_ = false;
    Escreve(P::QuadroTrackmaster(0xA4, 0));
    return;
  }
  AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
  RepeteT(geracao, [this, geracao] {
    {
      std::lock_guard t(trava_);
      if (!RepeticaoValidaT(geracao)) return;
    }
    DesligaTrackmaster(geracao);
  });
}

// Repeats the stop until the treadmill confirms it or the limit passes.
bool TEsteira::ParadaTrackmaster(std::chrono::milliseconds limite, std::chrono::milliseconds espera) {
  const auto fim = Relogio::now() + limite;
  do {
    if (ConsultaTrackmaster(0xA2, espera) == 0xB2) return true;
    std::lock_guard trava(trava_);
    if (encerrar_ || !PortaAberta_) return false;
  } while (Relogio::now() < fim);
  return false;
}

void TEsteira::TarefaVelocidadeTrackmaster() {
  std::unique_lock trava(trava_);
  VelocidadeTrackmasterPendente_ = false;
  if (!Habilitada_) return;
  const unsigned geracao = geracao_;
  const auto espera = tempos_.EsperaTrackmaster;
  if (VelocidadeAtual_ > 0) {
    if (!Partida_) {
      trava.unlock();
      const auto inicio = Relogio::now();
      for (;;) {
        if (ConsultaTrackmaster(0xC0, espera) == '1') break;
        std::lock_guard t(trava_);
        if (!Habilitada_ || encerrar_ || VelocidadeAtual_ <= 0 || ModeloConfigurado_ != ESTEIRA_TRACKMASTER ||
            Relogio::now() - inicio >= 50000ms)
          break;
      }
      bool respondeu = false;
      bool enviou = false;
      const auto inicioPartida = Relogio::now();
      for (;;) {
        {
          std::lock_guard t(trava_);
          if (!Habilitada_ || encerrar_ || VelocidadeAtual_ <= 0 || ModeloConfigurado_ != ESTEIRA_TRACKMASTER)
            break;
        }
        enviou = true;
        if (ConsultaTrackmaster(0xA1, espera) == 0xB1) {
          respondeu = true;
          break;
        }
        if (Relogio::now() - inicioPartida >= 3000ms) break;
      }
      trava.lock();
      // A start that was sent is taken as possible, so that a later stop is always sent.
      if (enviou && Habilitada_) Partida_ = true;
      if (enviou && !respondeu) AvisaFalhaT(FalhaEsteira::PartidaSemResposta);
    }
    if (Habilitada_ && VelocidadeAtual_ > 0)
      Escreve(P::QuadroTrackmaster(0xA3, std::max(VelocidadeAtual_, VelocidadeMinima_)));
    return;
  }
  if (!Partida_) return;
  trava.unlock();
  ParaCorreiaTrackmaster(geracao);
}

// One try of the speed-0 stop; unanswered, it is tried again later.
void TEsteira::ParaCorreiaTrackmaster(unsigned geracao) {
  const auto [limite, espera] = [this] {
    std::lock_guard trava(trava_);
    return std::pair(tempos_.EsperaParadaTrackmaster, tempos_.EsperaTrackmaster);
  }();
  const bool parou = ParadaTrackmaster(limite, espera);
  std::lock_guard trava(trava_);
  if (parou) {
    Partida_ = false;
    return;
  }
  AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
  RepeteT(geracao, [this, geracao] {
    {
      std::lock_guard t(trava_);
      if (!RepeticaoValidaT(geracao)) return;
    }
    ParaCorreiaTrackmaster(geracao);
  });
}

// ---- Kelvanor (driver thread) ------------------------------------------------------------------

int TEsteira::EsperaResposta(std::unique_lock<std::mutex>& trava) {
  cond_.wait_for(trava, tempos_.EsperaResposta, [this] { return encerrar_ || EstadoResposta_ != 10; });
  if (EstadoResposta_ != 10) return StatusResposta_ == STATUS_RECUSA ? ENVIO_RECUSADO : ENVIO_RESPONDIDO;
  EstadoResposta_ = 0;
  return ENVIO_SEM_RESPOSTA;
}

int TEsteira::EnviaComandoKelvanor(const QByteArray& quadro) {
  std::unique_lock trava(trava_);
  DescartaEntrada();
  EstadoResposta_ = 10;
  if (!Escreve(quadro)) {
    EstadoResposta_ = 0;
    return ENVIO_PORTA_PERDIDA;
  }
  return EsperaResposta(trava);
}

int TEsteira::EnviaK300(const QByteArray& quadro) {
  std::unique_lock trava(trava_);
  if (!Serial->Active() || Serial->LinhaPerdida()) {
    PortaPerdidaT();
    PortaAberta_ = false;
    return ENVIO_PORTA_INUTILIZAVEL;
  }
  DescartaEntrada();
  if (!Serial->PurgeWrite() || !Escreve(quadro)) {
    PortaPerdidaT();
    return ENVIO_PORTA_PERDIDA;
  }
  BufferResposta_.clear();
  EstadoResposta_ = 10;
  return EsperaResposta(trava);
}

void TEsteira::ParaKelvanorT(bool repete) {
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  Partida_ = false;
  ComandosAtivos_ = false;
  EstadoResposta_ = 0;
  EnfileiraParadaKelvanorT(false, repete);
}

// Queues the stop frame, sent again while unanswered when it repeats. Ticks send nothing
// while it waits: what they would send was commanded after it.
void TEsteira::EnfileiraParadaKelvanorT(bool modelo300, bool repete) {
  ++ParadasPendentes_;
  const unsigned geracao = geracao_;
  EnfileiraT([this, modelo300, repete, geracao] { ParadaKelvanor(modelo300, repete, geracao); });
}

// One try of a queued stop; unanswered, it waits off the queue for its next try.
void TEsteira::ParadaKelvanor(bool modelo300, bool repete, unsigned geracao) {
  const int resultado = modelo300 ? EnviaK300(P::QuadroKelvanor300('T', 0))
                                  : EnviaComandoKelvanor(P::QuadroKelvanor('T', 0));
  std::lock_guard trava(trava_);
  if (resultado == ENVIO_SEM_RESPOSTA && repete) {
    AvisaFalhaT(FalhaEsteira::ParadaSemResposta);
    RepeteT(geracao, [this, modelo300, geracao] {
      {
        std::lock_guard t(trava_);
        if (!RepeticaoValidaT(geracao)) {
          --ParadasPendentes_;
          return;
        }
      }
      ParadaKelvanor(modelo300, true, geracao);
    });
    return;
  }
  --ParadasPendentes_;
}

void TEsteira::VelocidadeKelvanorT(float k) {
  if (!Partida_) {
    // The first speed after a reset stops the belt first (grade 0); the ticks start
    // once it answered.
    ParaKelvanorT(false);
    Habilitada_ = true;
    VelocidadeEsteira_ = k;
    Partida_ = true;
    EnfileiraT([this] {
      std::lock_guard trava(trava_);
      if (Habilitada_ && Partida_) ComandosAtivos_ = true;
    });
    return;
  }
  VelocidadeEsteira_ = k;
  ComandosAtivos_ = true;
}

void TEsteira::ParaKelvanor300T() {
  ComandosAtivos_ = false;
  EstadoResposta_ = 0;
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  EnfileiraParadaKelvanorT(true, true);
}

void TEsteira::TickKelvanor() {
  int inclinacao = 0;
  {
    std::lock_guard trava(trava_);
    TickPendente_ = false;
    if (!Habilitada_ || ParadasPendentes_ > 0 || ModeloConfigurado_ != ESTEIRA_KELVANOR) return;
    inclinacao = P::CodigoInclinacaoKelvanor(InclinacaoEsteira_);
  }
  EnviaComandoKelvanor(P::QuadroKelvanor('R', inclinacao));
  int velocidade = 0;
  {
    std::lock_guard trava(trava_);
    if (!Habilitada_ || ParadasPendentes_ > 0) return;
    velocidade = P::CodigoVelocidadeKelvanor(VelocidadeEsteira_);
  }
  EnviaComandoKelvanor(P::QuadroKelvanor('Q', velocidade));
}

void TEsteira::TickKelvanor300() {
  int a = 0;
  int b = 0;
  {
    std::lock_guard trava(trava_);
    TickPendente_ = false;
    if (!Habilitada_ || ParadasPendentes_ > 0 || ModeloConfigurado_ != ESTEIRA_KELVANOR_300) return;
    a = P::Decimos(VelocidadeEsteira_);
    b = P::Decimos(InclinacaoEsteira_);
  }
  if (EnviaK300(P::QuadroKelvanor300('Q', a)) == ENVIO_PORTA_PERDIDA) return;
  {
    std::lock_guard trava(trava_);
    if (!Habilitada_ || ParadasPendentes_ > 0) return;
  }
  EnviaK300(P::QuadroKelvanor300('R', b));
}

// ---- RT300 Pro (lock held) -----------------------------------------------------------------------

// Sends a framed command with a fresh answer parser (lock held).
void TEsteira::ReenviaQuadro(const QByteArray& quadro) {
  DescartaEntrada();
  Resposta_.clear();
  EstadoResposta_ = 10;
  Escreve(quadro);
}

// The console is told once that the treadmill stopped answering (lock held).
void TEsteira::AvisaSemResposta() {
  if (AvisouSemResposta_) return;
  AvisouSemResposta_ = true;
  AvisaFalhaT(FalhaEsteira::ComandoSemResposta);
}

void TEsteira::EnviaQuadroRT300(const QByteArray& quadro) {
  QuadroRT300_ = quadro;
  ReenviaQuadro(quadro);
  TentativasRT300_ = 0;
  OcupadaRT300_ = true;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
}

void TEsteira::CorridaRT300(float v, float g) {
  QByteArray dados;
  dados.append(static_cast<char>(P::CodigoVelocidadeRT300(v)));
  dados.append(static_cast<char>(P::CodigoInclinacaoRT300(g)));
  EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_CORRER, dados));
}

// A queued command keeps the speed and grade as they were when it was given, so the
// belt goes through the commands in order and never back to an older value.
void TEsteira::VelocidadeRT300(float k) {
  if (k == 0) {
    HabilitaRT300(false);
    return;
  }
  VelocidadeEsteira_ = k;
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_VELOCIDADE, k, InclinacaoEsteira_, false});
  else
    CorridaRT300(k, InclinacaoEsteira_);
}

void TEsteira::InclinacaoRT300(float g) {
  InclinacaoEsteira_ = g;
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_INCLINACAO, VelocidadeEsteira_, g, false});
  else if (VelocidadeEsteira_ > 0)
    CorridaRT300(VelocidadeEsteira_, g);
}

void TEsteira::HabilitaRT300(bool liga) {
  if (!liga) {
    VelocidadeEsteira_ = 0;
    InclinacaoEsteira_ = 0;
  }
  if (OcupadaRT300_)
    FilaRT300_.push_back({CMD_HABILITA, VelocidadeEsteira_, InclinacaoEsteira_, liga});
  else if (liga)
    CorridaRT300(VelocidadeEsteira_, InclinacaoEsteira_);
  else
    EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_PARAR));
}

void TEsteira::ReiniciaRT300() {
  VelocidadeEsteira_ = 0;
  InclinacaoEsteira_ = 0;
  Habilitada_ = false;
  if (OcupadaRT300_) {
    FilaRT300_.clear();
    FilaRT300_.push_back({CMD_PARA, 0, 0, false});
    return;
  }
  EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_REINICIAR));
}

void TEsteira::RecebeRT300(std::uint8_t byte) {
  auto guarda = [&] {
    if (Resposta_.size() < 10) Resposta_.append(static_cast<char>(byte));
  };
  switch (EstadoResposta_) {
    case 10:
      if (byte == '3') {
        Resposta_ = Byte(byte);
        EstadoResposta_ = 20;
      }
      break;
    case 20:
      guarda();
      EstadoResposta_ = byte == 0x01 ? 30 : 0;
      break;
    case 30:
      guarda();
      EstadoResposta_ = byte == 0x06 ? 40 : byte == STATUS_RECUSA ? 50 : 0;
      break;
    case 40:
      guarda();
      if (Resposta_.size() == 7) {
        EstadoResposta_ = 0;
        if (P::RespostaRT300Valida(Resposta_)) {
          OcupadaRT300_ = false;
          AvisouSemResposta_ = false;
          ProximoRT300();
        }
        Resposta_.clear();
      }
      break;
    case 50:
      guarda();
      if (Resposta_.size() == 6) {
        EstadoResposta_ = 0;
        Resposta_.clear();
      }
      break;
    default:
      break;
  }
}

void TEsteira::ProximoRT300() {
  // A grade at speed 0 sends nothing: the next command follows at once.
  while (!OcupadaRT300_ && !FilaRT300_.empty()) {
    const Comando comando = FilaRT300_.front();
    FilaRT300_.pop_front();
    switch (comando.Codigo) {
      case CMD_VELOCIDADE:
        CorridaRT300(comando.Valor, comando.Inclinacao);
        break;
      case CMD_INCLINACAO:
        if (comando.Valor > 0) CorridaRT300(comando.Valor, comando.Inclinacao);
        break;
      case CMD_HABILITA:
        if (comando.Liga)
          CorridaRT300(comando.Valor, comando.Inclinacao);
        else
          EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_PARAR));
        break;
      default:
        EnviaQuadroRT300(P::QuadroRT300(EnderecoRT300_, P::RT300_REINICIAR));
        break;
    }
  }
}

bool TEsteira::ReenviaSemResposta(int& tentativas, const QByteArray& quadro, bool parada) {
  ++tentativas;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
  if (tentativas < TENTATIVAS_VIGIA) {
    ReenviaQuadro(quadro);
    return true;
  }
  AvisaSemResposta();
  // A stop is never abandoned: it is sent again until the treadmill answers.
  if (parada) {
    tentativas = 0;
    ReenviaQuadro(quadro);
    return true;
  }
  return false;
}

void TEsteira::VigiaRT300() {
  if (!OcupadaRT300_ || Relogio::now() < PrazoVigia_) return;
  const auto comando = static_cast<std::uint8_t>(QuadroRT300_[2]);
  if (ReenviaSemResposta(TentativasRT300_, QuadroRT300_,
                         comando == P::RT300_PARAR || comando == P::RT300_REINICIAR))
    return;
  std::optional<Comando> parada;
  for (const Comando& c : FilaRT300_)
    if (c.Codigo == CMD_PARA || (c.Codigo == CMD_HABILITA && !c.Liga)) parada = c;
  FilaRT300_.clear();
  OcupadaRT300_ = false;
  if (parada) {
    FilaRT300_.push_back(*parada);
    ProximoRT300();
  }
}

// ---- Kip KR320 (lock held) -----------------------------------------------------------------------

void TEsteira::EnviaQuadroKR320(const QByteArray& quadro) {
  DescartaEntrada();
  ErroRespostaKR320_ = false;
  Resposta_.clear();
  EstadoResposta_ = 10;
  UltimoQuadroKR320_ = quadro;
  Escreve(quadro);
  TentativasKR320_ = 0;
  OcupadaKR320_ = true;
  PrazoVigia_ = Relogio::now() + PeriodoVigia();
}

void TEsteira::VelocidadeKR320(float k) {
  VelocidadeEsteira_ = k;
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_VELOCIDADE, k, 0, false});
  else
    EnviaQuadroKR320(P::QuadroKR320Valor('V', k));
}

void TEsteira::InclinacaoKR320(float g) {
  InclinacaoEsteira_ = g;
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_INCLINACAO, g, 0, false});
  else
    EnviaQuadroKR320(P::QuadroKR320Valor('E', g));
}

void TEsteira::PartidaKR320() {
  if (OcupadaKR320_)
    FilaKR320_.push_back({CMD_HABILITA, 0, 0, true});
  else
    EnviaQuadroKR320(P::QuadroKR320Comando("GO"));
  VelocidadeKR320(VelocidadeEsteira_);
  InclinacaoKR320(InclinacaoEsteira_);
}

void TEsteira::ParadaKR320() {
  if (OcupadaKR320_) {
    FilaKR320_.clear();
    FilaKR320_.push_back({CMD_PARA, 0, 0, false});
  } else {
    EnviaQuadroKR320(P::QuadroKR320Comando("ST"));
  }
}

void TEsteira::RecebeKR320(std::uint8_t byte) {
  auto aceita = [&](int proximo) {
    if (Resposta_.size() < 10) Resposta_.append(static_cast<char>(byte));
    EstadoResposta_ = proximo;
  };
  auto rejeita = [&] {
    ErroRespostaKR320_ = true;
    Resposta_.clear();
    EstadoResposta_ = 10;
  };
  const bool digito = byte >= '0' && byte <= '9';
  switch (EstadoResposta_) {
    case 10:
      if (byte == ';') {
        Resposta_ = Byte(byte);
        EstadoResposta_ = 20;
      }
      break;
    case 20:
      byte == '2' ? aceita(30) : rejeita();
      break;
    case 30:
      if (byte == 'V')
        aceita(100);
      else if (byte == 'E')
        aceita(140);
      else if (byte == 'G' || byte == 'S')
        aceita(40);
      else
        rejeita();
      break;
    case 40:
      byte == 'O' || byte == 'T' ? aceita(80) : rejeita();
      break;
    case 100:
    case 140:
      byte == '0' ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 110:
    case 150:
      byte >= '0' && byte <= '2' ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 120:
    case 160:
      digito ? aceita(EstadoResposta_ + 10) : rejeita();
      break;
    case 130:
      digito ? aceita(80) : rejeita();
      break;
    case 170:
      byte == '0' || byte == '5' ? aceita(80) : rejeita();
      break;
    case 80:
      aceita(90);
      break;
    case 90:
      aceita(180);
      break;
    case 180:
      aceita(10);
      if (P::RespostaKR320Valida(Resposta_)) {
        OcupadaKR320_ = false;
        AvisouSemResposta_ = false;
        ProximoKR320();
      }
      if (EstadoResposta_ == 10) Resposta_.clear();
      break;
    default:
      break;
  }
}

void TEsteira::ProximoKR320() {
  if (FilaKR320_.empty()) return;
  const Comando comando = FilaKR320_.front();
  FilaKR320_.pop_front();
  switch (comando.Codigo) {
    case CMD_VELOCIDADE:
      VelocidadeKR320(comando.Valor);
      break;
    case CMD_INCLINACAO:
      InclinacaoKR320(comando.Valor);
      break;
    case CMD_HABILITA:
      PartidaKR320();
      break;
    case CMD_PARA:
      ParadaKR320();
      break;
    default:
      break;
  }
}

void TEsteira::VigiaKR320() {
  if (!OcupadaKR320_ || Relogio::now() < PrazoVigia_) return;
  if (ReenviaSemResposta(TentativasKR320_, UltimoQuadroKR320_, UltimoQuadroKR320_.mid(2, 2) == "ST")) return;
  const bool parar = std::any_of(FilaKR320_.begin(), FilaKR320_.end(),
                                 [](const Comando& c) { return c.Codigo == CMD_PARA; });
  FilaKR320_.clear();
  OcupadaKR320_ = false;
  if (parar) ParadaKR320();
}
