#include <gtest/gtest.h>

#include "TConfiguracaoEletro.h"
#include "frmDialogoConfigGerais.h"

TEST(ConfiguracaoEletro, VemDasConfiguracoesEDaTaxaAtual) {
  TpFrmDialogoConfigGerais config;
  config.AjustaTipoEletro(1);
  config.FrequenciaRede = 50;
  config.NumeroCanalFCMedia = 2;
  config.IntervaloTimerEletro = 15;
  config.NumeroDerivacoes = 12;
  config.NumeroCanalRitmo = 7;
  TConfiguracaoEletro c = TConfiguracaoEletro::DasConfiguracoes(config);
  EXPECT_EQ(c.Taxa, 600);
  EXPECT_EQ(c.FrequenciaRede, 50);
  EXPECT_EQ(c.CanalFCMedia, 2);
  EXPECT_EQ(c.IntervaloLeitura, 15);
  EXPECT_EQ(c.NumeroDerivacoes, 12);
  EXPECT_EQ(c.NumeroCanalRitmo, 7);
  EXPECT_EQ(c.LimiteAmostra, 10000);
  EXPECT_EQ(c.AmostrasRegistro(), 4400);
  EXPECT_EQ(c.AmostrasMedia(), 480);
  EXPECT_EQ(c.FatorDecaimento(), 130635);
  EXPECT_FLOAT_EQ(c.EscalaDescarte(25), config.PegaEscalaDeDescarte());
  config.AjustaTipoEletro(2);
  EXPECT_EQ(TConfiguracaoEletro::DasConfiguracoes(config).LimiteAmostra, 32767);
  config.AjustaTipoEletro(5);
  c = TConfiguracaoEletro::DasConfiguracoes(config);
  EXPECT_EQ(c.Taxa, 300);
  EXPECT_EQ(c.FatorDecaimento(), 130200);
}
