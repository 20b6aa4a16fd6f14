/*
 * Runs the acquisition thread and hands finished records to the GUI. In each turn Execute holds
 * the turn lock, moves the link's bytes into the fifo, lets the device class parse them, updates
 * the silence state, produces screen samples and then answers a pending record. A request crosses
 * the threads through atomics that SolicitaRegistro sets and AtendeRegistro clears once the record
 * is ready. Resuming, suspending or ending the thread drops a pending request, and a nonzero
 * codigoErro_ ends the loop.
 */
#include "TEletro.h"

#include <algorithm>

TEletro::TEletro(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link, int amplitude1mV)
    : TSinalEletro(config, amplitude1mV),
      link_(std::move(link)),
      bufferLeitura_(32768),
      intervaloLeitura_(config.IntervaloLeitura) {}

TEletro::~TEletro() { TerminaThread(); }

QString TEletro::MensagemErro(int codigo) {
  switch (codigo) {
    case 0:
      return QStringLiteral("Eletrocardiógrafo Ok!");
    case 1:
      return QStringLiteral("Erro ao alocar memória para o eletrocardiógrafo");
    case 2:
      return QStringLiteral("Eletrocardiógrafo não encontrado.");
    case 3:
      return QStringLiteral("Erro ao configurar a comunicação com o eletrocardiógrafo.");
    case 4:
      return QStringLiteral("Erro ao ler informações do eletrocardiógrafo.");
    case 5:
      return QStringLiteral("Erro ao sincronizar com o eletrocardiógrafo.");
    case 6:
      return QStringLiteral("O eletrocardiógrafo não respondeu a tempo ao pedido de informações.");
    case 7:
      return QStringLiteral("Erro ao ler dados do eletrocardiógrafo");
    case 8:
      return QStringLiteral("Erro na calibração do eletrocardiógrafo");
    case 9:
      return QStringLiteral("Erro na inicialização do eletrocardiógrafo");
    case 10:
      return QStringLiteral("Erro ao enviar um comando ao eletrocardiógrafo");
    case 11:
      return QStringLiteral(
          "O Eletrocardiógrafo está sendo recarregado.\n\nRetire-o do carregador para iniciar um exame.");
    default:
      return {};
  }
}

int TEletro::NicePrioridadeTracado(int valor) {
  switch (valor) {
    case 1:
      return 19;
    case 2:
      return 10;
    case 4:
      return 0;
    case 5:
      return -5;
    case 6:
      return -10;
    case 7:
      return -20;
    default:
      return 5;
  }
}

QString TEletro::GetNroDeSerie() const {
  std::lock_guard<std::mutex> trava(mutexTextos_);
  return nroDeSerie_;
}

QString TEletro::GetFWVersion() const {
  std::lock_guard<std::mutex> trava(mutexTextos_);
  return fwVersion_;
}

void TEletro::Inicializa() {
  if (!link_ || link_->Abre() != 0) codigoErro_ = ErroInicializacao;
}

// Drains the count reported on entry: with 10000 bytes waiting, full reads take 4096, 4096 and
// 1808. A failed or empty read ends it, so the loop cannot spin.
void TEletro::DescartaEntrada() {
  unsigned n = 0, status = 0;
  if (!link_ || link_->BytesDisponiveis(n, status) != 0) return;
  std::uint8_t descarte[4096];
  while (n > 0) {
    unsigned lidos = 0;
    if (link_->Le(descarte, std::min<unsigned>(n, sizeof descarte), lidos) != 0 || lidos == 0) return;
    n -= std::min(n, lidos);
  }
}

void TEletro::SolicitaRegistro(bool longo) {
  if (registroSolicitado_) return;
  registroLongo_ = longo;
  amostrasNoPedido_ = AmostrasProcessadas();
  // Set last: the thread acts on this flag, so the strip length and the sample count must already
  // be in place.
  registroSolicitado_ = true;
}

// With 20 ms turns the 50th empty turn in a row reports silence (50 * 20 = 1000); an interval of 0
// is counted as 1 ms.
void TEletro::ContaSilencio(std::int64_t novas) {
  if (novas > 0) {
    turnosSemAmostras_ = 0;
    // The new samples came after the silence, so they are taken off again: 5000 processed with 12
    // new puts the end at 4988.
    if (semAmostras_) fimDoSilencio_ = AmostrasProcessadas() - novas;
    semAmostras_ = false;
    return;
  }
  // Turns of IntervaloLeitura ms: about a second without a sample is a silent module.
  if (rodandoAquisicao_ && ++turnosSemAmostras_ * std::max(1, intervaloLeitura_.load()) >= 1000)
    semAmostras_ = true;
}

