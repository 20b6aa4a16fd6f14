/*
 * Plays the wireless module on one worker thread, which about once a millisecond serves the USB
 * latch if there is one, handles the command bytes waiting and sends the blocks due by the clock.
 * Blocks are kept in historico_, from which Reenvia repeats them. Stream position, history and the
 * partly received request belong to the worker alone. Tests steer it through atomic flags, while
 * mutex_ guards just the signal source and the command log.
 */
#include "SimModuloSemFio.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "SimModuloUSBR2.h"

namespace {
long long AgoraUsSemFio() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Number of the first block after 'O', and the limit at which the numbering starts over. It is 63
// * 4096 + 63 * 64, near the top of the 18 bits a block header can hold.
constexpr int BlocoInicialSim = 0x3FFC0;
}  // namespace

// Exactly one of pty_ and dispositivo_ is created, and the other stays null; later code tests that
// to pick the link. The source is set before the thread starts, because streaming calls it without
// checking for an empty function.
SimModuloSemFio::SimModuloSemFio(const Config& c) : config_(c) {
  if (c.Porta > 0)
    pty_ = std::make_unique<PseudoTerminal>(c.Porta);
  else
    dispositivo_ = std::make_unique<DispositivoUsbXpressSim>("0008", c.Serie);
  TocaEcg(TParametrosEcg{});
  thread_ = std::thread([this] { Executa(); });
}

SimModuloSemFio::~SimModuloSemFio() {
  terminar_ = true;
  thread_.join();
}

void SimModuloSemFio::TocaEcg(const TParametrosEcg& p) { TocaFonte(SimModuloUSBR2::FonteEcg(p)); }

void SimModuloSemFio::TocaRampa() { TocaFonte(SimModuloUSBR2::FonteRampa()); }

// The worker calls the source with mutex_ held, so a source must not call TocaFonte or Comandos.
void SimModuloSemFio::TocaFonte(Fonte f) {
  std::lock_guard<std::mutex> trava(mutex_);
  fonte_ = std::move(f);
}

// Minutes are a 12-bit number over both bytes, marked by bit 0x10 of the high one: 300 (0x12C)
// gives 0x2C and 0x91. A charge of 80 with the problem flag gives 0xD0 and 0x80.
void SimModuloSemFio::DefineBateria(int carga, bool problema, int minutos) {
  if (minutos >= 0) {
    cargaL_ = minutos & 0xFF;
    bateriaH_ = 0x90 | ((minutos >> 8) & 0x0F);
  } else {
    cargaL_ = (carga & 0x7F) | (problema ? 0x80 : 0);
    bateriaH_ = 0x80;
  }
}

// Ten header bytes, then the samples as 16-bit words, low byte first. The header's sum is that of
// the data words modulo 65536. With 25 samples the data is 25 * 9 * 2 = 450 bytes, so the length
// bytes are C2 01.
QByteArray SimModuloSemFio::Bloco(int numero, const std::vector<std::array<int, 9>>& amostras) {
  QByteArray dados;
  std::uint16_t soma = 0;
  for (const auto& a : amostras)
    for (int v : a) {
      const auto w = static_cast<std::uint16_t>(std::clamp(v, -32768, 32767));
      soma = static_cast<std::uint16_t>(soma + w);
      dados.append(static_cast<char>(w & 0xFF));
      dados.append(static_cast<char>(w >> 8));
    }
  const int n = static_cast<int>(dados.size());
  QByteArray b("\x55\xAA", 2);
  b.append(static_cast<char>(n & 0xFF));
  b.append(static_cast<char>((n >> 8) & 0x7F));
  // The number is split into three 6-bit parts, sent as top, low, middle with a fixed byte after
  // the top one. Number 450 is 7 * 64 + 2 and gives 80 99 82 87.
  b.append(static_cast<char>(0x80 | (numero >> 12)));
  b.append(static_cast<char>(0x99));
  b.append(static_cast<char>(0x80 | (numero & 0x3F)));
  b.append(static_cast<char>(0x80 | ((numero >> 6) & 0x3F)));
  b.append(static_cast<char>(soma & 0xFF));
  b.append(static_cast<char>(soma >> 8));
  return b + dados;
}

