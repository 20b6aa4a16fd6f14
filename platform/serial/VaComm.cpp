/*
 * Runs a serial port over termios, with one event thread per open port that moves arriving bytes
 * into a ring and queues a notice to the owner's thread. Open resolves the port number to a
 * device, locks and configures it, then starts the thread; Close stops the thread before it
 * releases the descriptor. Two mutexes split the shared state: escrita covers writes and line
 * changes, anelMutex covers the ring, and where both are held escrita is taken first. A lost
 * device only marks the port, which stays open until Close.
 */
#include "VaComm.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "TermiosSerial.h"

namespace {

constexpr int kTamanhoLeituraPadrao = 4096;
// A write that makes no progress for this long fails (device stalled or nobody reading).
constexpr auto kEsperaEscrita = std::chrono::milliseconds(2000);
constexpr int kFatiaEsperaMs = 50;
constexpr std::size_t kBlocoLeitura = 65536;

// Byte ring of fixed capacity; the caller locks.
class Anel {
 public:
  // Waiting bytes survive a change of size, and a request below usado_ is raised to it: with 100
  // bytes waiting and capacidade 10 the new capacity is 100, so Livre() is 0 until somebody reads.
  void Redimensiona(std::size_t capacidade) {
    std::vector<char> novo(std::max(capacidade, usado_));
    const std::size_t n = usado_;
    Tira(novo.data(), n);
    dados_ = std::move(novo);
    inicio_ = 0;
    usado_ = n;
  }
  std::size_t Usado() const { return usado_; }
  std::size_t Livre() const { return dados_.size() - usado_; }
  void Limpa() { inicio_ = usado_ = 0; }
  // Needs n <= Livre() and a ring that already has storage, as neither is checked. The copy splits
  // where the storage ends: with 8 bytes of storage, inicio_ 6 and usado_ 1, writing 3 bytes puts
  // one at index 7 and two from index 0.
  void Poe(const char* origem, std::size_t n) {
    std::size_t fim = (inicio_ + usado_) % dados_.size();
    for (std::size_t feito = 0; feito < n;) {
      const std::size_t trecho = std::min(n - feito, dados_.size() - fim);
      std::memcpy(dados_.data() + fim, origem + feito, trecho);
      feito += trecho;
      fim = (fim + trecho) % dados_.size();
    }
    usado_ += n;
  }
  std::size_t Tira(char* destino, std::size_t maximo) {
    const std::size_t n = std::min(maximo, usado_);
    for (std::size_t feito = 0; feito < n;) {
      const std::size_t trecho = std::min(n - feito, dados_.size() - inicio_);
      std::memcpy(destino + feito, dados_.data() + inicio_, trecho);
      feito += trecho;
      inicio_ = (inicio_ + trecho) % dados_.size();
    }
    usado_ -= n;
    if (usado_ == 0) inicio_ = 0;
    return n;
  }

 private:
  std::vector<char> dados_;
  std::size_t inicio_ = 0;
  std::size_t usado_ = 0;
};

QString TextoDoCodigo(int codigo) {
  switch (codigo) {
    case ERRO_SERIAL_NENHUM:
      return {};
    case ERRO_SERIAL_PORTA_INVALIDA:
      return QStringLiteral("Número de porta serial inválido");
    case ERRO_SERIAL_NAO_EXISTE:
      return QStringLiteral("A porta serial não existe");
    case ERRO_SERIAL_ACESSO:
      return QStringLiteral("A porta serial está em uso ou sem permissão de acesso");
    case ERRO_SERIAL_CONFIGURACAO:
      return QStringLiteral("A porta serial recusou a configuração");
    case ERRO_SERIAL_FECHADA:
      return QStringLiteral("A porta serial está fechada");
    default:
      return QStringLiteral("Falha de leitura ou escrita na porta serial");
  }
}

// Takes errno from open and from flock alike: EWOULDBLOCK is how flock reports that another open
// of the device holds the lock, hence the access code.
int CodigoDeAbertura(int erro) {
  switch (erro) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ELOOP:
      return ERRO_SERIAL_NAO_EXISTE;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
      return ERRO_SERIAL_ACESSO;
    default:
      return ERRO_SERIAL_ES;
  }
}

