/*
 * Exercises the ramp protocol form through its edit boxes, labels and result fields. The fixture
 * builds a patient, an exam with weight and predicted VO2max and a pending stage row, then sets
 * the shared config; show() makes the form work out its ramp from them. The tests type into boxes
 * through Digita(), whose focus-out event starts the form's checks, and read back final values,
 * step counts and intervals. The last test goes through the modal formula dialog, whose OK carries
 * the chosen correction to config and to the form.
 */
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "BasePacientes.h"
#include "frmFormulaVO2.h"
#include "frmParametrosRampa.h"

namespace {

class RampaTest : public BasePacientes {
 protected:
  // The order matters: the patient has to exist and be located before NovoExame() starts an exam,
  // and that exam's row has to be there before its fields are edited. The ASSERT keeps the test
  // body from running when the stages table is not open, since Google Test skips the body after a
  // fatal failure here.
  void SetUp() override {
    BasePacientes::SetUp();
    InserePaciente(1, "Ana", QDate(1970, 6, 15));
    Recarrega();
    dm.pTablePacientes.Locate("NUMERO", 1);
    ergometria.NovoExame();
    dm.pTableErgometrias.Edit();
    dm.pTableErgometrias.FieldByName("PESO").SetAsFloat(70);
    dm.pTableErgometrias.FieldByName("VO2MAXRELPREV").SetAsFloat(30);
    dm.pTableErgometrias.Post();
    ASSERT_TRUE(dm.pTableEstagios.Active());
    // The ramp protocol's stage, never posted.
    dm.pTableEstagios.Append();
    // Ten minutes from 3.0 km/h at 0 % are the starting values behind the treadmill numbers
    // checked below.
    dm.pTableEstagios.FieldByName("TEMPORAMPAPROVA").SetAsString("10:00");
    dm.pTableEstagios.FieldByName("VELOCIDADE").SetAsFloat(3.0);
    dm.pTableEstagios.FieldByName("ELEVACAO").SetAsFloat(0);
    config.UnidadeVelocidade = 1;
    config.TipoErgometro = 0;
    config.VelocidadeMaximaEsteira = 20;
    config.InclinacaoMaximaEsteira = 20;
    config.FatorCorrecaoRampa1 = 1;
    config.FatorCorrecaoRampa2 = 0;
    config.FormulaVO2Rampa = 0;
    config.AlteracoesPendentes = false;
  }
  // Runs even after a fatal failure in SetUp(). The appended stage row is cancelled first, so the
  // base class does its own work with no half-made record pending.
  void TearDown() override {
    dm.pTableEstagios.Cancel();
    BasePacientes::TearDown();
  }
  // setText() alone would leave the new text unchecked; the focus-out event is what makes the form
  // accept it or put the old text back. sendEvent() delivers it at once, so the outcome can be
  // read on the next line.
  void Digita(QLineEdit* edit, const QString& texto) {
    edit->setText(texto);
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &saida);
  }
  // Built with the fixture, before SetUp() has filled the tables or config, so a test sets its
  // data first and calls show() afterwards.
  TpFrmProtocoloRampa rampa;
};

// An exam whose predicted VO2max was left empty shows an empty box, not 0.
TEST_F(RampaTest, SemVO2PrevistoACaixaFicaVazia) {
  dm.pTableErgometrias.Edit();
  // Clear() makes the field null, which is not the same as storing 0.
  dm.pTableErgometrias.FieldByName("VO2MAXRELPREV").Clear();
  dm.pTableErgometrias.Post();
  rampa.show();
  EXPECT_EQ(rampa.pEditVO2Previsto->text(), "");
}

