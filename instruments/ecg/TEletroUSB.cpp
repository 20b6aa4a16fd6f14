/*
 * Drives the module with single-byte commands and turns its stream of framed 12-bit words into
 * corrected samples for the filters. ProcessaPacotes cuts the FIFO into frames and hands them to
 * TrataQuadro, which in parser mode 20 applies offsets and gains and watches for loose electrodes,
 * and in mode 30 adds the samples up. Calibra uses three such summing runs to derive the offsets
 * and gains that later frames are corrected with. Commands and the calibration's array updates are
 * serialised by turno_.
 */
#include "TEletroUSB.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "frmProgresso.h"

namespace {
// Gains are fixed point with 20 fractional bits: 1048576 is a gain of 1 and 1572864 a gain of 1.5.
constexpr std::int32_t GanhoUnitario = 1 << 20;
// Channels 2 to 5 have no word in the stream; Calibra gives them channel 0's offset and base.
constexpr int CanaisMedidos[] = {0, 1, 6, 7, 8, 9, 10, 11, 12};
// Bit c set for each channel a frame carries.
constexpr std::uint32_t CanaisDoQuadro = [] {
  // Bits 0, 1 and 6 to 12 give 0x1FC3.
  std::uint32_t m = 0;
  for (int c : CanaisMedidos) m |= 1u << c;
  return m;
}();
// Channel of each sample-word code.
constexpr std::uint8_t CanalPorCodigo[16] = {0, 1, 12, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12};

// Eight 16-bit words in one vector register, and the result of comparing them.
using Palavras8 = std::uint16_t __attribute__((vector_size(16)));
using Palavras8Sinal = std::int16_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "frames are read as little-endian words");

// Nonzero when a lane of a comparison's result is set.
std::uint64_t Algum(Palavras8Sinal v) {
  // A true lane is all ones, so OR-ing the two 64-bit halves tests the eight lanes at once.
  std::uint64_t partes[2];
  std::memcpy(partes, &v, sizeof partes);
  return partes[0] | partes[1];
}

void Espera(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Electrode bit of the status word for a lead-off word of a channel.
int BitEletrodo(int canal) {
  // Channels 6 to 11 take consecutive bits: 6 gives 0x0040 and 11 gives 0x0800.
  switch (canal) {
    case 0:
      return 0x0010;
    case 1:
      return 0x0020;
    case 12:
      return 0x0002;
    default:
      return 0x0040 << (canal - 6);
  }
}
}  // namespace

TEletroUSB::TEletroUSB(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link)
    : TEletro(config, std::move(link), 200) {
  ganhos_.fill(GanhoUnitario);
  // Called here because virtual calls made from the base constructor would not yet reach this
  // class's overrides.
  Inicializa();
}

TEletroUSB::~TEletroUSB() {
  // The thread has to end before link_ is released, since its parsing can send commands through
  // the link.
  if (!Terminado()) Comando(ComandoParar);
  TerminaThread();
  link_.reset();
}

// The mask keeps the index inside the 16 entries; codes 2 and 9 to 15 give channel 12.
int TEletroUSB::CanalDoCodigo(int codigo) { return CanalPorCodigo[codigo & 15]; }

