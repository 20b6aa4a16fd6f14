#include "TConfiguracaoEletro.h"

#include "frmDialogoConfigGerais.h"

TConfiguracaoEletro TConfiguracaoEletro::DasConfiguracoes(const TpFrmDialogoConfigGerais& c) {
  TConfiguracaoEletro r;
  r.Taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  r.PxPorCmLargura = c.PegaPxPorCm_Largura();
  r.FrequenciaRede = c.FrequenciaRede;
  r.CanalFCMedia = c.NumeroCanalFCMedia;
  r.LimiteAmostra = static_cast<std::int16_t>(static_cast<int>(c.ValorAmostraVazia));
  r.IntervaloLeitura = c.IntervaloTimerEletro;
  r.NumeroDerivacoes = c.NumeroDerivacoes;
  r.NumeroCanalRitmo = c.NumeroCanalRitmo;
  return r;
}