// Returning early leaves the request pending, and the next turn tries again. A silent module is
// answered at once, because waiting for samples might never end.
void TEletro::AtendeRegistro() {
  const std::int64_t agora = AmostrasProcessadas();
  const bool recusado = semAmostras_;
  // Whether, at sample count n, the module has not yet sent a whole strip since its last silence.
  const auto antesDeFaixaNova = [this](std::int64_t n) {
    return fimDoSilencio_ >= 0 && n - fimDoSilencio_ < AmostrasParaRegistroNovo();
  };
  if (!recusado && (agora <= amostrasNoPedido_ || antesDeFaixaNova(agora))) return;
  std::unique_ptr<TRegistroEletro> r = registros_.Livre();
  if (!r) r = std::make_unique<TRegistroEletro>();
  const bool longo = registroLongo_;
  if (recusado)
    r->Sucesso = false;
  else
    GravaRegistro(*r);
  r->Longo = longo;
  // True when the strip had to be waited for: the request came less than a strip after the last
  // silence, or before that silence ended, which makes the difference negative.
  r->AposOPedido = antesDeFaixaNova(amostrasNoPedido_);
  // Answered before it is handed over: a record asked as soon as this one arrives is a new request.
  registroSolicitado_ = false;
  registros_.Entrega(std::move(r));
  Posta(EventoRegistro, longo ? 1 : 0);
}

// Does nothing once TerminaThread has run. fimDoSilencio_ is a plain field that the thread's turn
// also uses, so call this with the turn lock held.
void TEletro::RetomaThread() {
  if (terminado_) return;
  // A request from before is not answered after the pause, and a record asked from now on waits
  // for a whole strip of samples that arrived after it.
  registroSolicitado_ = false;
  fimDoSilencio_ = AmostrasProcessadas();
  if (!Rodando()) Inicia();
  Continua();
}

void TEletro::SuspendeThread() {
  if (!Pausado()) Pausa();
  registroSolicitado_ = false;
}

void TEletro::TerminaThread() {
  // Set before the stop, so that a RetomaThread arriving meanwhile cannot start the thread again.
  terminado_ = true;
  Para();
  registroSolicitado_ = false;
}

void TEletro::EscreveByte(char c) {
  if (link_) link_->EscreveByte(static_cast<std::uint8_t>(c));
}

bool TEletro::ComandoDeByte(int codigo, const std::function<void(char)>& escreve) {
  switch (codigo) {
    case ComandoBaseLigada:
    case ComandoBaseDesligada:
      // The flag outlives the byte: a device class can send the mode again from it after a
      // restart.
      modoBase_ = codigo == ComandoBaseLigada;
      escreve(codigo == ComandoBaseLigada ? 'B' : 'A');
      return true;
    case ComandoSimulador:
      escreve('L');
      modoSimulador_ = true;
      return true;
    default:
      break;
  }
  static constexpr struct {
    int codigo;
    char byte;
  } bytes[] = {{ComandoCalibracaoU, 'U'},      {ComandoCalibracaoZ, 'Z'},  {ComandoCalibracaoC, 'C'},
               {ComandoCalibracaoFalhou, 'F'}, {ComandoCalibracaoOk, 'G'}, {ComandoEletrodoSolto, 'J'},
               {ComandoEletrodoOk, 'K'},       {ComandoAposSincronia, 'l'}, {ComandoD, 'd'}};
  for (const auto& b : bytes)
    if (b.codigo == codigo) {
      escreve(b.byte);
      return true;
    }
  return false;
}

void TEletro::Execute() {
  while (codigoErro_ == 0) {
    if (!PontoDeControle()) return;
    {
      // Covers the work but not the sleep below, which is when commands from the GUI thread get
      // their chance.
      std::lock_guard<std::recursive_mutex> trava(turno_);
      AplicaPedidos();
      unsigned n = 0, status = 0;
      link_->BytesDisponiveis(n, status);
      if (n > 0) {
        unsigned lidos = 0;
        // At most one buffer, 32768 bytes, is taken per turn; what is left stays for the next one.
        link_->Le(bufferLeitura_.data(), std::min<unsigned>(n, static_cast<unsigned>(bufferLeitura_.size())),
                  lidos);
        fifo_.Escreve(bufferLeitura_.data(), static_cast<int>(lidos));
      }
      if (ParadaPedida()) return;
      const std::int64_t antes = AmostrasProcessadas();
      ProcessaPacotes();
      // Must come before the record is answered, since AtendeRegistro decides from the silence
      // state of this same turn.
      ContaSilencio(AmostrasProcessadas() - antes);
      ProduzAmostrasTela();
      if (ParadaPedida()) return;
      if (registroSolicitado_) AtendeRegistro();
    }
    if (!Dorme(intervaloLeitura_)) return;
  }
}
