/*
 * Plays the wired module as a server on a Unix socket. A worker thread takes the newest host,
 * carries out its one-letter commands, then sends injected bytes and the frames due by the clock.
 * The commands choose what ProximoQuadro puts in a frame: the test's source, a calibration level
 * or the bare offsets. The worker holds mutex_ for the whole of a pass, sending included, so the
 * test's setters take effect between passes.
 */
#include "SimModuloUSB.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "EnderecoUnix.h"
#include "UsbXpress.h"

namespace {
// Frames the host sums in one offset run.
constexpr int QuadrosCorridaOffset = 512;

// A steady clock, so that a change of the system time does not disturb the frame rate.
long long AgoraUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SimModuloUSB::SimModuloUSB(const Config& c) : config_(c) {
  QDir().mkpath(PastaUsbXpress());
  caminho_ = QDir(PastaUsbXpress()).filePath("3f2a_0004_" + c.Serie + ".sock");
  // A socket file left at this path would make bind fail.
  QFile::remove(caminho_);
  sockaddr_un endereco;
  if (!EnderecoUnix(QFile::encodeName(caminho_), endereco))
    throw std::runtime_error("simulated USB module: socket path too long: " + caminho_.toStdString());
  servidor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bind(servidor_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  listen(servidor_, 4);
  // The source must be set before the thread starts, as ProximoQuadro calls it without checking
  // for an empty function.
  TocaEcg(TParametrosEcg{});
  thread_ = std::thread([this] { Executa(); });
}

SimModuloUSB::~SimModuloUSB() {
  terminar_ = true;
  // The sockets are closed after the join, because the worker uses them until then.
  thread_.join();
  if (cliente_ >= 0) close(cliente_);
  close(servidor_);
  QFile::remove(caminho_);
}

// The generator is held by a shared pointer because std::function copies its target; copies then
// go on with one signal instead of each starting afresh.
void SimModuloUSB::TocaEcg(const TParametrosEcg& p) {
  auto ecg = std::make_shared<SimEcgSintetico>(p);
  TocaFonte([ecg] { return ecg->Proxima(); });
}

// Sample 0 is -1000 and sample 1999 is 999, then the ramp starts again. The nine channels carry
// the same value.
void SimModuloUSB::TocaRampa() {
  auto n = std::make_shared<long long>(0);
  TocaFonte([n] {
    std::array<int, 9> v;
    v.fill(static_cast<int>((*n)++ % 2000) - 1000);
    return v;
  });
}

void SimModuloUSB::TocaFonte(Fonte f) {
  std::lock_guard<std::mutex> trava(mutex_);
  fonte_ = std::move(f);
}

void SimModuloUSB::EletrodoSolto(int indice, bool solto) {
  std::lock_guard<std::mutex> trava(mutex_);
  solto_[static_cast<std::size_t>(indice)] = solto;
}

// Locking up also ends the stream. Releasing does not resume it: the host has to send 'O' again.
void SimModuloUSB::Trava(bool travado) {
  std::lock_guard<std::mutex> trava(mutex_);
  travado_ = travado;
  if (travado) transmitindo_ = false;
}

// The bytes wait until a host is connected and the module is not locked up, then go out ahead of
// that pass's frames.
void SimModuloUSB::EnviaBytes(const QByteArray& bytes) {
  std::lock_guard<std::mutex> trava(mutex_);
  injetar_ += bytes;
}

// n is the number of bytes kept: 0 drops the frame, and 20 or more leaves it whole.
void SimModuloUSB::TruncaProximoQuadro(int n) {
  std::lock_guard<std::mutex> trava(mutex_);
  truncar_ = n;
}

std::string SimModuloUSB::Comandos() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return comandos_;
}

void SimModuloUSB::Envia(const char* dados, std::size_t n) {
  std::size_t feito = 0;
  while (feito < n && cliente_ >= 0) {
    // Without MSG_NOSIGNAL, writing to a host that has closed would raise SIGPIPE and by default
    // end the test program.
    const ssize_t k = send(cliente_, dados + feito, n - feito, MSG_NOSIGNAL);
    if (k > 0) {
      feito += static_cast<std::size_t>(k);
    } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{cliente_, POLLOUT, 0};
      poll(&p, 1, 10);
      // Gives up the rest of the data, since the destructor would otherwise wait in join for as
      // long as the host does not read.
      if (terminar_) return;
      // Keep taking commands while the host is not reading, as the module does: a host blocked
      // writing a command would otherwise never drain our data.
      char recebido[256];
      // These commands are queued, not carried out here: a reply sent now would land in the middle
      // of the data still going out.
      ssize_t r;
      while ((r = recv(cliente_, recebido, sizeof recebido, MSG_DONTWAIT)) > 0)
        adiados_.append(recebido, static_cast<std::size_t>(r));
    } else {
      close(cliente_);
      cliente_ = -1;
      transmitindo_ = false;
    }
  }
}

