/*
 * Checks how the treadmill panel commands the belt when its two holds, speed limit and rest speed,
 * are pressed and released, and how the panel's window passes clicks on. ConsoleRegistrado stands
 * in for the console: it answers the panel's questions from public fields and writes each command
 * to Log, so a test compares the exact sequence. Most tests set the fields, press a hold, clear
 * Log and then look at what the release does. Order is part of the contract, above all around the
 * ramp timers.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>

#include "ComandosEsteira.h"
#include "ServicosEsteira.h"
#include "frmEsteira.h"

namespace {
// A console in exercise that logs, in order, what the panel does to it.
class ConsoleRegistrado : public TServicosEsteira {
 public:
  // The defaults describe a running exercise in a stage protocol with no hold pressed; a test
  // changes just the fields its case needs.
  bool Rodando = true, Rampa = false, Parado = false, Limitada = false, Repouso = false, Ultimo = false;
  int Estagio = 30;
  float VelocidadeRampa = 5.3f, InclinacaoRampa = 7.5f;
  float VelocidadeEstagioMph = 3.4f, InclinacaoEstagio = 14;
  QString Estado;
  QStringList Log;

  bool CronometroRodando() const override { return Rodando; }
  bool ProtocoloRampa() const override { return Rampa; }
  bool ExercicioParado() const override { return Parado; }
  bool EsteiraLimitada() const override { return Limitada; }
  // The two holds are kept here, not only in the panel, so the console can also release them by
  // itself, as the last test does.
  void DefineEsteiraLimitada(bool l) override { Limitada = l; }
  bool EmVelocidadeRepouso() const override { return Repouso; }
  void DefineVelocidadeRepouso(bool r) override { Repouso = r; }
  void DefineEstadoEsteira(const QString& e) override { Estado = e; }
  void ParaTimersRampa() override { Log << "para timers"; }
  void RetomaTimersRampa() override { Log << "retoma timers"; }
  void HabilitaBotoesRampa(bool h) override { Log << QString("botoes %1").arg(h); }
  float VelocidadeRampaAtual() const override { return VelocidadeRampa; }
  float InclinacaoRampaAtual() const override { return InclinacaoRampa; }
  // arg() writes a float with up to six significant digits, which is why the expected logs read "v
  // 5.47177".
  void ComandaVelocidade(float v) override { Log << QString("v %1").arg(v); }
  void ComandaInclinacao(float g) override { Log << QString("g %1").arg(g); }
  // The stage's speed is kept in mph and commanded in km/h: 3.4 * 1.609344 = 5.47177. It goes
  // through the two logging methods, so a stage command shows up as a "v" and a "g" line.
  void ComandaEstagioAtual() override {
    ComandaVelocidade(VelocidadeEstagioMph * 1.609344f);
    ComandaInclinacao(InclinacaoEstagio);
  }
  int VerificaEstagio() override { return Estagio; }
  void MudaFase(int f) override { Log << QString("fase %1").arg(f); }
  bool UltimoEstagio() const override { return Ultimo; }
  void AvancaEstagio() override { Log << "avanca"; }
  void ZeraDistancia() override { Log << "zera distancia"; }
  void AtualizaLinhasEsteira() override { Log << "linhas"; }
};
}  // namespace

TEST(ComandosEsteira, RepousoComRelogioParadoSoZeraAInclinacao) {
  ConsoleRegistrado c;
  c.Rodando = false;
  // The panel goes on using this console after construction, so the console is declared first and
  // outlives it.
  TComandosEsteira p(c);
  p.VelocidadeRepouso(true);
  // No "v" line: with the clock stopped the rest hold must not set the belt moving.
  EXPECT_EQ(c.Log, (QStringList{"g 0", "linhas"}));
  EXPECT_EQ(c.Estado, "V.Rep.");
}

// A hold stops the ramp timers before it commands anything; the release commands the
// ramp's values first and restarts the timers after.
TEST(ComandosEsteira, RampaSeguraAntesDeComandar) {
  ConsoleRegistrado c;
  c.Rampa = true;
  TComandosEsteira p(c);
  p.VelocidadeRepouso(true);
  // "botoes 0" turns the ramp buttons off during the hold and "botoes 1" below turns them on
  // again. The timers stop first, so no ramp step can slip in after the rest speed.
  EXPECT_EQ(c.Log, (QStringList{"para timers", "botoes 0", "v 2.41402", "g 0", "linhas"}));
  c.Log.clear();
  p.VelocidadeRepouso(false);
  EXPECT_EQ(c.Log, (QStringList{"v 5.3", "g 7.5", "retoma timers", "botoes 1", "linhas"}));
  EXPECT_EQ(c.Estado, "Ativa");
}

// Both down, rest released first: the held values come back under "Limit.".
TEST(ComandosEsteira, AmbosSoltandoORepousoPrimeiro) {
  ConsoleRegistrado c;
  TComandosEsteira p(c);
  p.Limitar(true);
  p.VelocidadeRepouso(true);
  c.Log.clear();
  p.VelocidadeRepouso(false);
  EXPECT_EQ(c.Estado, "Limit.");
  // The stage's own values are commanded again, but the limit is still held, so the state goes to
  // "Limit." and not to "Ativa".
  EXPECT_EQ(c.Log, (QStringList{"v 5.47177", "g 14", "linhas"}));
  c.Log.clear();
  bool avancar = false;
  // Assigned only now: the presses above ran without a handler, so the panel has to work while
  // none is set.
  p.HabilitaAvancar = [&](bool h) { avancar = h; };
  p.Limitar(false);
  EXPECT_EQ(c.Estado, "Ativa");
  EXPECT_TRUE(avancar);
  EXPECT_FALSE(c.Limitada);
}

// One release of the limit hold: the console's stage and clock going in, then the commands and the
// state text expected afterwards. Nome becomes part of the test's name.
struct CasoSoltura {
  const char* Nome;
  int Estagio;
  bool Rodando, Parado;
  QStringList Log;
  QString Estado;
};

class SolturaLimitar : public ::testing::TestWithParam<CasoSoltura> {};

TEST_P(SolturaLimitar, Tabela) {
  const CasoSoltura& caso = GetParam();
  ConsoleRegistrado c;
  c.Estagio = caso.Estagio;
  c.Rodando = caso.Rodando;
  c.Parado = caso.Parado;
  TComandosEsteira p(c);
  p.Limitar(true);
  // Drops what the press logged, so the table lists the release alone.
  c.Log.clear();
  p.Limitar(false);
  EXPECT_EQ(c.Log, caso.Log);
  EXPECT_EQ(c.Estado, caso.Estado);
}

// VerificaEstagio() decides first: 40 moves on to phase 40 and 0 does nothing, both leaving
// "Limit." on show. At 30 a running clock brings back the stage's speed and incline. With the
// clock stopped only the lines are refreshed, and ExercicioParado() chooses between "Par Ex" and
// "Parada".
INSTANTIATE_TEST_SUITE_P(
    Comandos, SolturaLimitar,
    ::testing::Values(CasoSoltura{"DepoisDoUltimoEstagioEntraNaRecuperacao", 40, true, false, {"fase 40"}, "Limit."},
                      CasoSoltura{"ForaDoEsforcoNadaFaz", 0, true, false, {}, "Limit."},
                      CasoSoltura{"EstagioEmMph", 30, true, false, {"v 5.47177", "g 14", "linhas"}, "Ativa"},
                      CasoSoltura{"RelogioParadoNoEsforco", 30, false, true, {"linhas"}, "Par Ex"},
                      CasoSoltura{"RelogioParado", 30, false, false, {"linhas"}, "Parada"}),
    [](const ::testing::TestParamInfo<CasoSoltura>& info) { return std::string(info.param.Nome); });

// The panel's toggles and buttons reach the console; "&Zerar distância" leaves the belt alone.
TEST(FrmEsteira, BotoesDoPainel) {
  ConsoleRegistrado c;
  c.Ultimo = true;
  TpFrmEsteira f(c);
  f.pSpeedButtonLimitacao->click();
  EXPECT_TRUE(c.Limitada);
  EXPECT_FALSE(f.pBotaoAvancaEstagio->isEnabled());
  f.pSpeedButtonLimitacao->click();
  EXPECT_FALSE(c.Limitada);
  EXPECT_FALSE(f.pBotaoAvancaEstagio->isEnabled());  // the last stage
  c.Log.clear();
  f.pBotaoZeraDistancia->click();
  EXPECT_EQ(c.Log, QStringList{"zera distancia"});
  c.Log.clear();
  // click() does nothing on a disabled button, and on the last stage this one stays off, so it is
  // enabled by hand.
  f.pBotaoAvancaEstagio->setEnabled(true);
  f.pBotaoAvancaEstagio->click();
  EXPECT_EQ(c.Log, (QStringList{"avanca", "linhas"}));
}

// The panel opens with "&Avançar estágio" off; shown, its toggles take the console's holds
// without commanding anything, so the next press does what its caption says.
TEST(FrmEsteira, MostraAsSegurasDoConsole) {
  ConsoleRegistrado c;
  TpFrmEsteira f(c);
  EXPECT_FALSE(f.pBotaoAvancaEstagio->isEnabled());
  f.pSpeedButtonLimitacao->click();
  f.pSpeedButtonVelRepouso->click();
  c.Limitada = c.Repouso = false;  // released by the console
  c.Log.clear();
  f.show();
  EXPECT_FALSE(f.pSpeedButtonLimitacao->isChecked());
  EXPECT_FALSE(f.pSpeedButtonVelRepouso->isChecked());
  f.hide();
  c.Limitada = true;
  // Here the window is hidden and the console has set a hold, so the toggles are brought into line
  // without show(). The empty Log then proves that neither way of refreshing them reached the
  // belt.
  f.MostraSeguras();
  EXPECT_TRUE(f.pSpeedButtonLimitacao->isChecked());
  EXPECT_FALSE(f.pSpeedButtonVelRepouso->isChecked());
  EXPECT_TRUE(c.Log.isEmpty()) << c.Log.join(", ").toStdString();
  // The toggle now stands pressed, so this click releases the hold; had it been left out of step,
  // the click would have pressed it again.
  f.pSpeedButtonLimitacao->click();
  EXPECT_FALSE(c.Limitada);
}