// Bit 7 of the fourth byte is forced on, whereas in a block that byte is the length's high half
// with bit 7 clear. This tells the two apart after the same 55 AA.
QByteArray SimModuloSemFio::Relato(int l, int h, int status) {
  QByteArray r("\x55\xAA", 2);
  r.append(static_cast<char>(l));
  r.append(static_cast<char>(h | 0x80));
  r.append(static_cast<char>(status & 0xFF));
  r.append(static_cast<char>((status >> 8) & 0xFF));
  return r;
}

std::string SimModuloSemFio::Comandos() const {
  std::lock_guard<std::mutex> trava(mutex_);
  return comandos_;
}

void SimModuloSemFio::Envia(const QByteArray& b) {
  if (pty_) {
    pty_->Escreve(b, 2000);
  } else {
    dispositivo_->Envia(b.constData(), static_cast<std::size_t>(b.size()),
                        [this] { return terminar_.load(); });
  }
}

void SimModuloSemFio::EnviaRelato(int extraH) { Envia(Relato(cargaL_, bateriaH_ | extraH, status_)); }

void SimModuloSemFio::Reenvia(int numero) {
  // Numbers come round again after a wrap: the latest block of that number.
  const auto r = std::find_if(historico_.rbegin(), historico_.rend(),
                              [numero](const BlocoGuardado& g) { return g.Numero == numero; });
  // A number no longer or never in the history is passed over without any reply.
  if (r == historico_.rend()) return;
  EnviaRelato(0x40);
  // The step back from base() gives the forward iterator to the block found. Everything from there
  // to the newest block is sent again, between a report with bit 0x40 and a plain one.
  for (auto b = r.base() - 1; b != historico_.end(); ++b) {
    Envia(b->Bytes);
    ++reenviados_;
  }
  EnviaRelato(0);
}

void SimModuloSemFio::TrataByte(char c) {
  {
    std::lock_guard<std::mutex> trava(mutex_);
    comandos_ += c;
  }
  // Once 'N' has come, the next three bytes belong to the request, even if they equal command
  // letters.
  if (!pedido_.empty()) {
    pedido_ += c;
    if (pedido_.size() == 4) {
      const auto b = [this](int i) {
        return static_cast<std::uint8_t>(pedido_[static_cast<std::size_t>(i)]);
      };
      pedido_.clear();
      if (transmitindo_ && (!silencio_ || reenviaEmSilencio_))
        Reenvia((b(1) & 0x3F) * 4096 + (b(3) & 0x3F) * 64 + (b(2) & 0x3F));
    }
    return;
  }
  TrataComando(c);
}

void SimModuloSemFio::TrataComando(char c) {
  switch (c) {
    case 'I':
      Envia(carregador_ ? "n" : "i");
      break;
    case 'W':
      Envia(config_.RespostaW);
      break;
    case 'V':
      Envia(config_.Versao.toLatin1() + QByteArray(1, '\0'));
      break;
    case 'M':
      Envia("m");
      break;
    case 'T':
      SimModuloUSBR2::EnviaEmDuasPartes(
          SimModuloUSBR2::RespostaCalibracao(config_.Offsets, config_.PalavrasGanho),
          config_.DivisaoCalibracao, [this](const QByteArray& b) { Envia(b); });
      break;
    case 'N':
      pedido_.assign(1, c);
      break;
    case 'O':
      // A new stream restarts clock, numbering and report count together, and empties the history
      // so that blocks of an earlier stream cannot be repeated.
      transmitindo_ = true;
      inicioUs_ = AgoraUsSemFio();
      devidasEnviadas_ = 0;
      proximo_ = BlocoInicialSim;
      amostrasDesdeRelato_ = 0;
      historico_.clear();
      break;
    case 'P':
      transmitindo_ = false;
      break;
    default:
      break;
  }
}

