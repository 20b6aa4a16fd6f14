/*
 * Checks the window that edits the recovery settings: speed, incline or load, either fixed or as
 * percentages of the last stage, and the interval between records. SetUp() puts known values into
 * the shared config, show() loads them into the boxes, and Digita() types a value and leaves the
 * box, which is when ranges are checked. OK then writes to config and Cancel leaves it alone. Box
 * texts use a decimal comma, and a fixed speed is stored in km/h whichever unit is shown.
 */
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "BasePacientes.h"
#include "frmRecuperacao.h"

namespace {

class RecuperacaoTest : public BasePacientes {
 protected:
  void SetUp() override {
    BasePacientes::SetUp();
    config.RecuperacaoFixa = true;
    // The fixed and the percentage values differ for speed (3.0 and 40) and load (25 and 50), so
    // the text of a box tells which set it was filled from.
    config.VelocRecuperacao = 3.0f;
    config.InclRecuperacao = 0;
    config.CargaRecuperacao = 25;
    config.PercVelocRecuperacao = 40;
    config.PercInclRecuperacao = 0;
    config.PercCargaRecuperacao = 50;
    config.TempoEntreRegistrosRecuperacao = 2;
    config.VelocidadeMaximaEsteira = 18;
    config.InclinacaoMaximaEsteira = 20;
    config.TipoErgometro = 0;
    config.UnidadeVelocidade = 1;
    config.AlteracoesPendentes = false;
  }
  // Key events pass through the box's input rules, which setText() would bypass. The old text is
  // selected and deleted first, since typing could otherwise add to it; the focus-out event then
  // starts the range check and the rewriting of the text.
  void Digita(QLineEdit* edit, const QString& texto) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, texto);
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &saida);
  }
  TpFrmRecuperacao janela;
};