// Number n of a name "COMn" (any case), or 0.
int NumeroDoNome(const QString& nome) {
  if (!nome.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 0;
  const QStringView resto = QStringView(nome).mid(3);
  if (resto.isEmpty()) return 0;
  for (const QChar c : resto)
    if (!c.isDigit()) return 0;
  bool ok = false;
  const int n = resto.toInt(&ok);
  return ok ? n : 0;
}

// Entry names of a folder in the order the folder keeps them.
QStringList EntradasDaPasta(const QString& pasta) {
  QStringList nomes;
  DIR* dir = opendir(QFile::encodeName(pasta).constData());
  if (dir == nullptr) return nomes;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (e->d_type == DT_DIR) continue;
    nomes << QFile::decodeName(e->d_name);
  }
  closedir(dir);
  return nomes;
}

}  // namespace

struct TVaComm::Impl {
  TVaComm* q;

  // Settings (owner thread; line settings read under escrita).
  int porta = 1;
  QString dispositivo;
  TLinhaSerial linha;
  int tamanhoLeitura = kTamanhoLeituraPadrao;
  int dtr = -1;  // -1: left as the system sets it
  int rts = -1;

  std::atomic<int> fd{-1};
  int evento = -1;
  std::thread thread;
  std::atomic<bool> fechando{false};
  std::atomic<bool> perdida{false};
  // True while an Entrega is queued, so a burst of arrivals costs the owner one event.
  std::atomic<bool> entregaPendente{false};
  // Counts closings. A delivery carries the value it was queued under and is dropped when the port
  // has been closed since.
  std::atomic<unsigned> geracao{0};

  std::mutex escrita;  // fd lifetime for other threads, writes, line changes
  mutable std::mutex anelMutex;
  Anel anel;
  bool aguardandoEspaco = false;  // under anelMutex

  mutable std::mutex erroMutex;
  std::atomic<int> erro{ERRO_SERIAL_NENHUM};
  QString caminho;  // under erroMutex

  explicit Impl(TVaComm* dono) : q(dono) {}

  void Falha(int codigo) { erro = codigo; }

  void Acorda() const {
    const std::uint64_t um = 1;
    [[maybe_unused]] const ssize_t n = ::write(evento, &um, sizeof um);
  }

  void AplicaLinhasDeControle(int descritor) const {
    // Pseudo-terminals and some adapters refuse these: the port works without them.
    auto aplica = [descritor](int estado, int bit) {
      if (estado < 0) return;
      int bits = bit;
      [[maybe_unused]] const int r = ::ioctl(descritor, estado ? TIOCMBIS : TIOCMBIC, &bits);
    };
    aplica(dtr, TIOCM_DTR);
    aplica(rts, TIOCM_RTS);
  }

  // A refusal by tcsetattr is tolerated when the settings read back pass LinhaMantidaSemFormato
  // against the ones requested; otherwise the port reports a configuration error. The caller holds
  // escrita, which guards linha.
  bool AplicaLinha(int descritor) {
    termios t{};
    termios atual{};
    if (::tcgetattr(descritor, &t) != 0 || !MontaTermios(linha, t) ||
        (::tcsetattr(descritor, TCSANOW, &t) != 0 &&
         (::tcgetattr(descritor, &atual) != 0 || !LinhaMantidaSemFormato(t, atual)))) {
      Falha(ERRO_SERIAL_CONFIGURACAO);
      return false;
    }
    return true;
  }

  void AplicaLinhaSeAberta() {
    std::lock_guard trava(escrita);
    if (fd >= 0) AplicaLinha(fd);
  }

