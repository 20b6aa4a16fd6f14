/*
 * Plays an acquisition device on a thread of its own. Each turn of the loop in Executa takes a new
 * connection, applies latch writes, handles the received command bytes and then sends the frames
 * that the clock says are due. 'O' sets the start time and the count those frames are measured
 * from; 'P', a new or lost connection and a falling latch bit 0 stop the stream. Callers on other
 * threads reach the sample source and the command log under mutex_, and read the flags and
 * counters as atomics.
 */
#include "SimModuloUSBR2.h"

#include <algorithm>
#include <chrono>

namespace {
long long AgoraUsR2() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Low byte first in two's complement: -5 goes out as FB FF. Bits above the sixteenth are dropped.
void AcrescentaPalavra(QByteArray& b, int palavra) {
  b.append(static_cast<char>(palavra & 0xFF));
  b.append(static_cast<char>((palavra >> 8) & 0xFF));
}
}  // namespace

SimModuloUSBR2::SimModuloUSBR2(const Config& c) : config_(c), dispositivo_("0006", c.Serie) {
  // The source has to be set before the thread starts, because ProximaAmostra calls fonte_ without
  // testing it.
  TocaEcg(TParametrosEcg{});
  thread_ = std::thread([this] { Executa(); });
}

SimModuloUSBR2::~SimModuloUSBR2() {
  terminar_ = true;
  thread_.join();
}

SimModuloUSBR2::Fonte SimModuloUSBR2::FonteEcg(TParametrosEcg p) {
  p.Unidades1mV = 384;
  // Copies of the returned function share this one ECG through the pointer, so they advance a
  // single signal instead of each starting again.
  auto ecg = std::make_shared<SimEcgSintetico>(p);
  return [ecg] { return OrdemDoQuadro(ecg->Proxima()); };
}

SimModuloUSBR2::Fonte SimModuloUSBR2::FonteRampa() {
  auto n = std::make_shared<long long>(0);
  return [n] {
    std::array<int, 9> v;
    v.fill(static_cast<int>((*n)++ % 2000) - 1000);
    return v;
  };
}

void SimModuloUSBR2::TocaEcg(const TParametrosEcg& p) { TocaFonte(FonteEcg(p)); }

void SimModuloUSBR2::TocaRampa() { TocaFonte(FonteRampa()); }

void SimModuloUSBR2::TocaFonte(Fonte f) {
  std::lock_guard<std::mutex> trava(mutex_);
  fonte_ = std::move(f);
}

std::array<int, 9> SimModuloUSBR2::OrdemDoQuadro(const std::array<int, 9>& ecg) {
  return {ecg[0], ecg[1], ecg[3], ecg[4], ecg[5], ecg[6], ecg[7], ecg[8], ecg[2]};
}

QByteArray SimModuloUSBR2::Quadro(int status, const std::array<int, 9>& amostras) {
  QByteArray q("\x55\xAA", 2);
  AcrescentaPalavra(q, status);
  // Clamping holds an excessive sample at full scale; plain truncation to 16 bits would turn 40000
  // into -25536.
  for (int v : amostras) AcrescentaPalavra(q, std::clamp(v, -32768, 32767));
  return q;
}

QByteArray SimModuloUSBR2::Quadros(SimEcgSintetico& ecg, int n, int status) {
  QByteArray q;
  for (int k = 0; k < n; ++k) q += Quadro(status, OrdemDoQuadro(ecg.Proxima()));
  return q;
}

QByteArray SimModuloUSBR2::RespostaCalibracao(const std::array<int, 9>& offsets,
                                              const std::array<int, 9>& ganhos) {
  QByteArray r;
  for (int v : offsets) AcrescentaPalavra(r, v);
  for (int v : ganhos) AcrescentaPalavra(r, v);
  return r;
}

void SimModuloUSBR2::EnviaEmDuasPartes(const QByteArray& b, int divisao,
                                       const std::function<void(const QByteArray&)>& envia) {
  if (divisao <= 0) {
    envia(b);
    return;
  }
  // A divisao at or beyond the size puts everything in the first call and leaves the second an
  // empty array.
  envia(b.left(divisao));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  envia(b.mid(divisao));
}

std::string SimModuloUSBR2::Comandos() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return comandos_;
}

std::array<int, 9> SimModuloUSBR2::ProximaAmostra() {
  std::lock_guard<std::mutex> trava(mutex_);
  // The source runs with mutex_ held, so it must not call TocaFonte or Comandos on this same
  // object.
  return fonte_();
}

void SimModuloUSBR2::Envia(const QByteArray& b) {
  dispositivo_.Envia(b.constData(), static_cast<std::size_t>(b.size()), [this] { return terminar_.load(); });
}

void SimModuloUSBR2::TrataComando(char c) {
  {
    std::lock_guard<std::mutex> trava(mutex_);
    comandos_ += c;
  }
  switch (c) {
    case 'I':
      Envia("i");
      break;
    case 'V':
      Envia(config_.Versao.toLatin1() + QByteArray(1, '\0'));
      break;
    case 'M':
      Envia("m");
      break;
    case 'T':
      EnviaEmDuasPartes(RespostaCalibracao(config_.Offsets, config_.PalavrasGanho), config_.DivisaoCalibracao,
                        [this](const QByteArray& b) { Envia(b); });
      break;
    case 'O':
      transmitindo_ = true;
      // Clock and count restart together: an old clock with a new count would cause a burst, the
      // reverse a long silence.
      inicioUs_ = AgoraUsR2();
      enviadasNaTransmissao_ = 0;
      break;
    case 'P':
      transmitindo_ = false;
      break;
    default:
      break;
  }
}

void SimModuloUSBR2::Executa() {
  while (!terminar_) {
    if (dispositivo_.Aceita()) {
      transmitindo_ = false;
      ++conexoes_;
    }
    dispositivo_.AtendeLatch([this] { return latch_; },
                             [this](std::uint8_t mascara, std::uint8_t valor) {
                               // Bits outside mascara keep their value: latch_ 3 with mascara 1
                               // and valor 0 gives 2, and bit 0 has fallen.
                               const std::uint8_t novo =
                                   static_cast<std::uint8_t>((latch_ & ~mascara) | (valor & mascara));
                               // Bit 0 falling: the module restarts.
                               if ((latch_ & 1) && !(novo & 1)) {
                                 transmitindo_ = false;
                                 ++reinicios_;
                               }
                               latch_ = novo;
                             });
    char buffer[256];
    for (int k; (k = dispositivo_.Recebe(buffer, sizeof buffer)) > 0;)
      for (int i = 0; i < k; ++i) TrataComando(buffer[i]);
    if (!dispositivo_.Conectado()) transmitindo_ = false;
    if (transmitindo_) {
      // Counting from the start time keeps uneven sleeps from adding up: half a second at
      // Velocidade 1 makes 300 frames due.
      const long long devidas =
          static_cast<long long>((AgoraUsR2() - inicioUs_) * 600.0 * config_.Velocidade / 1e6);
      QByteArray q;
      // A turn sends at most 4000 frames; the remainder stays due for the next one.
      for (long long n = std::min<long long>(devidas - enviadasNaTransmissao_, 4000); n > 0; --n) {
        q += Quadro(status_, ProximaAmostra());
        ++enviadasNaTransmissao_;
        ++enviadas_;
      }
      if (!q.isEmpty()) Envia(q);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