// A command that reaches the end clears codigoErro_, so a caller with a failure to report has to
// set it again afterwards, as CorridaDeOffset and Calibra do. The early returns, for codes that
// are ignored or unknown, leave the error as it was.
void TEletroUSB::Comando(int codigo) {
  std::unique_lock<std::recursive_mutex> trava(turno_);
  switch (codigo) {
    case ComandoIniciar:
      // Parser, link buffers and FIFO are reset before 'O' starts the stream, so that leftovers of
      // an earlier run are not joined to the new one.
      estadoParser_ = 10;
      ReiniciaAquisicao(true);
      link_->Descarrega(true, true);
      modoParser_ = 20;
      fifo_.Limpa();
      EscreveByte('O');
      RetomaThread();
      rodandoAquisicao_ = true;
      break;
    case ComandoParar:
      if (Terminado()) break;
      modoParser_ = 0;
      EscreveByte('P');
      link_->Descarrega(true, true);
      // Released before waiting for the thread: one that needs turno_ to finish its turn could not
      // end while this call held it.
      trava.unlock();
      TerminaThread();
      Espera(100);
      rodandoAquisicao_ = false;
      break;
    case ComandoSinalNormal:
      EscreveByte('S');
      break;
    case ComandoMedeOffset:
      modoParser_ = 30;
      estadoParser_ = 10;
      // The module is stopped: whatever is waiting arrived after the last stop.
      link_->Descarrega(false, true);
      fifo_.Limpa();
      EscreveByte('O');
      RetomaThread();
      break;
    case ComandoPausar:
      SuspendeThread();
      EscreveByte('P');
      link_->Descarrega(true, true);
      Espera(100);
      modoParser_ = 0;
      break;
    case ComandoReconectar:
      if (link_->Reconecta() != 0) break;
      rodandoAquisicao_ = true;
      // The modes held here are sent again before 'O', so that the stream resumes in the mode it
      // had.
      if (modoBase_) {
        EscreveByte('B');
        Espera(10);
      }
      if (modoSimulador_) {
        EscreveByte('L');
        Espera(10);
      }
      link_->Descarrega(true, true);
      fifo_.Limpa();
      estadoParser_ = 10;
      EscreveByte('O');
      if (Pausado()) Continua();
      break;
    case ComandoAposSincronia:
    case ComandoD:
      return;
    default:
      if (!ComandoDeByte(codigo, [this](char c) { EscreveByte(c); })) return;
  }
  codigoErro_ = 0;
}

void TEletroUSB::Sincroniza() {
  if (codigoErro_ != 0) return;
  QElapsedTimer relogio;
  relogio.start();
  int ecos = 0;
  while (relogio.elapsed() <= 1500) {
    EscreveByte('I');
    std::uint8_t b = 0;
    unsigned lidos = 0;
    link_->Le(&b, 1, lidos);
    // Twenty echoes in a row are needed. After nineteen, a byte other than 'I' puts the count back
    // to 0, while a read that brings nothing leaves it at nineteen.
    if (lidos == 1) ecos = b == 'I' ? ecos + 1 : 0;
    if (ecos > 19) {
      codigoErro_ = 0;
      return;
    }
  }
  codigoErro_ = ErroSincronizacao;
}

void TEletroUSB::LeInformacoes() {
  if (codigoErro_ != 0) return;
  link_->Purga();
  link_->Descarrega(true, true);
  EscreveByte('W');
  QElapsedTimer relogio;
  relogio.start();
  while (relogio.elapsed() <= 1500) {
    std::uint8_t buffer[10] = {};
    unsigned lidos = 0;
    link_->Le(buffer, sizeof buffer, lidos);
    // The reply only has to start with 'W'; the serial number is taken from the link, not from
    // these bytes.
    if (lidos > 0 && buffer[0] == 'W') {
      std::lock_guard<std::mutex> trava(mutexTextos_);
      nroDeSerie_ = link_->NumeroDeSerie();
      fwVersion_.clear();
      codigoErro_ = 0;
      return;
    }
  }
  codigoErro_ = ErroTempoInformacoes;
}