  void Notifica() {
    if (entregaPendente.exchange(true)) return;
    const unsigned g = geracao;
    TVaComm* dono = q;
    QMetaObject::invokeMethod(
        dono, [dono, g] { dono->d_->Entrega(g); }, Qt::QueuedConnection);
  }

  void Entrega(unsigned g) {
    // Cleared before the bytes are counted: data that arrives from here on queues a new delivery
    // instead of being missed.
    entregaPendente = false;
    if (g != geracao || fd < 0) return;
    const int n = q->ReadBufUsed();
    if (n <= 0) return;
    // The handler may delete the port, and this Impl with it; vivo is a local, so it can still be
    // tested before the signal.
    QPointer<TVaComm> vivo(q);
    if (q->OnRxChar) q->OnRxChar(q, n);
    if (vivo) emit q->RxChar(n);
  }

  // Event thread: moves what the line delivers into the ring and tells the owner.
  void Laco() {
    std::vector<char> bloco(kBlocoLeitura);
    const int descritor = fd;
    for (;;) {
      bool querLer = false;
      if (!perdida) {
        std::lock_guard trava(anelMutex);
        querLer = anel.Livre() > 0;
        aguardandoEspaco = !querLer;
      }
      // A full ring asks for no events, yet poll still reports hang-ups and errors. Once the line
      // is lost its entry becomes -1, which poll ignores; the thread then sleeps on evento until
      // Close instead of spinning on the dead descriptor.
      pollfd fds[2] = {{evento, POLLIN, 0}, {perdida ? -1 : descritor, short(querLer ? POLLIN : 0), 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        perdida = true;
        Falha(ERRO_SERIAL_ES);
        continue;
      }
      if (fds[0].revents & POLLIN) {
        std::uint64_t valor = 0;
        // Reading resets the counter; left set, it would make the next poll return at once.
        [[maybe_unused]] const ssize_t n = ::read(evento, &valor, sizeof valor);
        if (fechando) return;
      }
      const short r = fds[1].revents;
      if (r == 0) continue;
      if (!(r & POLLIN) && !querLer) {  // hang-up or error while the ring is full
        perdida = true;
        Falha(ERRO_SERIAL_ES);
        continue;
      }
      bool chegou = false;
      {
        // The lock spans the read and the store, so a purge cannot fall between them and let older
        // bytes appear in the ring afterwards. Free space is measured again because SetReadBufSize
        // may have changed it.
        std::lock_guard trava(anelMutex);
        const std::size_t maximo = std::min(anel.Livre(), bloco.size());
        const ssize_t n = maximo > 0 ? ::read(descritor, bloco.data(), maximo) : 0;
        // A raw line with VMIN=0 reads 0 when the input was purged after poll saw it: only
        // a read error or a hang-up reported by poll means the line is gone.
        const bool erroLeitura = n < 0 && errno != EAGAIN && errno != EINTR;
        // Bytes that come with a hang-up are kept first; the loss is declared on a later pass,
        // when the read yields nothing more.
        if (n > 0) {
          anel.Poe(bloco.data(), static_cast<std::size_t>(n));
          chegou = true;
        } else if (erroLeitura || (r & (POLLHUP | POLLERR | POLLNVAL))) {
          perdida = true;
          Falha(ERRO_SERIAL_ES);
        }
      }
      if (chegou) Notifica();
    }
  }
};

TVaComm::TVaComm(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>(this)) {}

TVaComm::~TVaComm() { Close(); }

void TVaComm::SetPortNum(int porta) {
  d_->porta = porta;
  d_->dispositivo.clear();
}

int TVaComm::PortNum() const { return d_->porta; }

void TVaComm::SetDeviceName(const QString& caminho) { d_->dispositivo = caminho; }

// On a closed port the value is kept for Open. The inner block releases escrita before
// AplicaLinhaSeAberta locks it again, since one thread cannot lock a std::mutex twice; the other
// line setters follow the same pattern.
void TVaComm::SetBaudrate(int baud) {
  {
    std::lock_guard trava(d_->escrita);
    d_->linha.baud = baud;
  }
  d_->AplicaLinhaSeAberta();
}

int TVaComm::Baudrate() const { return d_->linha.baud; }

void TVaComm::SetDatabits(int bits) {
  {
    std::lock_guard trava(d_->escrita);
    d_->linha.bits = bits;
  }
  d_->AplicaLinhaSeAberta();
}

void TVaComm::SetParity(TParidade paridade) {
  {
    std::lock_guard trava(d_->escrita);
    d_->linha.paridade = paridade;
  }
  d_->AplicaLinhaSeAberta();
}

void TVaComm::SetStopbits(int bits) {
  {
    std::lock_guard trava(d_->escrita);
    d_->linha.parada = bits;
  }
  d_->AplicaLinhaSeAberta();
}

void TVaComm::SetReadBufSize(int bytes) {
  d_->tamanhoLeitura = std::max(1, bytes);
  std::lock_guard trava(d_->anelMutex);
  if (d_->fd < 0) return;
  d_->anel.Redimensiona(static_cast<std::size_t>(d_->tamanhoLeitura));
  if (d_->aguardandoEspaco && d_->anel.Livre() > 0) d_->Acorda();
}

int TVaComm::ReadBufSize() const { return d_->tamanhoLeitura; }

bool TVaComm::Open() {
  if (Active()) return true;
  d_->erro = ERRO_SERIAL_NENHUM;
  const QString caminho = d_->dispositivo.isEmpty() ? DispositivoDaPorta(d_->porta) : d_->dispositivo;
  {
    std::lock_guard trava(d_->erroMutex);
    d_->caminho = caminho;
  }
  if (caminho.isEmpty()) {
    d_->Falha(ERRO_SERIAL_PORTA_INVALIDA);
    return false;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and lets WriteBuf time out; O_NOCTTY
  // keeps the port from becoming the process's controlling terminal.
  const int descritor =
      ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descritor < 0) {
    d_->Falha(CodigoDeAbertura(errno));
    return false;
  }
  // Exclusive, as a serial port is: a second open of the same device is refused.
  if (::flock(descritor, LOCK_EX | LOCK_NB) != 0) {
    d_->Falha(CodigoDeAbertura(errno));
    ::close(descritor);
    return false;
  }
  bool configurada;
  {
    std::lock_guard trava(d_->escrita);
    configurada = ::isatty(descritor) && d_->AplicaLinha(descritor);
  }
  if (!configurada) {
    d_->Falha(ERRO_SERIAL_CONFIGURACAO);
    ::close(descritor);
    return false;
  }
  ::tcflush(descritor, TCIOFLUSH);
  d_->AplicaLinhasDeControle(descritor);
  d_->evento = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (d_->evento < 0) {
    d_->Falha(ERRO_SERIAL_ES);
    ::close(descritor);
    return false;
  }
  {
    std::lock_guard trava(d_->anelMutex);
    d_->anel.Limpa();
    d_->anel.Redimensiona(static_cast<std::size_t>(d_->tamanhoLeitura));
    d_->aguardandoEspaco = false;
  }
  d_->perdida = false;
  d_->fechando = false;
  d_->entregaPendente = false;
  // The flags and the descriptor must be in place before the thread starts, because Laco reads fd
  // a single time at its beginning.
  d_->fd = descritor;
  d_->thread = std::thread([this] { d_->Laco(); });
  return true;
}

void TVaComm::Close() {
  if (d_->fd < 0) return;
  // Raised before the wake-up: in the opposite order the thread could wake, see false and go back
  // to sleep, and the join would never return. A WriteBuf that is waiting for room sees it too and
  // gives up.
  d_->fechando = true;
  d_->Acorda();
  d_->thread.join();
  {
    // Waits for a write in progress to leave; closing under it could send its remaining bytes to
    // whatever reuses the descriptor number.
    std::lock_guard trava(d_->escrita);
    ::close(d_->fd);
    d_->fd = -1;
  }
  {
    std::lock_guard trava(d_->anelMutex);
    d_->anel.Limpa();
    d_->aguardandoEspaco = false;
  }
  ::close(d_->evento);
  d_->evento = -1;
  ++d_->geracao;
  d_->perdida = false;
  d_->fechando = false;
}

bool TVaComm::Active() const { return d_->fd >= 0; }

int TVaComm::Handle() const { return d_->fd; }

bool TVaComm::LinhaPerdida() const { return d_->fd >= 0 && d_->perdida; }

int TVaComm::UltimoErro() const { return d_->erro; }

QString TVaComm::TextoErro() const {
  const int codigo = d_->erro;
  QString texto = TextoDoCodigo(codigo);
  std::lock_guard trava(d_->erroMutex);
  if (codigo != ERRO_SERIAL_NENHUM && !d_->caminho.isEmpty()) texto += " (" + d_->caminho + ")";
  return texto;
}

void TVaComm::SetDTR(bool ligado) {
  std::lock_guard trava(d_->escrita);
  d_->dtr = ligado ? 1 : 0;
  if (d_->fd >= 0) d_->AplicaLinhasDeControle(d_->fd);
}

void TVaComm::SetRTS(bool ligado) {
  std::lock_guard trava(d_->escrita);
  d_->rts = ligado ? 1 : 0;
  if (d_->fd >= 0) d_->AplicaLinhasDeControle(d_->fd);
}

// Holding both locks makes emptying the system's queue and the ring one step for the event thread.
// The ring is emptied even when the line is lost and the result is false.
bool TVaComm::PurgeRead() {
  std::lock_guard trava(d_->escrita);
  if (d_->fd < 0 || d_->fechando) {
    d_->Falha(ERRO_SERIAL_FECHADA);
    return false;
  }
  std::lock_guard travaAnel(d_->anelMutex);
  const bool ok = !d_->perdida && ::tcflush(d_->fd, TCIFLUSH) == 0;
  d_->anel.Limpa();
  if (d_->aguardandoEspaco) d_->Acorda();
  if (!ok) d_->Falha(ERRO_SERIAL_ES);
  return ok;
}

bool TVaComm::PurgeWrite() {
  std::lock_guard trava(d_->escrita);
  if (d_->fd < 0 || d_->fechando) {
    d_->Falha(ERRO_SERIAL_FECHADA);
    return false;
  }
  if (d_->perdida || ::tcflush(d_->fd, TCOFLUSH) != 0) {
    d_->Falha(ERRO_SERIAL_ES);
    return false;
  }
  return true;
}

int TVaComm::ReadBufUsed() const {
  std::lock_guard trava(d_->anelMutex);
  return static_cast<int>(d_->anel.Usado());
}

int TVaComm::ReadBuf(void* destino, int tamanho) {
  if (destino == nullptr || tamanho <= 0) return 0;
  std::lock_guard trava(d_->anelMutex);
  const std::size_t n = d_->anel.Tira(static_cast<char*>(destino), static_cast<std::size_t>(tamanho));
  // The thread is woken only if it had stopped for lack of space; clearing the flag spares the
  // following reads another wake-up.
  if (n > 0 && d_->aguardandoEspaco) {
    d_->aguardandoEspaco = false;
    d_->Acorda();
  }
  return static_cast<int>(n);
}

QByteArray TVaComm::ReadAll() {
  // Sized from a snapshot: bytes that arrive between the two calls wait for the next read, and the
  // resize trims the result if fewer were left.
  QByteArray dados(ReadBufUsed(), Qt::Uninitialized);
  dados.resize(ReadBuf(dados.data(), static_cast<int>(dados.size())));
  return dados;
}

// Holds escrita throughout, so writes from different threads do not mix. An error returns -1 even
// if part of the data has already gone out; a size of 0 on an open port returns 0.
int TVaComm::WriteBuf(const void* origem, int tamanho) {
  if (tamanho < 0 || (origem == nullptr && tamanho > 0)) {
    d_->Falha(ERRO_SERIAL_ES);
    return -1;
  }
  std::lock_guard trava(d_->escrita);
  const int descritor = d_->fd;
  if (descritor < 0 || d_->fechando) {
    d_->Falha(ERRO_SERIAL_FECHADA);
    return -1;
  }
  const char* bytes = static_cast<const char*>(origem);
  int feito = 0;
  auto ultimoProgresso = std::chrono::steady_clock::now();
  while (feito < tamanho) {
    if (d_->perdida) {
      d_->Falha(ERRO_SERIAL_ES);
      return -1;
    }
    const ssize_t n = ::write(descritor, bytes + feito, static_cast<std::size_t>(tamanho - feito));
    if (n > 0) {
      feito += static_cast<int>(n);
      ultimoProgresso = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      d_->Falha(ERRO_SERIAL_ES);
      return -1;
    }
    if (d_->fechando) {
      d_->Falha(ERRO_SERIAL_FECHADA);
      return -1;
    }
    // Measured from the last progress, not from the start: a slow device that takes some bytes
    // every second may need far longer than 2000 ms in total without failing.
    if (std::chrono::steady_clock::now() - ultimoProgresso > kEsperaEscrita) {
      d_->Falha(ERRO_SERIAL_ES);
      return -1;
    }
    // Waiting in slices of 50 ms lets the loop notice fechando and perdida soon, since neither
    // wakes this poll.
    pollfd p{descritor, POLLOUT, 0};
    ::poll(&p, 1, kFatiaEsperaMs);
  }
  return feito;
}

int TVaComm::WriteText(const QByteArray& texto) {
  return WriteBuf(texto.constData(), static_cast<int>(texto.size()));
}

QString PastaPortas() {
  const QByteArray definida = qgetenv("VORAN_PORTAS");
  if (!definida.isEmpty()) return QDir::cleanPath(QFile::decodeName(definida));
  QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return QDir::cleanPath(base + "/Dravolen/Voran FB/portas");
}

QString DispositivoDaPorta(int porta) {
  if (porta < 1) return {};
  const QString pasta = PastaPortas();
  struct stat info {};
  const QString exato = pasta + "/COM" + QString::number(porta);
  // lstat accepts a link whose target is missing, so an unplugged mapped port fails in Open as
  // nonexistent rather than falling through to a /dev/ttyS device.
  if (::lstat(QFile::encodeName(exato).constData(), &info) == 0) return exato;
  // Catches other spellings of the number, such as "com3" or "COM03" for 3; the first in folder
  // order wins.
  for (const QString& nome : EntradasDaPasta(pasta))
    if (NumeroDoNome(nome) == porta) return pasta + "/" + nome;
  return "/dev/ttyS" + QString::number(porta - 1);
}

QStringList PortasPresentes() {
  const QString pasta = PastaPortas();
  // An existing folder decides alone: when it is empty the list is empty and the hardware is not
  // consulted.
  if (QDir(pasta).exists()) return EntradasDaPasta(pasta);
  // Serial ports with a UART behind them (type 0 means no hardware).
  std::vector<int> indices;
  for (const QString& nome : QDir("/sys/class/tty").entryList({"ttyS*"}, QDir::AllEntries | QDir::System)) {
    bool ok = false;
    const int indice = nome.mid(4).toInt(&ok);
    QFile tipo("/sys/class/tty/" + nome + "/type");
    if (ok && tipo.open(QIODevice::ReadOnly) && tipo.readAll().trimmed().toInt() != 0)
      indices.push_back(indice);
  }
  // Sorted as numbers, since by name ttyS10 would come before ttyS2.
  std::sort(indices.begin(), indices.end());
  QStringList portas;
  for (const int indice : indices) portas << "COM" + QString::number(indice + 1);
  return portas;
}
