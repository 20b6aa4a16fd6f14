/*
 * Wraps the inherited wireless protocol in the power control of the radio receiver. Sincroniza
 * sets the latch's power bit, polls until the ready bit appears and then runs the base handshake;
 * clearing the power bit, on destruction or by a command given while an error is set, switches the
 * receiver off.
 */
#include "TEletroSkyvane.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

TEletroSkyvane::TEletroSkyvane(const TConfiguracaoEletro& config,
                               std::unique_ptr<TCommEletroSkyvaneExpress> link)
    : TEletroBluetooth(config, std::unique_ptr<TCommEletro>(std::move(link))),
      receptor_(static_cast<TCommEletroSkyvaneExpress*>(link_.get())) {}

TEletroSkyvane::~TEletroSkyvane() {
  // Runs while the receiver still has power and the link is open, since the stop goes out through
  // both.
  ParaAoLiberar();
  receptor_->EscreveLatch(TCommEletroSkyvaneExpress::LatchLigado, 0);
  receptor_->Fecha();
}

void TEletroSkyvane::Comando(int codigo) {
  if (codigoErro_ == 0) {
    TEletroBluetooth::Comando(codigo);
    return;
  }
  receptor_->EscreveLatch(TCommEletroSkyvaneExpress::LatchLigado, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(esperaDesligadoMs_));
}

void TEletroSkyvane::Sincroniza() {
  if (codigoErro_ != 0) return;
  using L = TCommEletroSkyvaneExpress;
  if (receptor_->EscreveLatch(L::LatchLigado, L::LatchLigado) != 0) {
    codigoErro_ = ErroSincronizacao;
    return;
  }
  QElapsedTimer relogio;
  relogio.start();
  for (;;) {
    std::uint8_t latch = 0;
    if (receptor_->LeLatch(latch) != 0 || relogio.elapsed() > limiteProntoMs_) {
      codigoErro_ = ErroSincronizacao;
      return;
    }
    if (latch & L::LatchPronto) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(esperaProntoMs_));
  TEletroBluetooth::Sincroniza();
}