void TEletroUSB::ProcessaPacotes() {
  // 20 bytes are one frame: two of header and nine words of two. The 51st short turn in a row
  // triggers a reconnection, and a turn with enough bytes starts the count again.
  if (fifo_.Contagem() < 20) {
    if (++contadorReconexao_ > 50) {
      Comando(ComandoReconectar);
      contadorReconexao_ = 0;
    }
    return;
  }
  contadorReconexao_ = 0;
  // The whole turn is parsed in place; words are read two bytes at a time
  // when both have arrived.
  const std::uint8_t* p = fifo_.Dados();
  const int n = fifo_.Contagem();
  // States 10 and 20 hunt for the header, 30 expects a word and 40 its high byte. They work on
  // local copies, written back after the loop, so that a frame split between two turns is resumed.
  int k = 0, estado = estadoParser_, m = numeroPalavras_;
  bool fimDaCorrida = false;
  while (k < n && modoParser_ != 0 && !ParadaPedida() && !fimDaCorrida) {
    // A whole frame in the buffer, header at the read position: taken at once.
    if (estado == 10 && n - k >= BytesPorQuadro && p[k] == 0x55 && p[k + 1] == 0xAA &&
        QuadroRegular(p + k + 2)) {
      k += BytesPorQuadro;
      fimDaCorrida = TrataQuadro(PalavrasPorQuadro, true);
      continue;
    }
    if (estado == 10 || estado == 20) {
      if (estado == 20) m = 0;
      k = ProcuraCabecalho(p, k, n, estado);
      continue;
    }
    if (estado == 40) {
      // Completes a word split between turns: a stored 0x34 followed by 0x12 gives 0x1234, which
      // is code 1 with sample 0x234.
      palavras_[static_cast<std::size_t>(m)] = byteBaixo_ | (p[k++] << 8);
      estado = 30;
    } else if (k + 1 == n) {
      byteBaixo_ = p[k++];
      estado = 40;
      continue;
    } else {
      palavras_[static_cast<std::size_t>(m)] = p[k] | (p[k + 1] << 8);
      k += 2;
    }
    // Words of the frame while both bytes of each are here.
    for (;;) {
      // Code 8 ends the frame even when fewer than nine words came. m is the index of the last
      // word, so m + 1 words are handed on.
      const bool ultima = CanalPorCodigo[palavras_[static_cast<std::size_t>(m)] >> 12] == 11;
      if (ultima) {
        estado = 10;
        fimDaCorrida = TrataQuadro(m + 1, false);
        m = 0;
        break;
      }
      if (m == PalavrasPorQuadro - 1) {
        // No V6 word where the frame must end: drop it and hunt for the next header.
        estado = 10;
        m = 0;
        break;
      }
      ++m;
      // The state is 30 here, so a single remaining byte is kept by the outer loop as the low half
      // of the next word.
      if (k + 1 >= n) break;
      palavras_[static_cast<std::size_t>(m)] = p[k] | (p[k + 1] << 8);
      k += 2;
    }
  }
  estadoParser_ = estado;
  numeroPalavras_ = m;
  // The end of an offset run drops whatever followed it.
  if (fimDaCorrida)
    fifo_.Limpa();
  else
    fifo_.Descarta(k);
}

bool TEletroUSB::QuadroRegular(const std::uint8_t* q) {
  // palavras_ is overwritten even when the answer is false. That loses nothing, because the test
  // is made only in state 10, with no frame under way.
  std::memcpy(palavras_.data(), q, sizeof palavras_);
  Palavras8 w;
  std::memcpy(&w, palavras_.data(), sizeof w);
  const Palavras8 codigos = {0, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000};
  // The vector holds the first eight words, so the ninth is compared by itself.
  return Algum((w & 0xF000) != codigos) == 0 && palavras_[8] >> 12 == 8;
}

// Built for AVX2 as well, chosen at load time.
__attribute__((target_clones("avx2", "default"))) void TEletroUSB::ArmazenaQuadroRegular() {
  // Lanes without a word stay 0 and still go through the arithmetic; the mask passed to
  // ArmazenaQuadro names the nine channels that carry a sample.
  alignas(32) std::array<std::int32_t, TFiltro::Pistas> brutos{};
  for (int w = 0; w < PalavrasPorQuadro; ++w)
    brutos[CanalPorCodigo[w]] = palavras_[static_cast<std::size_t>(w)] & 0xFFF;
  alignas(32) std::array<std::int16_t, TFiltro::Pistas> valores{};
  // In base mode the values stay 0, so the filters receive a flat line instead of the samples.
  if (!modoBase_) {
    // value * gain / 2^20 is exact in a double (below 2^47 before the power-of-two
    // scaling, below 2^26 after), so the cast truncates toward zero as the
    // integer division does.
    for (std::size_t c = 0; c < valores.size(); ++c) {
      // 2048 is the middle of the 12-bit range. A raw 2148 with offset 20 gives 80, and a gain of
      // 1.5 makes it 120.
      const auto bruto = static_cast<std::int16_t>(brutos[c] - 2048 - offsets_[c]);
      const auto v = static_cast<std::int32_t>(bruto * (ganhos_[c] * (1.0 / GanhoUnitario)));
      valores[c] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    }
  }
  ArmazenaQuadro(valores.data(), CanaisDoQuadro);
}

bool TEletroUSB::EletrodoSolto() const {
  Palavras8 w;
  std::memcpy(&w, palavras_.data(), sizeof w);
  const int ultima = palavras_[8];
  // In a regular frame only the first word can be 0, as the others carry a nonzero code; a sample
  // of 0xFFF counts in any of the nine.
  return Algum(((w & 0xFFF) == 0xFFF) | (w == 0)) != 0 || (ultima & 0xFFF) == 0xFFF || ultima == 0;
}