// Runs with mutex_ already held by Executa, so it touches the log and the state without locking.
void SimModuloUSB::TrataComando(char c) {
  comandos_ += c;
  switch (c) {
    case 'I':
    case 'W': {
      const std::string resposta = c == 'I' ? "I" : "W01.00";
      Envia(resposta.data(), resposta.size());
      break;
    }
    // Start time and count are reset together, because EnviaQuadros works out the frames due from
    // both. Outside the normal signal the start is set back by 512 frames, about 853 ms at normal
    // speed.
    case 'O':
      transmitindo_ = true;
      inicioTransmissaoUs_ = AgoraUs();
      enviadasNaTransmissao_ = 0;
      // The frames of an offset run (on a calibration signal) go out at once: the host waits for
      // them by its own clock, which a simulator starved by the machine's load would make it miss.
      if (sinal_ != Sinal::Normal)
        inicioTransmissaoUs_ -=
            static_cast<long long>(QuadrosCorridaOffset * 1e6 / (600.0 * config_.Velocidade));
      break;
    case 'P':
      // Frames still on their way reach the host after its stop command. A second 'P' adds none,
      // as the stream is already off.
      if (transmitindo_) {
        QByteArray emTransito;
        for (int k = 0; k < config_.QuadrosEmTransito; ++k) emTransito += ProximoQuadro();
        Envia(emTransito.constData(), static_cast<std::size_t>(emTransito.size()));
      }
      transmitindo_ = false;
      break;
    // While the base is on, ProximoQuadro sends the bare offsets whatever signal is selected.
    case 'B':
      baseLigada_ = true;
      break;
    case 'A':
      baseLigada_ = false;
      break;
    case 'S':
      sinal_ = Sinal::Normal;
      break;
    case 'Z':
      sinal_ = Sinal::Zero;
      break;
    case 'C':
      sinal_ = Sinal::Base;
      break;
    case 'U':
      sinal_ = Sinal::Pulso;
      break;
    default:
      break;
  }
}

// The top 4 bits of a word hold the channel and the low 12 the value: channel 3 at 2048 is 0x3800,
// sent as 00 38. Values must lie within 0 to 4095 or they spill into the channel bits.
QByteArray SimModuloUSB::Quadro(const std::array<int, 9>& brutos) {
  QByteArray q("\x55\xAA", 2);
  for (int i = 0; i < 9; ++i) {
    const int palavra = (i << 12) | brutos[static_cast<std::size_t>(i)];
    q.append(static_cast<char>(palavra & 0xFF));
    q.append(static_cast<char>(palavra >> 8));
  }
  return q;
}

// Moves the generator on by n samples and centres them on 2048 without offsets or gain, so a
// sample of 100 becomes 2148.
QByteArray SimModuloUSB::Quadros(SimEcgSintetico& ecg, int n) {
  QByteArray q;
  for (int k = 0; k < n; ++k) {
    std::array<int, 9> brutos = ecg.Proxima();
    for (int& b : brutos) b = std::clamp(2048 + b, 1, 4094);
    q += Quadro(brutos);
  }
  return q;
}

