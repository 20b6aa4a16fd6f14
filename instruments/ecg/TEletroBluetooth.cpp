/*
 * Drives the wireless module with one-letter commands and parses its framed stream. Sincroniza,
 * LeInformacoes and Calibra read the link directly, so they belong before ComandoIniciar, after
 * which the thread fills the fifo and ProcessaPacotes parses it. Blocks are numbered and carry a
 * checksum: DecideBloco accepts a block, drops it or prepares a resend request, and FimDoBloco
 * verifies and stores the samples. The parser's state stays in members, so a frame may span
 * several turns.
 */
#include "TEletroBluetooth.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <chrono>
#include <cstring>
#include <thread>

#include "TCommEletroBluetooth.h"
#include "frmProgresso.h"

namespace {
void EsperaSemFio(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<TCommEletro> LinkBluetooth(const QString& nome) {
  if (nome.isEmpty()) return nullptr;
  return std::make_unique<TCommEletroBluetooth>(nome);
}
}  // namespace

TEletroBluetooth::TEletroBluetooth(const TConfiguracaoEletro& config, const QString& nome)
    : TEletroBluetooth(config, LinkBluetooth(nome)) {}

// bloco_ fits the largest block: a 15-bit size is at most 32767, and rounding up to whole samples
// adds fewer than BytesPorAmostra bytes.
TEletroBluetooth::TEletroBluetooth(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link)
    : TEletroAssinado(config, std::move(link)), bloco_(32767 + BytesPorAmostra) {
  if (link_) Inicializa();
}

TEletroBluetooth::~TEletroBluetooth() {
  // The thread must end here, while this class's ProcessaPacotes still exists, and before the link
  // it reads from is released.
  ParaAoLiberar();
  link_.reset();
}

void TEletroBluetooth::ParaAoLiberar() {
  // Also in error: a module that was never told to stop streams on into the next object's handshake.
  if (codigoErro_ != ErroInicializacao && link_) ParaModulo();
  TerminaThread();
}

void TEletroBluetooth::ParaModulo() {
  if (Terminado()) return;
  {
    // Held only for this scope. TerminaThread joins a thread that may be waiting for this lock, so
    // keeping it would deadlock.
    std::lock_guard<std::recursive_mutex> trava(turno_);
    modoParser_ = 0;
    EscreveByte('P');
    link_->Descarrega(true, true);
    EsperaSemFio(100);
  }
  TerminaThread();
  EsperaSemFio(100);
  rodandoAquisicao_ = false;
}

// The middle six bits come last: bytes 0x81, 0x83, 0x82 give 1 * 4096 + 2 * 64 + 3 = 4227.
// BytesDoPedido is the inverse and sets bit 7 of each byte, which the masks here remove.
int TEletroBluetooth::NumeroDoBloco(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return (a & 0x3F) * 4096 + (c & 0x3F) * 64 + (b & 0x3F);
}

std::array<std::uint8_t, 3> TEletroBluetooth::BytesDoPedido(int n) {
  return {static_cast<std::uint8_t>((n >> 12) | 0x80), static_cast<std::uint8_t>((n & 0x3F) | 0x80),
          static_cast<std::uint8_t>(((n >> 6) & 0x3F) | 0x80)};
}

void TEletroBluetooth::EscreveEEspera(char c, int ms) {
  EscreveByte(c);
  EsperaSemFio(ms);
}

void TEletroBluetooth::Comando(int codigo) {
  // Checked inside the turn: an error the thread sets while the command waits refuses it, and
  // no command clears it, so the watchdog still sees the lost link.
  std::unique_lock<std::recursive_mutex> trava(turno_);
  if (codigoErro_ != 0) return;
  switch (codigo) {
    case ComandoIniciar:
      estado_ = 10;
      ReiniciaAquisicao(true);
      link_->Descarrega(true, true);
      fifo_.Limpa();
      // The parser is enabled only after link and fifo were emptied, so leftovers of an earlier
      // run are not parsed.
      modoParser_ = 20;
      EscreveEEspera('E', 10);
      if (modoBase_) EscreveEEspera('B', 10);
      if (modoSimulador_) EscreveEEspera('L', 10);
      EscreveByte('O');
      // Until the block numbered BlocoInicial arrives, DecideBloco drops everything else.
      reiniciando_ = true;
      RetomaThread();
      rodandoAquisicao_ = true;
      break;
    case ComandoParar:
      // ParaModulo joins the thread, which needs this lock to finish its turn.
      trava.unlock();
      ParaModulo();
      break;
    case ComandoSinalNormal:
      EscreveByte('S');
      modoBase_ = false;
      modoSimulador_ = false;
      break;
    case ComandoMedeOffset:
      fifo_.Limpa();
      EscreveByte('T');
      EscreveByte('O');
      RetomaThread();
      break;
    case ComandoPausar:
      SuspendeThread();
      EscreveByte('P');
      link_->Descarrega(true, true);
      EsperaSemFio(100);
      modoParser_ = 0;
      break;
    case ComandoReconectar:
      if (link_->Reconecta() == 0) {
        rodandoAquisicao_ = true;
        // Size 0 makes DecideBloco accept the next block whatever its number, so the gap of the
        // lost link is not asked for again. A start still waiting for its initial block goes on
        // waiting.
        tamanhoBloco_ = 0;
        reenvioPendente_ = false;
        EscreveEEspera('E', 10);
        if (modoBase_) EscreveEEspera('B', 10);
        if (modoSimulador_) EscreveEEspera('L', 10);
        fifo_.Limpa();
        link_->Descarrega(true, true);
        EscreveByte('O');
      }
      estado_ = 10;
      break;
    // Swallowed here; otherwise the default branch would send their bytes to the module.
    case ComandoCalibracaoU:
    case ComandoCalibracaoZ:
    case ComandoCalibracaoC:
      break;
    default:
      ComandoDeByte(codigo, [this](char c) { EscreveByte(c); });
  }
}

void TEletroBluetooth::Sincroniza() {
  if (codigoErro_ != 0) return;
  QElapsedTimer relogio;
  relogio.start();
  int contagem = 0;
  // Needs a net count of 20 'i' replies: 'n' takes one off and any other byte starts over. An 'n'
  // at count 0 gives -1, which is reported as the module being on its charger. An empty read just
  // sends 'I' again, within 4 seconds overall.
  while (contagem <= 19) {
    if (relogio.elapsed() > 4000) {
      codigoErro_ = ErroSincronizacao;
      return;
    }
    EscreveByte('I');
    std::uint8_t b = 0;
    unsigned lidos = 0;
    link_->Le(&b, 1, lidos);
    if (lidos == 0) continue;
    contagem = b == 'i' ? contagem + 1 : b == 'n' ? contagem - 1 : 0;
    if (contagem < 0) {
      codigoErro_ = ErroCarregador;
      return;
    }
  }
  // Serial number: echoes still on their way are skipped, then a byte and the digits after it.
  EscreveByte('W');
  relogio.restart();
  QString serie;
  for (;;) {
    if (relogio.elapsed() > 2000) {
      codigoErro_ = ErroSincronizacao;
      return;
    }
    char buffer[12];
    unsigned lidos = 0;
    link_->Le(buffer, sizeof buffer, lidos);
    unsigned i = 0;
    while (i < lidos && buffer[i] == 'i') ++i;
    // Nothing but echoes so far, so read again until the 2 second limit.
    if (i == lidos) continue;
    serie = QChar::fromLatin1(buffer[i]);
    // After the echoes, "A123" followed by a line end gives "A123": the first byte is kept
    // whatever it is, then digits up to the first other character.
    for (++i; i < lidos && buffer[i] >= '0' && buffer[i] <= '9'; ++i) serie += QChar::fromLatin1(buffer[i]);
    break;
  }
  {
    std::lock_guard<std::mutex> trava(mutexTextos_);
    nroDeSerie_ = serie;
    // Cleared now, so a failed version request does not leave the previous module's version beside
    // the new serial number.
    fwVersion_.clear();
  }
  EscreveByte('V');
  relogio.restart();
  while (relogio.elapsed() <= 2000) {
    char buffer[10];
    unsigned lidos = 0;
    link_->Le(buffer, sizeof buffer, lidos);
    if (lidos == 0) continue;
    std::lock_guard<std::mutex> trava(mutexTextos_);
    fwVersion_ = TextoAteZero(buffer, lidos);
    codigoErro_ = 0;
    return;
  }
  codigoErro_ = ErroSincronizacao;
}

void TEletroBluetooth::LeInformacoes() {
  if (codigoErro_ != 0) return;
  link_->Purga();
  EscreveByte('M');
  QElapsedTimer relogio;
  relogio.start();
  while (relogio.elapsed() <= 1500) {
    std::uint8_t buffer[10];
    unsigned lidos = 0;
    link_->Le(buffer, sizeof buffer, lidos);
    // A read that begins with any other byte is dropped whole and the wait goes on, up to 1.5
    // seconds.
    if (lidos > 0 && buffer[0] == 'm') {
      codigoErro_ = 0;
      return;
    }
  }
  codigoErro_ = ErroTempoInformacoes;
}

void TEletroBluetooth::Calibra() {
  if (codigoErro_ != 0) return;
  int posicao = pFrmProgresso ? pFrmProgresso->pProgressBar->value() : 0;
  link_->Descarrega(true, true);
  EscreveByte('T');
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    IniciaRespostaCalibracao();
  }
  QElapsedTimer relogio;
  relogio.start();
  while (relogio.elapsed() <= 6000) {
    // Room for the whole reply: 18 words of two bytes. It may also come in pieces, which
    // RecebeCalibracao joins.
    std::uint8_t buffer[36];
    unsigned lidos = 0;
    link_->Le(buffer, sizeof buffer, lidos);
    int palavras = 0;
    Resposta r;
    {
      // Only the decoding is locked, since it writes the gains the thread uses; the read above and
      // the event processing below run without the lock.
      std::lock_guard<std::recursive_mutex> trava(turno_);
      r = RecebeCalibracao(buffer, lidos, palavras);
    }
    if (r == Resposta::GanhoInvalido) {
      codigoErro_ = ErroCalibracao;
      return;
    }
    if (lidos > 0) {
      posicao += 10;
      if (pFrmProgresso) pFrmProgresso->MostrarProgresso(posicao, {});
    }
    if (palavras > 0) codigoErro_ = 0;
    EsperaProcessandoEventos(0);
    if (r == Resposta::Completa) return;
  }
  codigoErro_ = ErroSincronizacao;
}

