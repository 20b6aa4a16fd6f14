// The console's pulse oximeter: its port, stream, time-out and display.
#include <QLabel>
#include <QTimer>

#include "Dialogs.h"
#include "Numbers.h"
#include "VaComm.h"
#include "WindowMessages.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

// Runs the oximeter as a loop of events: received bytes and timer ticks go into the protocol
// object, which posts its findings to the window as messages, and TrataEventoOximetro turns the
// codes into colour and text. Opening closes the port first and builds a new protocol object, with
// its callback set before the port can deliver bytes. Opening and closing both post a time-out,
// which clears the display.
void TpJanelaMonitorECG::AbreOximetro(bool abre) {
  if (!config_.UtilizarOximetro) return;
  TGasConsole& g = *gas_;
  g.pComOximetro->Close();
  if (abre) {
    const int tipo = config_.TipoOximetro;
    g.Oximetro = std::make_unique<ProtocoloOximetro>(tipo);
    g.Oximetro->PostaEvento = [this](int evento) { PostaMensagem(this, WM_EVENTO_OXIMETRO, evento, 0); };
    // A port that does not open is only reported: the display is still reset and the timer still
    // started.
    if (!AbrePortaOximetro(*g.pComOximetro, tipo, config_.PortaOximetro))
      MostraMensagem("Porta Serial não disponível!", "Oxímetro", MB_OK, IconeDialogo::Aviso, 0, this);
  }
  PostaMensagem(this, WM_EVENTO_OXIMETRO, EV_OXIMETRO_TIMEOUT, 0);
  if (abre)
    g.pTimerTimeoutOximetro->start();
  else
    g.pTimerTimeoutOximetro->stop();
}

void TpJanelaMonitorECG::pComOximetroRxBuf() {
  // The port is emptied even when no protocol object exists; those bytes are dropped.
  const QByteArray bytes = gas_->pComOximetro->ReadAll();
  if (gas_->Oximetro) gas_->Oximetro->Recebe(bytes);
}

void TpJanelaMonitorECG::pTimerTimeoutOximetroTimer() {
  if (gas_->Oximetro) gas_->Oximetro->Tick();
}

void TpJanelaMonitorECG::TrataEventoOximetro(int codigo) {
  const bool vivo = AoVivoGas();
  ProtocoloOximetro* oximetro = gas_->Oximetro.get();
  switch (codigo) {
    case EV_OXIMETRO_ALARME:
    case EV_OXIMETRO_AVISO:
    case EV_OXIMETRO_NORMAL:
      if (vivo)
        PintaPainel("pShapeOximetro", codigo == EV_OXIMETRO_ALARME   ? clRed
                                      : codigo == EV_OXIMETRO_AVISO ? clYellow
                                                                    : clLime);
      break;
    // Handled live or not, unlike the other codes, so an old reading does not stay on the panel.
    case EV_OXIMETRO_TIMEOUT:
      PintaPainel("pShapeOximetro", clBtnFace);
      TextoControle("pPanelSpO2", {});
      if (oximetro) oximetro->Reinicia(vivo);
      break;
    case EV_OXIMETRO_VALOR:
      // A negative SpO2Atual means no reading and blanks the panel, while 0 is shown.
      if (vivo && oximetro)
        TextoControle("pPanelSpO2", oximetro->SpO2Atual >= 0
                                        ? FloatToStrF(oximetro->SpO2Atual, TFloatFormat::ffFixed, 15, 0)
                                        : QString());
      break;
    default:
      break;
  }
}