bool TEletroUSB::TrataQuadro(int quantas, bool regular) {
  if (modoParser_ == 30) {
    for (int w = 0; w < quantas; ++w) {
      const int palavra = palavras_[static_cast<std::size_t>(w)];
      const int canal = CanalPorCodigo[palavra >> 12];
      const auto i = static_cast<std::size_t>(canal);
      // Even at 4096 per sample, 512 frames add up to 2097152, which fits easily in 32 bits.
      amostraAtual_[i] += static_cast<std::int16_t>((palavra & 0xFFF) - 2048 - offsets_[i]);
    }
    if (++contagemOffset_ < 512) return false;
    contagemOffset_ = 0;
    // Releases the wait in CorridaDeOffset; the true result makes ProcessaPacotes empty the FIFO.
    corridaOffset_ = false;
    modoParser_ = 0;
    return true;
  }
  const bool base = modoBase_;
  // The lead-off countdown counts words; word by word only when it starts or ends in this frame.
  const bool eventoEletrodo =
      contagemEletrodoSolto_ == 0 ? !base && regular && EletrodoSolto() : contagemEletrodoSolto_ <= quantas;
  if (regular && !eventoEletrodo) {
    // The countdown is longer than this frame here, so it can drop by the whole frame at once
    // without missing its end.
    if (contagemEletrodoSolto_ != 0) contagemEletrodoSolto_ -= quantas;
    ArmazenaQuadroRegular();
    ProcessaAmostra();
    return false;
  }
  const int taxa = Config().Taxa;
  alignas(32) std::array<std::int16_t, TFiltro::Pistas> valores{};
  std::uint32_t canais = 0;
  for (int w = 0; w < quantas; ++w) {
    const int palavra = palavras_[static_cast<std::size_t>(w)];
    const int canal = CanalPorCodigo[palavra >> 12];
    const auto i = static_cast<std::size_t>(canal);
    std::int16_t valor = 0;
    if (!base) {
      if (((palavra & 0xFFF) == 0xFFF || palavra == 0) && contagemEletrodoSolto_ == 0) {
        // Counted in words, nine to a full frame: a rate of 600 gives 5400 words, or 600 frames.
        // While it runs, further lead-off words raise no new command or event.
        contagemEletrodoSolto_ = 9 * taxa;
        Comando(ComandoEletrodoSolto);
        Posta(EventoEletrodos, BitEletrodo(canal));
      }
      const auto bruto = static_cast<std::int16_t>((palavra & 0xFFF) - 2048 - offsets_[i]);
      // Widened to 64 bits because a 16-bit value times a gain can exceed 32 bits. The division
      // truncates toward zero, giving the same result as the regular path.
      const std::int64_t v = static_cast<std::int64_t>(bruto) * ganhos_[i] / GanhoUnitario;
      valor = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
    }
    // Also runs in base mode, so a countdown started earlier still ends there and reports the
    // electrodes as good.
    if (contagemEletrodoSolto_ != 0 && --contagemEletrodoSolto_ == 0) {
      Comando(ComandoEletrodoOk);
      Posta(EventoEletrodos, 0);
    }
    // A channel repeated within a frame goes to the filters after the values before it.
    if ((canais >> canal) & 1u) {
      ArmazenaQuadro(valores.data(), canais);
      canais = 0;
    }
    valores[i] = valor;
    canais |= 1u << canal;
  }
  if (canais != 0) ArmazenaQuadro(valores.data(), canais);
  ProcessaAmostra();
  return false;
}

// One echo is enough here, unlike in Sincroniza. 'I' is sent again only after a wrong byte, not
// after an empty read, and events are processed between reads. A timeout sets the error and
// returns false.
bool TEletroUSB::VerificaEco(int ms) {
  QElapsedTimer relogio;
  relogio.start();
  EscreveByte('I');
  while (relogio.elapsed() <= ms) {
    std::uint8_t b = 0;
    unsigned lidos = 0;
    link_->Le(&b, 1, lidos);
    if (lidos == 1) {
      if (b == 'I') return true;
      EscreveByte('I');
    }
    EsperaProcessandoEventos(0);
  }
  codigoErro_ = ErroSincronizacao;
  return false;
}