// Sends the number left in numeroBloco_: the expected block after a gap, or the damaged block's
// own number after a checksum failure.
void TEletroBluetooth::EnviaPedidoReenvio() {
  const std::uint8_t pedido[4] = {'N', numeroBloco_[0], numeroBloco_[1], numeroBloco_[2]};
  unsigned escritos = 0;
  link_->Escreve(pedido, sizeof pedido, escritos);
  reenvioPendente_ = false;
}

// Rounds up to whole 18-byte samples, with at least one: 36 stays 36, 40 becomes 54 and 0 becomes
// 18.
int TEletroBluetooth::BytesDoBloco() const {
  return std::max(1, (tamanhoDados_ + BytesPorAmostra - 1) / BytesPorAmostra) * BytesPorAmostra;
}

bool TEletroBluetooth::DecideBloco() {
  const int n = blocoAtual_;
  if (n == BlocoInicial) {
    // The first block after a start is the new base, whatever came before it.
    reiniciando_ = false;
    ressincronizando_ = false;
    reenvioPendente_ = false;
    return true;
  }
  if (reiniciando_) return false;
  // Block numbers advance by 16-bit words, not by blocks: after block 100 with 36 bytes the next
  // is 118.
  const int esperado = ultimoBom_ + tamanhoBloco_ / 2;
  if (tamanhoBloco_ == 0 || n == esperado) {
    ressincronizando_ = false;
    return true;
  }
  // A retransmission, unless it is the block stored last.
  if (retransmissao_) return n != ultimoBom_;
  // One request per gap: while the resend is awaited, later blocks are dropped without asking
  // again.
  if (ressincronizando_) return false;
  // Overwrites the number just received, because the request must name the missing block.
  numeroBloco_ = BytesDoPedido(esperado);
  dadosRecebidos_ = true;
  reenvioPendente_ = true;
  ressincronizando_ = true;
  AmostrasEntreStatus.fetch_add(1);
  return false;
}