void SimModuloSemFio::EnviaBlocos() {
  const long long agora = AgoraUsSemFio();
  // The start is moved so that the samples already sent are just what is due now: after 1200 at
  // normal speed it lies 2 s back.
  if (silencio_) {
    // Samples not sent while silent are not owed afterwards.
    inicioUs_ = agora - static_cast<long long>(devidasEnviadas_ * 1e6 / (600.0 * config_.Velocidade));
    return;
  }
  // One second at normal speed makes 600 samples due, or 24 blocks of 25. Counting from the start
  // keeps uneven sleeps from adding up to drift.
  const long long devidas = static_cast<long long>((agora - inicioUs_) * 600.0 * config_.Velocidade / 1e6);
  const int porBloco = config_.AmostrasPorBloco;
  // At most 100 blocks a call, so that commands are still read while catching up.
  for (int blocos = 0; devidas - devidasEnviadas_ >= porBloco && blocos < 100; ++blocos) {
    std::vector<std::array<int, 9>> amostras(static_cast<std::size_t>(porBloco));
    {
      std::lock_guard<std::mutex> trava(mutex_);
      for (auto& a : amostras) a = fonte_();
    }
    const QByteArray bloco = Bloco(proximo_, amostras);
    // The intact block is stored before any fault is applied, so a resend delivers good data even
    // for a damaged or lost one.
    historico_.push_back({proximo_, bloco});
    if (historico_.size() > 4000) historico_.pop_front();
    const bool silenciar = silenciarAposProximo_.exchange(false);
    // The fault flags are cleared as they are read and so hit one block. A lost block leaves the
    // damage flag set for the next.
    if (!perder_.exchange(false)) {
      QByteArray enviado = bloco;
      // Byte 12 is the third data byte, so the sum in the header no longer matches.
      if (danificar_.exchange(false) || silenciar) enviado[12] = static_cast<char>(enviado[12] ^ 0x40);
      Envia(enviado);
    }
    devidasEnviadas_ += porBloco;
    enviadas_ += porBloco;
    // Numbers advance by values, not blocks: with 25 samples the first block is followed by 225,
    // then 450, up to 262125 and back to 225. Lost blocks use up their number too.
    proximo_ = (proximo_ >= BlocoInicialSim ? 0 : proximo_) + porBloco * 9;
    if (silenciar) {
      silencio_ = true;
      return;
    }
    amostrasDesdeRelato_ += porBloco;
    if (amostrasDesdeRelato_ >= config_.AmostrasEntreRelatos) {
      amostrasDesdeRelato_ = 0;
      EnviaRelato(0);
    }
  }
}

void SimModuloSemFio::Executa() {
  while (!terminar_) {
    if (dispositivo_) {
      if (dispositivo_->Aceita()) {
        transmitindo_ = false;
        ++conexoes_;
      }
      dispositivo_->AtendeLatch(
          [this] {
            std::uint8_t l = latch_;
            // The ready bit is worked out on reading and not stored in latch_, so it goes away
            // with the power.
            if ((l & 0x08) && !nuncaPronto_ && AgoraUsSemFio() - ligadoUs_ >= config_.EsperaProntoMs * 1000LL)
              l |= 0x04;
            return l;
          },
          [this](std::uint8_t mascara, std::uint8_t valor) {
            const std::uint8_t novo = static_cast<std::uint8_t>((latch_ & ~mascara) | (valor & mascara));
            // Only the change from off to on starts the wait for ready; writing the power bit
            // again does not prolong it.
            if (!(latch_ & 0x08) && (novo & 0x08)) ligadoUs_ = AgoraUsSemFio();
            if (!(novo & 0x08)) transmitindo_ = false;
            latch_ = novo;
          });
    }
    char buffer[256];
    // All waiting input is taken before streaming, so a 'P' stops the blocks of this pass. Bytes
    // that arrive without power are read and dropped, not kept for later.
    for (;;) {
      const int k = pty_ ? static_cast<int>(::read(pty_->Mestre(), buffer, sizeof buffer))
                         : dispositivo_->Recebe(buffer, sizeof buffer);
      if (k <= 0) break;
      // A receiver without power hears nothing.
      if (Ligado())
        for (int i = 0; i < k; ++i) TrataByte(buffer[i]);
    }
    // The request stays pending until a stream runs. Sending the report does not stop the stream.
    if (transmitindo_ && pedirPausa_.exchange(false)) EnviaRelato(0x20);
    if (transmitindo_) EnviaBlocos();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