// Sums 512 frames into amostraAtual_, then pauses the module whether or not the run finished in
// time. The sums are not cleared here, so the caller has to do it before each run.
bool TEletroUSB::CorridaDeOffset(int ms) {
  contagemOffset_ = 0;
  // Set before the command, because the run may end on the other thread before the wait below
  // begins.
  corridaOffset_ = true;
  Comando(ComandoMedeOffset);
  const bool ok = EsperaProcessandoEventos(ms, [this] { return !corridaOffset_; });
  if (!ok) {
    codigoErro_ = ErroCalibracao;
    corridaOffset_ = false;
  }
  // ComandoPausar clears codigoErro_, which would hide a timeout.
  const int erro = codigoErro_;
  Comando(ComandoPausar);
  codigoErro_ = erro;
  return ok;
}

// The first run, with the base on, gives the offsets; the second, after 'C', gives base_; the
// third, after ComandoCalibracaoU, gives the opposite level. Each gain comes from the distance
// between the last two. A failed echo or run returns early, with the error set.
void TEletroUSB::Calibra() {
  if (codigoErro_ != 0) return;
  // Each step moves the progress form's gauge on by 10 from where the console left it.
  int posicao = pFrmProgresso ? pFrmProgresso->pProgressBar->value() : 0;
  const auto progresso = [&posicao] {
    // A calibration that reaches the end makes seven steps, moving the gauge on by 70.
    posicao += 10;
    if (pFrmProgresso) pFrmProgresso->MostrarProgresso(posicao, {});
  };
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    contagemOffset_ = 0;
    amostraAtual_.fill(0);
    base_.fill(0);
    offsets_.fill(0);
    ganhos_.fill(GanhoUnitario);
  }
  if (!VerificaEco(1000)) return;
  progresso();
  Comando(ComandoSinalNormal);
  EsperaProcessandoEventos(500);
  Comando(ComandoCalibracaoZ);
  EsperaProcessandoEventos(500);
  Comando(ComandoBaseLigada);
  EsperaProcessandoEventos(500);
  if (!CorridaDeOffset(5000)) return;
  progresso();
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    // The mean of the run: a sum of 10240 over 512 frames gives an offset of 20.
    for (int c : CanaisMedidos)
      offsets_[static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(amostraAtual_[static_cast<std::size_t>(c)] / 512);
    for (int c = 2; c <= 5; ++c) offsets_[static_cast<std::size_t>(c)] = offsets_[0];
  }
  if (!VerificaEco(1000)) return;
  progresso();
  Comando(ComandoBaseDesligada);
  EsperaProcessandoEventos(500);
  EscreveByte('C');
  EsperaProcessandoEventos(1000);
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    // The next run has to start from zero, and its samples already have the new offsets
    // subtracted.
    amostraAtual_.fill(0);
  }
  if (!CorridaDeOffset(1500)) return;
  progresso();
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    for (int c : CanaisMedidos)
      base_[static_cast<std::size_t>(c)] = amostraAtual_[static_cast<std::size_t>(c)];
    for (int c = 2; c <= 5; ++c) base_[static_cast<std::size_t>(c)] = base_[0];
    amostraAtual_.fill(0);
  }
  if (!VerificaEco(1000)) return;
  progresso();
  Comando(ComandoCalibracaoU);
  EsperaProcessandoEventos(1000);
  if (!CorridaDeOffset(1500)) return;
  progresso();
  Comando(ComandoSinalNormal);
  Comando(ComandoBaseLigada);
  EsperaProcessandoEventos(500);
  Comando(ComandoBaseDesligada);
  int erro = 0;
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    for (int c : CanaisMedidos) {
      const auto i = static_cast<std::size_t>(c);
      // The third run has the opposite sign: with base_ 51200 and a sum of -153600, d is (153600 -
      // 51200) / 512 = 200.
      const int d = (-amostraAtual_[i] - base_[i]) / 512;
      if (d > 400 || d < 100) {
        // The loop stops at the first bad channel; those after it keep the unit gain set at the
        // start.
        ganhos_[i] = GanhoUnitario;
        erro = ErroCalibracao;
        break;
      }
      // With d = 200, an amplitude of 400 would give a gain of 2, stored as 2097152.
      ganhos_[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(Amplitude1mV()) * GanhoUnitario / d);
      // base_ is a sum, not a mean: 51200 is a mean of 100 over 512 frames.
      if (std::abs(offsets_[i]) > 200 || std::abs(base_[i]) > 51200) {
        erro = ErroCalibracao;
        break;
      }
    }
  }
  Comando(erro == ErroCalibracao ? ComandoCalibracaoFalhou : ComandoCalibracaoOk);
  // Written after the command, which clears codigoErro_.
  codigoErro_ = erro;
  progresso();
}