void SimModuloUSB::EnviaQuadros() {
  const double taxa = 600.0 * config_.Velocidade;
  const long long devidas = static_cast<long long>((AgoraUs() - inicioTransmissaoUs_) * taxa / 1e6);
  QByteArray bloco;
  // Frames beyond 4000 are not lost: the count rises only as frames are built, so the remainder is
  // due in the next pass.
  for (long long n = std::min<long long>(devidas - enviadasNaTransmissao_, 4000); n > 0; --n)
    bloco += ProximoQuadro();
  if (!bloco.isEmpty()) Envia(bloco.constData(), static_cast<std::size_t>(bloco.size()));
}

QByteArray SimModuloUSB::ProximoQuadro() {
  std::array<int, 9> v{};
  // The source is called just when its signal is sent, so a calibration run uses up none of its
  // samples.
  if (!baseLigada_ && sinal_ == Sinal::Normal) v = fonte_();
  std::array<int, 9> brutos{};
  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Zero sends this value alone. The pulse lies D + Base below it, and the normal signal is
    // scaled by D / 200: with D at 220 a sample of 100 adds 110.
    int bruto = 2048 + config_.Offsets[k];
    if (!baseLigada_) {
      if (sinal_ == Sinal::Base) bruto += config_.Base;
      if (sinal_ == Sinal::Pulso) bruto -= config_.D[k] + config_.Base;
      if (sinal_ == Sinal::Normal) bruto += v[k] * config_.D[k] / 200;
    }
    // Clamping to 4094 keeps 0xFFF for a loose electrode, so a large signal cannot be mistaken for
    // one.
    brutos[k] = solto_[k] ? 0xFFF : std::clamp(bruto, 1, 4094);
  }
  QByteArray q = Quadro(brutos);
  if (truncar_ >= 0) {
    q.truncate(truncar_);
    truncar_ = -1;
  }
  // A truncated frame counts as a full one, so the pace stays the same.
  ++enviadasNaTransmissao_;
  ++enviadas_;
  return q;
}

void SimModuloUSB::Executa() {
  while (!terminar_) {
    const int novo = accept4(servidor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (novo >= 0) {
      // A new host replaces the old one. Its queued commands are dropped and the stream ends, but
      // the chosen signal and base setting carry over.
      if (cliente_ >= 0) close(cliente_);
      cliente_ = novo;
      adiados_.clear();
      transmitindo_ = false;
      ++conexoes_;
    }
    {
      // The mutex is not recursive, so the methods called from here must not lock it again.
      std::lock_guard<std::mutex> trava(mutex_);
      if (cliente_ >= 0 && !travado_) {
        // Deferred commands arrived earlier and so go first. Each is removed before it is carried
        // out, since sending its reply may append more.
        while (!adiados_.empty() && cliente_ >= 0) {
          const char c = adiados_.front();
          adiados_.erase(0, 1);
          TrataComando(c);
        }
        char buffer[256];
        // Starts at -1 so that a host lost during the deferred commands is not taken for an end of
        // input, which is 0.
        ssize_t k = -1;
        while (cliente_ >= 0 && (k = recv(cliente_, buffer, sizeof buffer, MSG_DONTWAIT)) != 0) {
          if (k < 0) break;
          for (ssize_t i = 0; i < k; ++i) TrataComando(buffer[i]);
        }
        if (k == 0 && cliente_ >= 0) {
          close(cliente_);
          cliente_ = -1;
          transmitindo_ = false;
        }
        if (!injetar_.isEmpty()) {
          Envia(injetar_.constData(), static_cast<std::size_t>(injetar_.size()));
          injetar_.clear();
        }
        if (transmitindo_) EnviaQuadros();
      } else if (travado_) {
        // While locked up, incoming bytes are read and thrown away without entering the command
        // log.
        char lixo[256];
        while (cliente_ >= 0 && recv(cliente_, lixo, sizeof lixo, MSG_DONTWAIT) > 0) {
        }
        inicioTransmissaoUs_ = AgoraUs();
        enviadasNaTransmissao_ = 0;
      }
    }
    // The pause lies outside the lock, which gives waiting test threads their turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