void TEletroBluetooth::FimDoBloco(const std::uint8_t* bytes) {
  const int total = BytesDoBloco();
  // The sum of the low-byte-first words wraps at 16 bits: 0xFFFF + 2 gives 1. It covers the
  // rounded-up length, the same bytes that are stored.
  std::uint16_t soma = 0;
  for (int i = 0; i < total; i += 2)
    soma = static_cast<std::uint16_t>(soma + (bytes[i] | (bytes[i + 1] << 8)));
  if (soma != checksumEsperado_) {
    // Damaged: never stored. A first copy is asked for again; a damaged resend is only counted.
    if (!retransmissao_) {
      dadosRecebidos_ = true;
      reenvioPendente_ = true;
      ressincronizando_ = true;
    }
    AmostrasEntreStatus.fetch_add(1);
    return;
  }
  // All electrodes loose is tested first because its status bits also raise Saturacao, which alone
  // would zero only the precordial channels.
  const std::uint32_t zerados = TodosEletrodosSoltos ? TodosCanais : Saturacao ? CanaisPrecordiais : 0;
  for (int i = 0; i < total; i += BytesPorAmostra) {
    ArmazenaAmostra(bytes + i, zerados);
    ProcessaAmostra();
    ++amostrasDesdeStatus_;
  }
  // The initial block counts as number 0, so the block after it is expected at half its size in
  // bytes.
  ultimoBom_ = blocoAtual_ >= BlocoInicial ? 0 : blocoAtual_;
  tamanhoBloco_ = tamanhoDados_;
}