TEST_F(RampaTest, EsteiraMontadaPeloPrevistoEEntradas) {
  rampa.show();
  EXPECT_EQ(rampa.pLabelDuracao->text(), "Duração do teste");
  EXPECT_EQ(rampa.pEditDuracao->text(), "10:00");
  EXPECT_EQ(rampa.TipoRampa, 0);  // below 6 km/h: walking
  EXPECT_EQ(rampa.pEditVO2Previsto->text(), "30,00");
  EXPECT_FLOAT_EQ(rampa.VelocidadeFinal, 6.0f);
  // With the final speed at 6 km/h the incline has to supply the rest of the predicted 30: 30 -
  // 3.5 - 10.05 leaves 16.45, and 16.45 / 1.809 is about 9.09 %.
  EXPECT_NEAR(rampa.InclinacaoFinal, (30 - 3.5 - 10.05) / 1.809, 1e-3);
  EXPECT_EQ(rampa.pLabelUnidadeInicial->text(), "km/h");

  Digita(rampa.pEditVelocidadeFinal, "8");
  EXPECT_FLOAT_EQ(rampa.VelocidadeFinal, 8.0f);
  // From 3.0 to 8.0 km/h there are 5.0 km/h to gain, so 50 steps are 0.1 km/h each. The test lasts
  // 600 s, so a step comes every 600 / 50 = 12 s, and 5.0 km/h over 10 minutes is the 0,50 rate.
  EXPECT_EQ(rampa.PassosVelocidade, 50);
  EXPECT_FLOAT_EQ(rampa.IntervaloVelocidade, 12.0f);
  EXPECT_EQ(rampa.pEditRazaoVelocidade->text(), "0,50");
  Digita(rampa.pEditInclinacaoFinal, "10");
  // 10 % in 20 steps is 0.5 % a step; over ten minutes it is 1,00 % a minute.
  EXPECT_EQ(rampa.PassosInclinacao, 20);
  EXPECT_EQ(rampa.pEditRazaoInclinacao->text(), "1,00");
  // Refused entries put the value back without a message: above the maximum, below the start.
  Digita(rampa.pEditVelocidadeFinal, "25");
  Digita(rampa.pEditVelocidadeInicial, "9");
  EXPECT_EQ(rampa.pEditVelocidadeFinal->text(), "8,0");
  EXPECT_EQ(rampa.pEditVelocidadeInicial->text(), "3,0");
  EXPECT_TRUE(respostas.Perguntas().isEmpty());

  Digita(rampa.pEditDuracao, "05:75");
  // Seconds above 59 are accepted and carried into the total: 5 * 60 + 75 = 375. TempoValido keeps
  // the text as typed, and the box returns to it after a badly formed entry.
  EXPECT_EQ(rampa.DuracaoTeste, 375);
  EXPECT_EQ(rampa.TempoValido, "05:75");
  for (const char* ruim : {" 5:00", "05-00"}) {
    respostas.Limpa();
    Digita(rampa.pEditDuracao, ruim);
    EXPECT_EQ(respostas.Textos(), QStringList({"Por favor, digite o tempo no formato mm:ss"}));
    EXPECT_EQ(rampa.pEditDuracao->text(), "05:75");
  }
  // Zero is an accepted duration, and the interval and rates must then come out as 0 instead of
  // being divided by it.
  Digita(rampa.pEditDuracao, "00:00");
  EXPECT_EQ(rampa.IntervaloVelocidade, 0.0f);
  EXPECT_EQ(rampa.RazaoVelocidade, 0.0f);

  // A non-number goes to the conversion handler and the last text comes back.
  respostas.Limpa();
  Digita(rampa.pEditVelocidadeFinal, "x");
  EXPECT_EQ(respostas.Textos(), QStringList({"x não é um valor válido!"}));
  EXPECT_EQ(rampa.pEditVelocidadeFinal->text(), "8,0");
}

// On the bicycle the speed boxes carry the load and the incline group is hidden. The stage's
// VELOCIDADE is zeroed so that the load starts from 0 W.
TEST_F(RampaTest, BicicletaPeloPesoEPrevisto) {
  config.TipoErgometro = 1;
  dm.pTableEstagios.FieldByName("VELOCIDADE").SetAsFloat(0);
  rampa.show();
  EXPECT_FALSE(rampa.pGroupBoxInclinacao->isVisible());
  EXPECT_EQ(rampa.pGroupBoxVelocidade->title(), "Carga");
  EXPECT_EQ(rampa.pLabelUnidadeRazao->text(), "W/min");
  EXPECT_EQ(rampa.pEditVelocidadeFinal->text(), "140");
  // 140 W in 28 steps is 5 W a step, and 140 W over ten minutes is the 14,00 W/min checked next.
  EXPECT_EQ(rampa.PassosCarga, 28);
  EXPECT_EQ(rampa.pEditRazaoVelocidade->text(), "14,00");
  Digita(rampa.pEditVO2Alvo, "5");
  // A target this low calls for no load: the result is 0 rather than a negative load, and no steps
  // remain.
  EXPECT_EQ(rampa.CargaFinal, 0.0f);
  EXPECT_EQ(rampa.PassosCarga, 0);
}

