// The controls panel actions of the main window.
#include "ControlesConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "ServicosJanelas.h"
#include "TEletro.h"
#include "TEsteira.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

// The beep choice is applied and stored before the result is looked at, so it holds whichever way
// the dialog was left, even when finishing the exam is then declined.
void TpJanelaMonitorECG::pBotaoControlesClick() {
  const TJanelasConsole& j = JanelasConsole();
  if (!j.Controles) return;
  const TResultadoControles r = j.Controles(this, config_.BeepBatimento);
  const AcaoBeep beep = DecideBeep(r.Beep, config_.BeepBatimento);
  if (eletro_) {
    if (beep.Liga)
      eletro_->LigaBeep();
    else
      eletro_->DesligaBeep();
  }
  if (beep.AlteraConfiguracao) {
    config_.BeepBatimento = beep.Liga;
    config_.AlteracoesPendentes = true;
  }
  const bool rampa = Fase == 30 && ProtocoloRampa();
  switch (r.Resultado) {
    case CONTROLES_FIM_EXAME:
      // Only a live exam can be finished.
      if (modo_ != MODO_EXAME) return;
      if (MostraMensagem("Deseja realmente finalizar a prova?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta, IDNO,
                         this) != IDYES)
        return;
      // The end of effort is read from the clock before the mode changes, and only if the exam is
      // still in phase 30; in another phase the value already held stays.
      if (Fase == 30) TempoFimEsforco = Cronometro.Segundos();
      MudaModo(MODO_FINALIZADO);
      break;
    case CONTROLES_PROTOCOLO:
      AplicaConfiguracoes("pTabSheetProtocolos");
      break;
    case CONTROLES_AJUSTA_RAMPA:
    case CONTROLES_MUDA_RAMPA: {
      // The timer states are read before PausaRampa. Afterwards they would no longer tell which
      // timer was running, and the restart below relies on that.
      const bool velocidadeRodando = timerRampaVelocidade_->Habilitado(),
                 inclinacaoRodando = timerRampaInclinacao_->Habilitado();
      if (rampa) PausaRampa();
      if (r.Resultado == CONTROLES_AJUSTA_RAMPA)
        AjustaRampaEmCurso();
      else
        MudaRampaEmCurso();
      // Each timer that ran goes on (one without a step, interval 0, stays stopped).
      if (rampa) {
        if (velocidadeRodando) timerRampaVelocidade_->Habilitar();
        if (inclinacaoRodando) timerRampaInclinacao_->Habilitar();
      }
      break;
    }
    default:
      break;
  }
}

// The running ramp moved to the speed and grade (or load) of the adjust dialog.
void TpJanelaMonitorECG::AjustaRampaEmCurso() {
  const TJanelasConsole& j = JanelasConsole();
  // The dialog works on copies, so a cancelled one leaves the ramp as it was.
  float velocidade = VelocidadeRampa, inclinacao = InclinacaoRampa, carga = CargaAtual;
  if (!j.AjusteDaRampa || !j.AjusteDaRampa(this, velocidade, inclinacao, carga)) return;
  if (config_.TipoErgometro != 0) {
    // With an ergometer other than type 0 the load takes the place of the speed: VelocidadeRampa
    // and CargaAtual are kept equal, and the belt is not touched.
    VelocidadeRampa = CargaAtual = carga;
    AtualizaCargaBicicleta();
    return;
  }
  // The new final speed and step count are worked out from the speed the ramp has now, so this
  // must come before VelocidadeRampa is overwritten.
  const AjusteRampa a = AjustaRampa(VelocidadeRampa, ParametrosRampa.VelocidadeFinal, velocidade);
  ParametrosRampa.VelocidadeFinal = a.VelocidadeFinal;
  ParametrosRampa.PassosVelocidade = a.PassosVelocidade;
  VelocidadeRampa = a.VelocidadeRampa;
  InclinacaoRampa = inclinacao;
  if (esteira_) {
    esteira_->SetVelocidade(VelocidadeRampa);
    esteira_->SetInclinacao(InclinacaoRampa);
  }
  AtualizaLinhasEsteira(true, true, false);
}

// New ramp parameters from the ramp dialog, starting at what the belt (or the load) runs now.
void TpJanelaMonitorECG::MudaRampaEmCurso() {
  const TJanelasConsole& j = JanelasConsole();
  if (!j.ProtocoloRampa) return;
  const bool bicicleta = config_.TipoErgometro != 0;
  // The dialog edits a copy that starts at the present load or belt values. It replaces
  // ParametrosRampa only on a result of 1, and takes the RampaEmCurso flag along.
  TParametrosRampa p = ParametrosRampa;
  p.RampaEmCurso = true;
  if (bicicleta) {
    p.CargaInicial = CargaAtual;
  } else if (esteira_) {
    p.VelocidadeInicial = esteira_->VelocidadeAtual();
    p.InclinacaoInicial = esteira_->InclinacaoAtual();
  }
  if (j.ProtocoloRampa(this, p) != 1) return;
  ParametrosRampa = p;
  if (bicicleta) {
    // On the bicycle the speed timer paces the load steps; the grade timer keeps its interval.
    timerRampaVelocidade_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoCarga));
    VelocidadeRampa = CargaAtual = p.CargaInicial;
    AtualizaCargaBicicleta();
    return;
  }
  timerRampaVelocidade_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoVelocidade));
  timerRampaInclinacao_->AjustarFiIntervalo(IntervaloRampaMs(p.SegundosPorPassoInclinacao));
  VelocidadeRampa = p.VelocidadeInicial;
  InclinacaoRampa = p.InclinacaoInicial;
  if (esteira_) {
    esteira_->SetVelocidade(VelocidadeRampa);
    esteira_->SetInclinacao(InclinacaoRampa);
  }
  AtualizaLinhasEsteira(true, true, false);
}
