/*
 * Exchanges coded records with another process of the same user over a Unix socket, found by name
 * in a folder closed to other users. Each record travels as an 8-byte header, code then length,
 * followed by its data. On arrival Legivel drains the socket, LeitorRegistrosCanal cuts the stream
 * into whole records, and they pass through fila_ to OnRegistro in order of arrival. Reading
 * relies on the Qt event loop, while Envia writes directly and may wait up to its limit.
 */
#include "CanalCopyData.h"

#include "EnderecoUnix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>

QString PastaCanais() {
  const QByteArray explicita = qgetenv("VORAN_CANAIS");
  if (!explicita.isEmpty()) return QString::fromLocal8Bit(explicita);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return QString::fromLocal8Bit(runtime) + "/Dravolen";
  return QDir::tempPath() + QStringLiteral("/Dravolen-%1").arg(::getuid());
}

// An existing folder is accepted only if it is a real directory, since lstat does not follow
// links, owned by this user and closed to others: mode 0750 gives 0750 & 077 = 050 and is refused.
bool PreparaPastaCanais() {
  const QByteArray pasta = QFile::encodeName(PastaCanais());
  if (::mkdir(pasta.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(pasta.constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString CaminhoCanal(const QString& nome) { return PastaCanais() + "/" + nome; }

namespace {
void AcrescentaU32Canal(QByteArray& saida, std::uint32_t valor) {
  for (int i = 0; i < 4; ++i) saida.append(static_cast<char>((valor >> (8 * i)) & 0xFF));
}

// The cast to unsigned char matters: a byte 0x80 in a signed char would otherwise widen to
// 0xFFFFFF80 and spoil the higher bytes.
std::uint32_t LeU32Canal(const char* p) {
  std::uint32_t valor = 0;
  for (int i = 0; i < 4; ++i)
    valor |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return valor;
}
}  // namespace

QByteArray MontaRegistroCanal(std::uint32_t codigo, const QByteArray& dados) {
  QByteArray saida;
  saida.reserve(8 + dados.size());
  AcrescentaU32Canal(saida, codigo);
  AcrescentaU32Canal(saida, static_cast<std::uint32_t>(dados.size()));
  saida.append(dados);
  return saida;
}

// Bytes of an incomplete record wait in pendente_: a 10-byte record that arrives as 6 and then 4
// bytes comes out on the second call. A length above the limit makes the reader refuse everything
// from then on, though records already placed in saida stay.
bool LeitorRegistrosCanal::Acrescenta(const char* dados, std::size_t tamanho,
                                      std::vector<RegistroCopyData>& saida) {
  if (invalido_) return false;
  pendente_.append(dados, static_cast<qsizetype>(tamanho));
  qsizetype inicio = 0;
  while (pendente_.size() - inicio >= 8) {
    const char* p = pendente_.constData() + inicio;
    const std::uint32_t comprimento = LeU32Canal(p + 4);
    if (comprimento > TamanhoMaximoRegistroCanal) {
      invalido_ = true;
      pendente_.clear();
      return false;
    }
    if (pendente_.size() - inicio < 8 + static_cast<qsizetype>(comprimento)) break;
    saida.push_back({LeU32Canal(p), QByteArray(p + 8, comprimento)});
    inicio += 8 + comprimento;
  }
  pendente_.remove(0, inicio);
  return true;
}

bool PeerDoMesmoUsuario(int descritor) {
  ucred credenciais{};
  socklen_t tamanho = sizeof credenciais;
  if (::getsockopt(descritor, SOL_SOCKET, SO_PEERCRED, &credenciais, &tamanho) != 0) return false;
  return tamanho == sizeof credenciais && credenciais.uid == ::getuid();
}

// limiteMs covers the whole send, not each pause, and is checked only when the socket takes
// nothing. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool EscreveTudo(int descritor, const QByteArray& dados, int limiteMs) {
  QElapsedTimer relogio;
  relogio.start();
  qsizetype enviados = 0;
  while (enviados < dados.size()) {
    const ssize_t n = ::send(descritor, dados.constData() + enviados, dados.size() - enviados, MSG_NOSIGNAL);
    if (n > 0) {
      enviados += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    const qint64 resta = limiteMs - relogio.elapsed();
    if (resta <= 0) return false;
    pollfd p{descritor, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(std::min<qint64>(resta, 50)));
  }
  return true;
}

TCanalCopyData::TCanalCopyData(QObject* pai) : QObject(pai) {}

TCanalCopyData::~TCanalCopyData() { Desconecta(); }

bool TCanalCopyData::Conecta(const QString& nome) {
  Desconecta();
  if (!PreparaPastaCanais()) return false;
  const QByteArray caminho = QFile::encodeName(CaminhoCanal(nome));
  struct stat info {};
  if (::lstat(caminho.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
    return false;
  sockaddr_un endereco;
  if (!EnderecoUnix(caminho, endereco)) return false;
  // connect runs while the socket still blocks; O_NONBLOCK comes after it and is required by
  // Legivel, which reads until EAGAIN.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
      !PeerDoMesmoUsuario(fd)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  descritor_ = fd;
  leitor_ = LeitorRegistrosCanal();
  notificador_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notificador_, &QSocketNotifier::activated, this, [this] { Legivel(); });
  return true;
}

void TCanalCopyData::Desconecta() {
  if (notificador_) {
    notificador_->setEnabled(false);
    // Deferred because Legivel can reach this from inside the notifier's own signal.
    notificador_->deleteLater();
    notificador_ = nullptr;
  }
  fila_.clear();
  if (descritor_ >= 0) {
    ::close(descritor_);
    descritor_ = -1;
  }
}

bool TCanalCopyData::Envia(std::uint32_t codigo, const QByteArray& dados, int limiteMs) {
  if (descritor_ < 0) return false;
  return EscreveTudo(descritor_, MontaRegistroCanal(codigo, dados), limiteMs);
}

std::uint32_t TCanalCopyData::IdentificadorLocal() { return static_cast<std::uint32_t>(::getpid()); }

void TCanalCopyData::Legivel() {
  std::vector<RegistroCopyData> registros;
  bool perdido = false;
  char bloco[4096];
  while (descritor_ >= 0) {
    const ssize_t n = ::recv(descritor_, bloco, sizeof bloco, 0);
    if (n > 0) {
      if (!leitor_.Acrescenta(bloco, static_cast<std::size_t>(n), registros)) {
        perdido = true;
        break;
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    perdido = true;  // end of stream or error
    break;
  }
  // Desconecta empties fila_, so the records read in this call must be queued after it or they
  // would be lost.
  if (perdido) Desconecta();
  const QPointer<TCanalCopyData> vivo(this);
  fila_.insert(fila_.end(), registros.begin(), registros.end());
  // A handler that processes events may bring us back here: the outer call delivers in order.
  if (!despachando_) {
    despachando_ = true;
    while (!fila_.empty()) {
      // Taken out before the handler runs, since the handler may disconnect or re-enter and change
      // fila_.
      const RegistroCopyData registro = std::move(fila_.front());
      fila_.pop_front();
      if (OnRegistro) OnRegistro(registro);
      if (!vivo) return;  // freed by the handler
    }
    despachando_ = false;
  }
  if (perdido && OnDesconexao) OnDesconexao();
}
