#pragma once

#include "TCommEletroSkyvaneExpress.h"
#include "TEletroBluetooth.h"

// The wireless module through its USB radio receiver, which is powered through
// the receiver's latch: on before the handshake, off at destruction and by any
// command of an object in error.
class TEletroSkyvane : public TEletroBluetooth {
 public:
  explicit TEletroSkyvane(
      const TConfiguracaoEletro& config,
      std::unique_ptr<TCommEletroSkyvaneExpress> link = std::make_unique<TCommEletroSkyvaneExpress>());
  ~TEletroSkyvane() override;

  void Comando(int codigo) override;
  void Sincroniza() override;

  // How long the receiver may take to be ready (5000 ms), the wait after it is (1000 ms)
  // and the wait after switching it off (2000 ms).
  void SetTemposReceptor(int limiteProntoMs, int esperaProntoMs, int esperaDesligadoMs) {
    limiteProntoMs_ = limiteProntoMs;
    esperaProntoMs_ = esperaProntoMs;
    esperaDesligadoMs_ = esperaDesligadoMs;
  }

 private:
  TCommEletroSkyvaneExpress* receptor_;
  std::atomic<int> limiteProntoMs_{5000}, esperaProntoMs_{1000}, esperaDesligadoMs_{2000};
};