void TEletroBluetooth::ProcessaPacotes() {
  // The request goes out at the start of the next turn, before anything else is parsed.
  if (reenvioPendente_) {
    EnviaPedidoReenvio();
    ocioso_ = 0;
    return;
  }
  // Fewer than 22 bytes count as an idle turn and stay in the fifo. After 21 idle turns in a row,
  // about 420 ms at 20 ms each, the module is prodded, but only once data has been seen.
  if (fifo_.Contagem() < 22) {
    if (dadosRecebidos_ && ++ocioso_ > 20) {
      ocioso_ = 0;
      // The module was paused on its own request and has now gone quiet, so it is started again
      // and must begin with the initial block.
      if (moduloPausado_) {
        EscreveByte('O');
        reiniciando_ = true;
        moduloPausado_ = false;
      } else if (polls_ >= 20) {
        // Reached after 20 prods without an answer, roughly 9 seconds with 20 ms turns; the error
        // also ends the thread's loop.
        codigoErro_ = ErroLeituraDados;
      } else {
        EscreveByte('R');
      }
      ++polls_;
    }
    return;
  }
  ocioso_ = 0;
  polls_ = 0;
  const std::uint8_t* p = fifo_.Dados();
  const int n = fifo_.Contagem();
  int k = 0;
  // A stop or pause sets modoParser_ to 0, which leaves the bytes unparsed. The state machine can
  // stop between any two steps and go on later.
  while (k < n && modoParser_ == 20 && !ParadaPedida()) {
    switch (estado_) {
      case 10: {
        dadosRecebidos_ = true;
        // The rest of this turn's bytes are discarded, so no later header can overwrite
        // numeroBloco_ before the request is sent.
        if (reenvioPendente_) {
          k = n;
          break;
        }
        k = ProcuraCabecalho(p, k, n, estado_);
        break;
      }
      case 20:
        k = ProcuraCabecalho(p, k, n, estado_);
        break;
      case 30:
        byteL_ = p[k++];
        estado_ = 40;
        break;
      case 40:
        byteH_ = p[k++];
        // Bit 7 of the high byte tells a status frame from a block header, which leaves 15 bits
        // for the block size.
        if (byteH_ & 0x80) {
          AmostrasEntreStatus = amostrasDesdeStatus_;
          amostrasDesdeStatus_ = 0;
          if (byteH_ & 0x10) {
            // High byte 0x91 with low byte 0x4A gives 256 + 74 = 330 minutes, shown as 5 h 30 min.
            const int minutos = (byteH_ & 0x0F) * 256 + byteL_;
            BateriaHoras = minutos / 60;
            BateriaMinutos = minutos % 60;
          } else {
            // Without bit 4 the low byte holds a problem flag and the charge: 0xE4 means problem
            // 1, charge 100.
            ProblemaBateria = byteL_ >> 7;
            CargaBateria = byteL_ & 0x7F;
          }
          if (byteH_ & 0x20) {
            EscreveByte('P');
            moduloPausado_ = true;
          }
          // Stays in force for the blocks that follow, until the next status frame.
          retransmissao_ = (byteH_ & 0x40) != 0;
          estado_ = 100;
        } else {
          tamanhoDados_ = byteH_ * 256 + byteL_;
          recebidos_ = 0;
          indiceNumero_ = 0;
          estado_ = 50;
        }
        break;
      case 100:
        statusBaixo_ = p[k++];
        estado_ = 101;
        break;
      case 101: {
        const int status = statusBaixo_ | (p[k++] << 8);
        AvaliaStatus(status);
        // Latched: a later status without saturation does not clear it here.
        if (Saturacao) RelatoSaturacao = 1;
        Posta(EventoEletrodos, StatusEletrodos);
        estado_ = 10;
        break;
      }
      case 50: {
        const std::uint8_t b = p[k++];
        // Four bytes arrive for three values; the third overwrites the second. 0x81, 0x00, 0x83,
        // 0x82 leaves 0x81, 0x83, 0x82, block 4227.
        if (indiceNumero_ == 0)
          numeroBloco_[0] = b;
        else if (indiceNumero_ <= 2)
          numeroBloco_[1] = b;
        else
          numeroBloco_[2] = b;
        if (indiceNumero_++ == 3) {
          blocoAtual_ = NumeroDoBloco(numeroBloco_[0], numeroBloco_[1], numeroBloco_[2]);
          if (DecideBloco()) {
            estado_ = 60;
          } else {
            // A dropped block is passed over whole: its samples are never taken for sync bytes.
            pular_ = 2 + BytesDoBloco();
            estado_ = 110;
          }
        }
        break;
      }
      case 110: {
        // The skip may outlast this turn's bytes; pular_ keeps the remainder for the next one.
        const int parte = std::min(pular_, n - k);
        pular_ -= parte;
        k += parte;
        if (pular_ == 0) estado_ = 10;
        break;
      }
      case 60:
        checksumEsperado_ = p[k++];
        estado_ = 70;
        break;
      case 70:
        checksumEsperado_ = static_cast<std::uint16_t>(checksumEsperado_ | (p[k++] << 8));
        estado_ = 80;
        break;
      default: {
        const int total = BytesDoBloco();
        // Only when no part was copied earlier; otherwise the block would be read from its middle.
        if (recebidos_ == 0 && n - k >= total) {
          // The whole block is here: checked and stored in place.
          FimDoBloco(p + k);
          k += total;
          estado_ = 10;
          break;
        }
        // Of a 180-byte block with 100 bytes here, 100 are copied now and 80 in a later turn.
        const int parte = std::min(total - recebidos_, n - k);
        std::memcpy(bloco_.data() + recebidos_, p + k, static_cast<std::size_t>(parte));
        recebidos_ += parte;
        k += parte;
        if (recebidos_ == total) {
          FimDoBloco(bloco_.data());
          estado_ = 10;
        }
      }
    }
  }
  // Discarded only at the end because p points into the fifo during the whole loop; unread bytes
  // stay for the next turn.
  fifo_.Descarta(k);
}
