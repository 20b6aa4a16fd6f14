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
      if (MostraMensagem("Deseja realmente finalizar a prova?", "Atenção!", MB_YESNO, IconeDialogo::Pergunta, IDNO,
                         this) != IDYES)
        return;
      if (Fase == 30) TempoFimEsforco = Cronometro.Segundos();
      MudaModo(MODO_FINALIZADO);
      break;
    case CONTROLES_PROTOCOLO:
      AplicaConfiguracoes("pTabSheetProtocolos");
      break;
    case CONTROLES_AJUSTA_RAMPA: {
      const bool velocidadeRodando = timerRampaVelocidade_->Habilitado(),
                 inclinacaoRodando = timerRampaInclinacao_->Habilitado();
      if (rampa) PausaRampa();
      float velocidade = VelocidadeRampa, inclinacao = InclinacaoRampa, carga = CargaAtual;
      if (j.AjusteDaRampa && j.AjusteDaRampa(this, velocidade, inclinacao, carga)) {
        if (config_.TipoErgometro == 1) {
          VelocidadeRampa = CargaAtual = carga;
        } else {
          const AjusteRampa a = AjustaRampa(VelocidadeRampa, VelocidadeFinalRampa, velocidade);
          VelocidadeFinalRampa = a.VelocidadeFinal;
          VelocidadeRampa = a.VelocidadeRampa;
          InclinacaoRampa = inclinacao;
          if (esteira_) {
            esteira_->SetVelocidade(VelocidadeRampa);
            esteira_->SetInclinacao(InclinacaoRampa);
          }
          AtualizaLinhasEsteira(true, true, false);
        }
      }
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
