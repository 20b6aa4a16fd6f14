#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../esteira/Bancada.h"
#include "AjusteRampaVO2.h"
#include "SimEsteiraKelvanor.h"
#include "frmAjusteDaRampa.h"
#include "frmControles.h"
#include "frmDialogoConfigGerais.h"
#include "frmK300.h"

namespace {
TDadosAjusteRampa Caminhada(float v, float g) {
  TDadosAjusteRampa d;
  d.TipoExercicio = 0;
  d.VelocidadeAtual = v;
  d.InclinacaoAtual = g;
  d.VelocidadeMaxima = 18;
  d.InclinacaoMaxima = 26;
  d.InclinacaoMaximaEsteira = 26;
  return d;
}

// Types into the desired edit of the dialog and presses Enter.
void DigitaDesejado(QLineEdit* edit, const QString& texto) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, texto);
  QTest::keyClick(edit, Qt::Key_Return);
}
}  // namespace

struct CasoAjuste {
  const char* Nome;
  int Tipo;
  float Velocidade, Inclinacao;  // current targets
  const char* Edit;              // desired edit typed into
  QString Texto;
  float VelocidadeProposta, InclinacaoProposta;
};

class AjusteDaRampa : public ::testing::TestWithParam<CasoAjuste> {};

// A change of one desired value proposes the other at the same oxygen uptake.
TEST_P(AjusteDaRampa, Proposta) {
  const CasoAjuste& c = GetParam();
  TDadosAjusteRampa d = Caminhada(c.Velocidade, c.Inclinacao);
  d.TipoExercicio = c.Tipo;
  TpFrmAjusteDaRampa f(d);
  f.show();
  DigitaDesejado(f.findChild<QLineEdit*>(c.Edit), c.Texto);
  EXPECT_NEAR(f.VelocidadeDesejada, c.VelocidadeProposta, 0.005f);
  EXPECT_NEAR(f.InclinacaoDesejada, c.InclinacaoProposta, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, AjusteDaRampa,
    ::testing::Values(CasoAjuste{"CaminhadaVelocidade6", 0, 5, 10, "pEditVelDesejada", "6", 6, 7.5f},
                      CasoAjuste{"CaminhadaInclinacao5", 0, 5, 10, "pEditInclinacaoDesejada", "5", 7.37f, 5},
                      CasoAjuste{"CorridaVelocidade12", 1, 10, 2, "pEditVelDesejada", "12", 12, 0},
                      CasoAjuste{"VelocidadeZero", 0, 5, 10, "pEditVelDesejada", "0", 0, 26},
                      CasoAjuste{"AcimaDaMaxima", 0, 5, 10, "pEditVelDesejada", "19", 5, 10},
                      CasoAjuste{"PontoViraVirgula", 0, 5, 10, "pEditVelDesejada", "6.0", 6, 7.5f}),
    [](const ::testing::TestParamInfo<CasoAjuste>& info) { return std::string(info.param.Nome); });

TEST(AjusteDaRampaMph, CincoMphSaoOitoKmh) {
  TDadosAjusteRampa d = Caminhada(5, 10);
  d.Mph = true;
  TpFrmAjusteDaRampa f(d);
  f.show();
  EXPECT_EQ(f.pLabelUnidadeVelocidadeDesejada->text(), "mph");
  DigitaDesejado(f.pEditVelDesejada, "5.0");
  EXPECT_NEAR(f.VelocidadeDesejada, 8.04672f, 0.0001f);
  EXPECT_EQ(f.pEditVelDesejada->text(), "5,0");
}

TEST(AjusteDaRampaTexto, NaoNumeroMostraAConversaoENadaMuda) {
  RespondedorFila respostas;
  TpFrmAjusteDaRampa f(Caminhada(5, 10));
  f.show();
  DigitaDesejado(f.pEditVelDesejada, "x");
  EXPECT_EQ(f.VelocidadeDesejada, 5.0f);
  EXPECT_EQ(f.InclinacaoDesejada, 10.0f);
  ASSERT_EQ(respostas.Textos().size(), 1);
  EXPECT_TRUE(respostas.Textos()[0].contains(QString::fromUtf8("não é um valor de ponto flutuante válido")));
}

TEST(AjusteDaRampaBicicleta, CargaForaDaFaixaVoltaAAtual) {
  TDadosAjusteRampa d;
  d.Bicicleta = true;
  d.CargaAtual = 120;
  TpFrmAjusteDaRampa f(d);
  f.show();
  EXPECT_FALSE(f.pGroupBoxInclinacao->isVisible());
  EXPECT_EQ(f.pGroupBoxVelocidade->title(), "Carga");
  DigitaDesejado(f.pEditVelDesejada, "1200");
  EXPECT_EQ(f.CargaDesejada, 120.0f);
  DigitaDesejado(f.pEditVelDesejada, "150");
  EXPECT_EQ(f.CargaDesejada, 150.0f);
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.result(), 2);
}

// Each button closes the form with the result the console acts on; the restart runs
// the console's hook.
TEST(Controles, ResultadosDosBotoes) {
  TpFrmControles f;
  int reinicios = 0;
  f.ReiniciarEsteira = [&] { ++reinicios; };
  const struct {
    QPushButton* Botao;
    int Resultado;
  } casos[] = {{f.pBotaoAjustaRampa, 600}, {f.pBotaoMudaRampa, 700},         {f.pBotaoFimExame, 9},
               {f.pBotaoEscolheProtocolo, 500}, {f.pButtonReiniciarEsteira, 1}, {f.pBotaoOK, 1}};
  for (const auto& c : casos) {
    QTimer::singleShot(0, c.Botao, [b = c.Botao] { b->click(); });
    EXPECT_EQ(f.exec(), c.Resultado) << c.Botao->objectName().toStdString();
  }
  EXPECT_EQ(reinicios, 1);
}

class ManutencaoK300 : public Bancada {
 protected:
  TpFrmDialogoConfigGerais config;
};

// The stop's answer with a low reservoir and automatic lubrication shows the form.
TEST_F(ManutencaoK300, RespostaComReservatorioBaixo) {
  config.LubrificacaoAutomatica = true;
  TpFrmK300 f(config);
  const std::uint8_t resposta[] = {0x54, 0x06, 0x10, 0x01, 0x2C};
  f.TrataResposta(nullptr, resposta, 5);
  EXPECT_TRUE(f.ReservatorioBaixo);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.pLabelHoras->text(), "600");
  EXPECT_TRUE(f.pLabelMensagem1->text().contains(QString::fromUtf8("reservatório de silicone de sua esteira")));
  EXPECT_EQ(f.pBotaoIgnorar->text(), "Ignorar");
  config.LubrificacaoAutomatica = false;
  f.TrataResposta(nullptr, resposta, 5);
  EXPECT_FALSE(f.ReservatorioBaixo);
}

// On a cycle ergometer the maintenance commands send nothing.
TEST_F(ManutencaoK300, BicicletaNaoEnvia) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = Liga(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  sim.Limpa();
  config.TipoErgometro = 1;
  TpFrmK300 f(config);
  f.Esteira = [&] { return &e; };
  f.pBotaoLubrificarClick();
  respostas.Responde(IDYES);
  f.pBotaoReservatorioCheioClick();
  Aguarda(200);
  EXPECT_TRUE(sim.Recebidos().isEmpty());
  EXPECT_EQ(Mensagens(QString::fromUtf8("Esteira não conectada ou não configurada corretamente.")), 2);
  config.TipoErgometro = 0;
  f.pBotaoLubrificarClick();
  ASSERT_TRUE(EsperaAte([&] { return sim.Contagem('L') == 1; }, 2000));
}