TEST_F(RampaTest, AjusteDuranteOExame) {
  // The fields are filled before show(), which works from them. Start and final speed are both 8,
  // so the final incline of 6 has to come back to the starting 4. The duration reads 00:00
  // although the stage row says 10:00.
  rampa.AjusteDuranteExame = true;
  rampa.TipoRampa = 1;
  rampa.VelocidadeInicial = 8;
  rampa.VelocidadeFinal = 8;
  rampa.InclinacaoInicial = 4;
  rampa.InclinacaoFinal = 6;
  rampa.RazaoVelocidade = 0.5f;
  rampa.show();
  EXPECT_EQ(rampa.pLabelDuracao->text(), "Tempo restante");
  EXPECT_EQ(rampa.pEditDuracao->text(), "00:00");
  EXPECT_FLOAT_EQ(rampa.InclinacaoFinal, 4.0f);  // the speed no longer rises
}

// Modal() takes two functions here: one works on the dialog through its global pointer, the other
// opens it with EscolheFormula(). The second round depends on the first, as the dialog reopens
// with the formula saved before.
TEST_F(RampaTest, FormulaDeCorrecao) {
  config.TipoErgometro = 0;
  rampa.show();
  // Foster chosen and accepted.
  Modal(
      [] {
        TpFrmConfigurarVO2Rampa& f = *pFrmConfigurarVO2Rampa;
        EXPECT_EQ(f.pNotebook->currentIndex(), 0);
        f.EscolheFormula(1);
        EXPECT_EQ(f.pEditCorrecaoVO2Termo1->text(), "0,694");
        EXPECT_EQ(f.pEditCorrecaoVO2Termo2->text(), "3,330");
        f.pBotaoOk->click();
      },
      [&] {
        rampa.EscolheFormula();
        return 0;
      });
  EXPECT_EQ(int(config.FormulaVO2Rampa), 1);
  EXPECT_FLOAT_EQ(config.FatorCorrecaoRampa1, 0.694f);
  EXPECT_FLOAT_EQ(config.FatorCorrecaoRampa2, 3.33f);
  EXPECT_TRUE(config.AlteracoesPendentes);
  EXPECT_FLOAT_EQ(rampa.T1, 0.694f);

  // Typing a term under Foster selects "Outra"; the first term is checked on OK.
  Modal(
      [this] {
        TpFrmConfigurarVO2Rampa& f = *pFrmConfigurarVO2Rampa;
        EXPECT_EQ(f.pRadioGroupFormula->checkedId(), 1);
        f.pEditCorrecaoVO2Termo1->clear();
        // Key clicks act as a user's typing, while clear() and setText() change a box without Qt's
        // textEdited signal. The second term stays at Foster's 3,330, which is why 3.33 is saved
        // at the end.
        QTest::keyClicks(f.pEditCorrecaoVO2Termo1, "0");
        EXPECT_EQ(f.pRadioGroupFormula->checkedId(), 3);
        EXPECT_EQ(f.FormulaAtual, 3);
        f.pBotaoOk->click();
        EXPECT_EQ(respostas.Textos(), QStringList({"O primeiro termo de correção não pode ser igual a zero."}));
        EXPECT_EQ(respostas.Perguntas()[0].titulo, "Dados incorretos!");
        // Emptied so that the next check sees only what the second OK reports: "abc" brings the
        // typing message and then the one about zero. Both refusals leave the dialog in use until
        // 1,1 is accepted.
        respostas.Limpa();
        f.pEditCorrecaoVO2Termo1->setText("abc");
        f.pBotaoOk->click();
        EXPECT_EQ(respostas.Textos(), QStringList({"Verifique a digitação dos parâmetros.",
                                                   "O primeiro termo de correção não pode ser igual a zero."}));
        f.pEditCorrecaoVO2Termo1->setText("1,1");
        f.pBotaoOk->click();
      },
      [&] {
        rampa.EscolheFormula();
        return 0;
      });
  EXPECT_EQ(int(config.FormulaVO2Rampa), 3);
  EXPECT_FLOAT_EQ(config.FatorCorrecaoRampa1, 1.1f);
  EXPECT_FLOAT_EQ(config.FatorCorrecaoRampa2, 3.33f);
}

}  // namespace
