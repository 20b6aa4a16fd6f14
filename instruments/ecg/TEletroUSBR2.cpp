/*
 * Exchanges single-byte commands with the module, pausing after nearly all of them, and unpacks
 * 22-byte frames of header, electrode status and samples. ProcessaPacotes passes the samples to
 * the inherited ArmazenaAmostra and has the status evaluated at intervals, which may send a
 * command back. Calibra asks the module for its gains instead of measuring them. Commands, and the
 * decoding of the calibration reply, hold turno_.
 */
#include "TEletroUSBR2.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <chrono>
#include <cstring>
#include <thread>

#include "frmProgresso.h"

namespace {
void EsperaR2(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

TEletroUSBR2::TEletroUSBR2(const TConfiguracaoEletro& config, std::unique_ptr<TCommEletro> link)
    : TEletroAssinado(config, std::move(link)) {
  Inicializa();
}

TEletroUSBR2::~TEletroUSBR2() {
  if (!Terminado()) Comando(ComandoParar);
  TerminaThread();
  link_.reset();
}

void TEletroUSBR2::EscrevePausado(char c) {
  EscreveByte(c);
  EsperaR2(pausaByteMs_);
}

void TEletroUSBR2::Comando(int codigo) {
  // With an error set nothing is sent, so a failed object stays quiet until the error is cleared
  // elsewhere.
  if (codigoErro_ != 0) return;
  std::unique_lock<std::recursive_mutex> trava(turno_);
  switch (codigo) {
    case ComandoIniciar:
      bytesAmostra_ = 0;
      estadoParser_ = 10;
      ReiniciaAquisicao(true);
      link_->Descarrega(true, true);
      modoParser_ = 20;
      fifo_.Limpa();
      // The modes go out before 'O', so that the stream starts in the mode held here.
      if (modoBase_) EscrevePausado('B');
      if (modoSimulador_) EscrevePausado('L');
      EscrevePausado('O');
      RetomaThread();
      rodandoAquisicao_ = true;
      break;
    case ComandoParar:
      if (Terminado()) break;
      modoParser_ = 0;
      EscrevePausado('P');
      // The lock is given up before waiting for the thread, which could not finish its turn if it
      // needed turno_.
      trava.unlock();
      TerminaThread();
      EsperaR2(100);
      rodandoAquisicao_ = false;
      break;
    case ComandoSinalNormal:
      EscrevePausado('S');
      modoBase_ = false;
      modoSimulador_ = false;
      break;
    case ComandoMedeOffset:
      modoParser_ = 30;
      estadoParser_ = 10;
      fifo_.Limpa();
      EscrevePausado('C');
      RetomaThread();
      break;
    case ComandoPausar:
      SuspendeThread();
      EscrevePausado('P');
      modoParser_ = 0;
      break;
    case ComandoReconectar:
      if (link_->Reconecta() != 0) break;
      rodandoAquisicao_ = true;
      if (modoBase_) EscrevePausado('B');
      if (modoSimulador_) EscrevePausado('L');
      fifo_.Limpa();
      // Drops a half-received frame, so that its bytes are not completed with those of the new
      // stream.
      bytesAmostra_ = 0;
      estadoParser_ = 10;
      EscrevePausado('O');
      if (Pausado()) Continua();
      break;
    default:
      if (!ComandoDeByte(codigo, [this](char c) { EscrevePausado(c); })) return;
  }
  codigoErro_ = 0;
}

// Sends 'I' until twenty 'i' replies come in a row, then asks for the version with 'V'. With the
// default pause of 50 ms the twenty writes alone take 1000 of the 1500 ms allowed, so a longer
// pause leaves less room for lost replies.
void TEletroUSBR2::Sincroniza() {
  if (codigoErro_ != 0) return;
  QElapsedTimer relogio;
  relogio.start();
  int ecos = 0;
  for (;;) {
    if (relogio.elapsed() > 1500) {
      codigoErro_ = ErroSincronizacao;
      return;
    }
    EscrevePausado('I');
    std::uint8_t b = 0;
    unsigned lidos = 0;
    link_->LeComPrazo(&b, 1, lidos, 100);
    if (lidos == 1) ecos = b == 'i' ? ecos + 1 : 0;
    if (ecos > 19) break;
  }
  {
    std::lock_guard<std::mutex> trava(mutexTextos_);
    nroDeSerie_ = link_->NumeroDeSerie();
    fwVersion_.clear();
  }
  EscrevePausado('V');
  // The version reply gets its own 1500 ms, whatever the echoes used up.
  relogio.restart();
  while (relogio.elapsed() <= 1500) {
    char buffer[10] = {};
    unsigned lidos = 0;
    link_->LeComPrazo(buffer, sizeof buffer, lidos, 100);
    if (lidos == 0) continue;
    std::lock_guard<std::mutex> trava(mutexTextos_);
    // The first read that brings bytes is taken as the version.
    fwVersion_ = TextoAteZero(buffer, lidos);
    codigoErro_ = 0;
    return;
  }
  codigoErro_ = ErroSincronizacao;
}

void TEletroUSBR2::LeInformacoes() {
  if (codigoErro_ != 0) return;
  link_->Purga();
  link_->Descarrega(true, true);
  EscrevePausado('M');
  std::uint8_t b = 0;
  unsigned lidos = 0;
  link_->LeComPrazo(&b, 1, lidos, 100);
  // A single attempt: silence for 100 ms and a wrong byte give the same error.
  codigoErro_ = lidos == 1 && b == 'm' ? 0 : ErroTempoInformacoes;
}

void TEletroUSBR2::Calibra() {
  if (codigoErro_ != 0) return;
  int posicao = pFrmProgresso ? pFrmProgresso->pProgressBar->value() : 0;
  // Old bytes are dropped before 'T', so that they are not decoded as the start of the reply.
  link_->Descarrega(true, true);
  EscreveByte('T');
  EsperaProcessandoEventos(esperaCalibracaoMs_);
  {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    IniciaRespostaCalibracao();
  }
  QElapsedTimer relogio;
  relogio.start();
  // The reply may arrive in pieces, which RecebeCalibracao decodes as they come. The loop ends on
  // a complete reply, an invalid gain or 6000 ms.
  while (relogio.elapsed() <= 6000) {
    std::uint8_t buffer[36];
    unsigned lidos = 0;
    link_->LeComPrazo(buffer, sizeof buffer, lidos, 500);
    int palavras = 0;
    Resposta r;
    {
      // Held for the decoding only, not for the read, which can block for up to 500 ms.
      std::lock_guard<std::recursive_mutex> trava(turno_);
      r = RecebeCalibracao(buffer, lidos, palavras);
    }
    if (r == Resposta::GanhoInvalido) {
      codigoErro_ = ErroCalibracao;
      return;
    }
    if (palavras > 0) {
      codigoErro_ = 0;
      // Two gauge units per word: nine words move it on by 18.
      posicao += 2 * palavras;
      if (pFrmProgresso) pFrmProgresso->MostrarProgresso(posicao, {});
    }
    EsperaProcessandoEventos(0);
    if (r == Resposta::Completa) return;
  }
  codigoErro_ = ErroSincronizacao;
}

void TEletroUSBR2::AvaliaStatusQuadro() {
  const bool base = modoSimulador_ || modoBase_;
  const bool solto = AvaliaStatus(StatusEletrodos);
  // Normally a command goes out only when the state changes. In base or simulator mode a newly
  // loose electrode sends none, but a loose state already recorded is evaluated again. The event
  // is posted in either case.
  if (base ? eletrodoSolto_ : solto != eletrodoSolto_) {
    Comando(solto ? ComandoEletrodoSolto : ComandoEletrodoOk);
    eletrodoSolto_ = solto;
  }
  Posta(EventoEletrodos, StatusEletrodos);
}

void TEletroUSBR2::ProcessaPacotes() {
  if (fifo_.Contagem() < 22) return;
  const std::uint8_t* p = fifo_.Dados();
  const int n = fifo_.Contagem();
  int k = 0;
  while (k < n && modoParser_ == 20 && !ParadaPedida()) {
    switch (estadoParser_) {
      case 10: {
        // A whole frame at the read position: taken at once.
        if (n - k >= BytesPorQuadro && p[k] == 0x55 && p[k + 1] == 0xAA) {
          StatusEletrodos = p[k + 2] | (p[k + 3] << 8);
          // The first evaluation comes after 1200 frames, the later ones after 300 each.
          if (--contadorQuadros_ == 0) {
            AvaliaStatusQuadro();
            contadorQuadros_ = 300;
          }
          // The samples start after two header and two status bytes.
          ArmazenaAmostra(p + k + 4, modoBase_ ? TodosCanais : 0);
          ProcessaAmostra();
          k += BytesPorQuadro;
          continue;
        }
        k = ProcuraCabecalho(p, k, n, estadoParser_);
        break;
      }
      case 20:
        k = ProcuraCabecalho(p, k, n, estadoParser_);
        break;
      case 30:
        statusBaixo_ = p[k++];
        estadoParser_ = 40;
        break;
      case 40:
        // The low byte comes first: 0x34 then 0x12 gives 0x1234.
        StatusEletrodos = statusBaixo_ | (p[k++] << 8);
        if (--contadorQuadros_ == 0) {
          AvaliaStatusQuadro();
          contadorQuadros_ = 300;
        }
        bytesAmostra_ = 0;
        estadoParser_ = 50;
        break;
      default: {
        // Sample bytes of a frame whose header came in an earlier turn or before a partial frame.
        const int falta = BytesPorAmostra - bytesAmostra_;
        // With 10 of the 18 sample bytes held and 20 waiting, 8 are copied and 12 stay for the
        // next frame.
        const int k2 = std::min(falta, n - k);
        std::memcpy(quadro_ + bytesAmostra_, p + k, static_cast<std::size_t>(k2));
        bytesAmostra_ += k2;
        k += k2;
        if (bytesAmostra_ == BytesPorAmostra) {
          ArmazenaAmostra(quadro_, modoBase_ ? TodosCanais : 0);
          ProcessaAmostra();
          bytesAmostra_ = 0;
          estadoParser_ = 10;
        }
      }
    }
  }
  // Bytes not parsed stay in the FIFO for the next turn.
  fifo_.Descarta(k);
}