TEST_F(RecuperacaoTest, MilhasMostradasEDigitadas) {
  // The unit is chosen on the window, not in config, and before show(). 3.0 km/h / 1.609344 is
  // 1.864 mph, shown as 1,9.
  janela.UnidadeVelocidadeEscolhida = 0;
  janela.show();
  EXPECT_EQ(janela.pGroupBoxValores->title(), "Protocolo de recuperação fixo");
  EXPECT_EQ(janela.pEditVelocidade->text(), "1,9");
  EXPECT_EQ(janela.pLabelUnidadeVelocidade->text(), "mph");
  // Untouched, the stored value stays exactly.
  janela.pBotaoOk->click();
  // Compared exactly, without a float tolerance: reading the rounded 1,9 back would store 1.9 *
  // 1.609344 = 3.058 in place of 3.0.
  EXPECT_EQ(float(config.VelocRecuperacao), 3.0f);
  EXPECT_FALSE(config.AlteracoesPendentes);
  janela.show();
  Digita(janela.pEditVelocidade, "2");
  Digita(janela.pEditInclinacao, "2.5");
  EXPECT_EQ(janela.pEditInclinacao->text(), "2,5");
  janela.pBotaoOk->click();
  // 2 mph * 1.609344 = 3.218688 km/h.
  EXPECT_FLOAT_EQ(config.VelocRecuperacao, 3.218688f);
  EXPECT_FLOAT_EQ(config.InclRecuperacao, 2.5f);
  EXPECT_TRUE(config.AlteracoesPendentes);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(RecuperacaoTest, FaixasAoSair) {
  // unidade is 1 for km/h and 0 for mph; tipoProtocolo is 0 for fixed values and 1 for
  // percentages. edit is a pointer to member, so the table can name a box without holding a
  // window. An empty mensagem means the entry is accepted.
  struct Caso {
    const char* descricao;
    int unidade, tipoProtocolo;
    QLineEdit* TpFrmRecuperacao::*edit;
    QString digitado, mensagem, mostrado;
  };
  // The limits themselves are accepted: 100 % and 18 km/h pass, 100,1 and 19 do not. In mph the 18
  // km/h maximum is 18 / 1.609344 = 11.18, shown as 11,2, so 12 is refused. After a refusal the
  // box shows the stored value again, such as 40,0 or 1,9.
  const std::vector<Caso> casos = {
      {"100%", 1, 1, &TpFrmRecuperacao::pEditVelocidade, "100", "", "100,0"},
      {"100,1%", 1, 1, &TpFrmRecuperacao::pEditVelocidade, "100,1", "O valor deve ser menor que 100%", "40,0"},
      {"19 km/h", 1, 0, &TpFrmRecuperacao::pEditVelocidade, "19", "A velocidade deve estar entre 0 e 18,0 km/h.",
       "3,0"},
      {"18 km/h", 1, 0, &TpFrmRecuperacao::pEditVelocidade, "18", "", "18,0"},
      {"12 mph", 0, 0, &TpFrmRecuperacao::pEditVelocidade, "12", "A velocidade deve estar entre 0 e 11,2 mph.",
       "1,9"},
      {"21 %", 1, 0, &TpFrmRecuperacao::pEditInclinacao, "21", "A inclinação da esteira deve estar entre 0 e 20,0%.",
       "0,0"},
      {"percentual de inclinação", 1, 1, &TpFrmRecuperacao::pEditInclinacao, "101",
       "O percentual da inclinação da esteira deve estar entre 0 e 100%, em relação ao último estágio.", "0,0"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    respostas.Limpa();
    // Both choices are made while the window is closed, because show() fills the boxes from them.
    janela.UnidadeVelocidadeEscolhida = caso.unidade;
    config.RecuperacaoFixa = caso.tipoProtocolo == 0;
    janela.show();
    QLineEdit* edit = janela.*caso.edit;
    Digita(edit, caso.digitado);
    if (caso.mensagem.isEmpty()) {
      EXPECT_TRUE(respostas.Perguntas().isEmpty());
    } else {
      // Asserted, since the lines below read the first message and must not index an empty list.
      ASSERT_EQ(respostas.Perguntas().size(), 1);
      EXPECT_EQ(respostas.Perguntas()[0].texto, caso.mensagem);
      EXPECT_EQ(respostas.Perguntas()[0].titulo, "Tolvex");
      EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
    }
    EXPECT_EQ(edit->text(), caso.mostrado);
    // Cancel drops accepted entries such as 100 or 18 as well, so each case starts from the same
    // stored values; the checks after the loop rely on it.
    janela.pBotaoCancelar->click();
  }
  EXPECT_FLOAT_EQ(config.VelocRecuperacao, 3.0f);
  EXPECT_FLOAT_EQ(config.PercVelocRecuperacao, 40.0f);
  EXPECT_FALSE(config.AlteracoesPendentes);
}

TEST_F(RecuperacaoTest, CancelarMantemTudoETipoPercentual) {
  janela.show();
  Digita(janela.pEditVelocidade, "5");
  Digita(janela.pEditTempoEntreRegistros, "7");
  janela.pBotaoCancelar->click();
  EXPECT_FLOAT_EQ(config.VelocRecuperacao, 3.0f);
  EXPECT_EQ(int(config.TempoEntreRegistrosRecuperacao), 2);

  // Switching to percentages and OK without typing keeps the percentages.
  janela.show();
  janela.pRadioDependente->click();
  EXPECT_EQ(janela.pGroupBoxValores->title(), "Percentuais do último estágio");
  EXPECT_EQ(janela.pLabelUnidadeVelocidade->text(), "%");
  EXPECT_EQ(janela.pEditVelocidade->text(), "40,0");
  janela.pEditTempoEntreRegistros->clear();  // empty at OK: the stored interval stays
  janela.pBotaoOk->click();
  EXPECT_FALSE(config.RecuperacaoFixa);
  EXPECT_FLOAT_EQ(config.PercVelocRecuperacao, 40.0f);
  EXPECT_EQ(int(config.TempoEntreRegistrosRecuperacao), 2);
  // No value was typed, but the change from fixed to percentages is a change to save.
  EXPECT_TRUE(config.AlteracoesPendentes);

  // Only 1 to 9 can be typed as the interval.
  janela.show();
  janela.pEditTempoEntreRegistros->clear();
  // The keys are judged one by one: 0, - and a are dropped and 5 stays.
  QTest::keyClicks(janela.pEditTempoEntreRegistros, "0-a5");
  EXPECT_EQ(janela.pEditTempoEntreRegistros->text(), "5");
  janela.pBotaoOk->click();
  EXPECT_EQ(int(config.TempoEntreRegistrosRecuperacao), 5);
}

TEST_F(RecuperacaoTest, BicicletaEscondeInclinacaoECargaSemDecimais) {
  // The ergometer is chosen on the window too, while config still holds the treadmill's 0. The
  // speed box then carries the load.
  janela.TipoErgometroEscolhido = 1;
  janela.show();
  EXPECT_FALSE(janela.pEditInclinacao->isVisible());
  EXPECT_EQ(janela.pLabelVelocidade->text(), "Carga");
  EXPECT_EQ(janela.pLabelUnidadeVelocidade->text(), "W");
  EXPECT_EQ(janela.pEditVelocidade->text(), "25");
  Digita(janela.pEditVelocidade, "37,6");
  // A load is rounded to whole watts when the box is left: 37,6 becomes 38.
  EXPECT_EQ(janela.pEditVelocidade->text(), "38");
  Digita(janela.pEditVelocidade, "1001");
  EXPECT_EQ(respostas.Textos(), QStringList({"A carga da bicicleta deve estar entre 0 e 1000,0 W."}));
  janela.pRadioDependente->click();
  EXPECT_EQ(janela.pEditVelocidade->text(), "50,0");
  Digita(janela.pEditVelocidade, "60,4");
  // The stored percentage appeared with a decimal, 50,0, but a typed one is rewritten whole, so
  // 60,4 becomes 60.
  EXPECT_EQ(janela.pEditVelocidade->text(), "60");
  janela.pBotaoOk->click();
  EXPECT_FLOAT_EQ(config.PercCargaRecuperacao, 60.0f);  // what the rewritten edit holds
  // The 38 W typed before the switch is not stored: OK wrote the percentage, and the fixed load
  // keeps its 25.
  EXPECT_FLOAT_EQ(config.CargaRecuperacao, 25.0f);
}

}  // namespace
