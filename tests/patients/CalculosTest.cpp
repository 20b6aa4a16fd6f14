/*
 * Pins the predicted values of the anamnesis formulas and the ramp arithmetic to worked numbers.
 * The VO2 max and MVV functions return an optional that is empty when there is no usable
 * prediction, while the ramp tests fill the fields of a TCalculoRampa, call a calculation and read
 * the results back from the same object. Some tests reuse one ramp object, so their later checks
 * depend on fields left by earlier steps. RespondedorFila records the warnings shown, which lets
 * the end-point test compare their text.
 */
#include <gtest/gtest.h>

#include "CalculoRampa.h"
#include "CalculosAnamnese.h"
#include "Dialogs.h"

namespace {

using namespace CalculosAnamnese;

TEST(CalculosAnamneseTest, PrevistosDaAnamnese) {
  // MVV is FEV1 times 37.5: 3.87475 × 37.5 = 145.303.
  const Espirometria homem = CalculaMVVPrevista(40, 175.0f, "Masculino").value();
  EXPECT_NEAR(homem.MVV, 145.303, 1e-3);
  EXPECT_NEAR(homem.FEV1, 3.87475, 1e-5);
  const Espirometria mulher = CalculaMVVPrevista(50, 160.0f, "Feminino").value();
  EXPECT_NEAR(mulher.MVV, (0.03953 * 160 - 0.025 * 50 - 2.604) * 37.5, 1e-3);

  const TermosVO2Max padrao;
  const float esteira = CalculaVO2MaxPrevisto(50, "Feminino", "Sedentário", 22, "Esteira", padrao).value();
  EXPECT_NEAR(esteira, 32.745, 1e-4);
  // 32.745 × 0.58 = 18.9921 for this woman; the man below gets a factor of 0.55.
  EXPECT_NEAR(CalculaVO2LAPrevisto(esteira, 50, "Feminino"), 18.9921, 1e-4);
  EXPECT_NEAR(CalculaVO2MaxPrevisto(40, "Masculino", "Ativo", 22, "Bicicleta", padrao).value(), 38.0, 1e-4);
  EXPECT_NEAR(CalculaVO2LAPrevisto(38.0f, 40, "Masculino"), 38.0 * 0.55, 1e-4);

  // The configured terms form a sum in which sex counts 1 for a man and 2 for a woman, and
  // activity 2 for "Ativo" and 3 for "Atleta". For the man: 53.394 - 8.14 - 0.253 × 30 - 0.424 ×
  // 25 + 6.781 × 2 = 40.626.
  const TermosVO2Max configurada{true, -8.140f, 53.394f, -0.253f, -0.424f, 6.781f};
  EXPECT_NEAR(CalculaVO2MaxPrevisto(30, "Masculino", "Ativo", 25, "Esteira", configurada).value(), 40.626,
              1e-3);
  EXPECT_NEAR(CalculaVO2MaxPrevisto(30, "Feminino", "Atleta", 25, "Esteira", configurada).value(),
              53.394 - 16.28 - 7.59 - 10.6 + 20.343, 1e-3);

  EXPECT_NEAR(CalculaIMC(70, 175), 22.857, 1e-3);
  // A missing weight or height, entered as zero, gives an index of 0 and no division by zero.
  EXPECT_EQ(CalculaIMC(0, 175), 0.0f);
  EXPECT_EQ(CalculaIMC(70, 0), 0.0f);
}

// Past what a formula holds (ages, a newborn's height, a configured formula's body-mass index) it
// gives no predicted value rather than a negative one; at its edge it still gives one.
TEST(CalculosAnamneseTest, ForaDoQueAFormulaAlcancaNaoHaPrevisto) {
  const TermosVO2Max padrao;
  const TermosVO2Max configurada{true, -8.140f, 53.394f, -0.253f, -0.424f, 6.781f};
  // With an index of 120 the configured sum before the activity term is 53.394 - 8.14 - 7.59 -
  // 50.88 = -13.216, too low for a sedentary man's term to lift above zero.
  const struct {
    int idade;
    const char* sexo;
    const TermosVO2Max& termos;
    float imc;
    bool previsto;
  } vo2[] = {{126, "Masculino", padrao, 22, false},      {109, "Masculino", padrao, 22, true},
             {130, "Feminino", padrao, 22, false},       {100, "Feminino", padrao, 22, true},
             {30, "Masculino", configurada, 120, false}, {30, "Masculino", configurada, 25, true}};
  for (const auto& c : vo2) {
    SCOPED_TRACE(testing::Message() << c.idade << " " << c.sexo << " IMC " << c.imc);
    const auto valor = CalculaVO2MaxPrevisto(c.idade, c.sexo, "Sedentário", c.imc, "Esteira", c.termos);
    EXPECT_EQ(valor.has_value(), c.previsto);
    if (valor) {
      EXPECT_GT(*valor, 0.0f);
    }
  }
  // For women, 0.03953 × 165 - 0.025 × 126 - 2.604 = 0.768 is still positive, while a 50 cm
  // newborn gives 1.9765 - 2.604 = -0.628 and so no prediction.
  const struct {
    int idade;
    float estatura;
    const char* sexo;
    bool previsto;
  } mvv[] = {{0, 50, "Masculino", false},
             {0, 50, "Feminino", false},
             {5, 110, "Masculino", true},
             {126, 165, "Feminino", true},
             {126, 120, "Masculino", false}};
  for (const auto& c : mvv) {
    SCOPED_TRACE(testing::Message() << c.idade << " anos " << c.estatura << " cm " << c.sexo);
    const auto valor = CalculaMVVPrevista(c.idade, c.estatura, c.sexo);
    EXPECT_EQ(valor.has_value(), c.previsto);
    if (valor) {
      EXPECT_GT(valor->FEV1, 0.0f);
    }
  }
}

TEST(CalculoRampaTest, PassosIntervalosERazoes) {
  TCalculoRampa r;
  r.DuracaoTeste = 600;
  r.VelocidadeInicial = 3.0f;
  r.VelocidadeFinal = 8.0f;
  r.InclinacaoInicial = 0;
  r.InclinacaoFinal = 10;
  // Speed moves in steps of 0.1 and inclination in steps of 0.5, so 5 / 0.1 = 50 steps, one every
  // 600 / 50 = 12 s. The ratios are per minute: 5 over 10 minutes is 0.5.
  r.AtualizaTaxasDaRampa();
  EXPECT_EQ(r.PassosVelocidade, 50);
  EXPECT_FLOAT_EQ(r.IntervaloVelocidade, 12.0f);
  EXPECT_FLOAT_EQ(r.RazaoVelocidade, 0.5f);
  EXPECT_EQ(r.PassosInclinacao, 20);
  EXPECT_FLOAT_EQ(r.IntervaloInclinacao, 30.0f);
  EXPECT_FLOAT_EQ(r.RazaoInclinacao, 1.0f);

  // A rise of 0.04 is less than one step: the final speed falls back to the initial one, and the
  // interval is 0 because there are no steps to divide by.
  r.VelocidadeFinal = 3.04f;
  r.AtualizaTaxasDaRampa();
  EXPECT_EQ(r.PassosVelocidade, 0);
  EXPECT_EQ(r.VelocidadeFinal, 3.0f);
  EXPECT_EQ(r.IntervaloVelocidade, 0.0f);

  r.VelocidadeFinal = 8.0f;
  r.DuracaoTeste = 0;
  r.AtualizaTaxasDaRampa();
  // With no duration, intervals and ratios must all be 0, never infinite or NaN.
  for (float v : {float(r.IntervaloVelocidade), r.RazaoVelocidade, float(r.IntervaloInclinacao), r.RazaoInclinacao})
    EXPECT_EQ(v, 0.0f);

  // Cycle from 0 W, 70 kg: predicted 30 and 5 ml/kg/min.
  TCalculoRampa b;
  b.Bicicleta = true;
  b.PesoPaciente = 70;
  b.DuracaoTeste = 600;
  b.CargaInicial = 0;
  b.PreparaBicicleta(30);
  EXPECT_NEAR(b.CargaFinal, 139.9, 0.05);
  // Load moves in steps of about 5 W: 139.9 / 5 rounds to 28, one step every 600 / 28 = 21.43 s.
  EXPECT_EQ(b.PassosCarga, 28);
  EXPECT_NEAR(b.IntervaloCarga, 21.43, 0.005);
  EXPECT_NEAR(b.RazaoCarga, 14.00, 0.005);
  EXPECT_NEAR(b.VO2Alvo, 30, 1e-3);
  // A prediction this low leaves no load to reach, so the final load is 0 and the initial 20 W is
  // pulled down to 0 as well.
  b.CargaInicial = 20;
  b.PreparaBicicleta(5);
  EXPECT_EQ(b.CargaFinal, 0.0f);
  EXPECT_EQ(b.CargaInicial, 0.0f);
  EXPECT_EQ(b.PassosCarga, 0);
  EXPECT_EQ(b.IntervaloCarga, 0.0f);
}

TEST(CalculoRampaTest, PontoFinalPeloVO2) {
  RespondedorFila respostas;
  struct Caso {
    const char* descricao;
    int tipo;
    float t1, t2, alvo, maxima, velocidade, inclinacao;
    const char* aviso;
  };
  // The rows fit VO2 = 3.5 + 0.2 v + 0.9 v g for running and 3.5 + 0.1 v + 1.8 v g for walking,
  // with v = 16.75 × km/h and g the slope as a fraction. Speed is raised first, up to the maximum
  // or to 6 km/h when walking, and slope supplies the rest. Running at 10 km/h gives 37, so the
  // missing 5 needs 5 / (0.9 × 167.5) = 3.3167 %.
  const Caso casos[] = {
      {"corrida", 1, 1, 0, 42, 20, 11.4925f, 0, nullptr},
      {"corrida até 10 km/h", 1, 1, 0, 42, 10, 10, 3.3167f, nullptr},
      {"caminhada", 0, 1, 0, 20, 20, 6.0f, 3.5655f, nullptr},
      {"caminhada abaixo de 6 km/h", 0, 1, 0, 10, 20, 3.8806f, 0, nullptr},
      {"Foster com suporte", 1, 0.694f, 3.33f, 42, 20, 15.588f, 0, nullptr},
      {"corrida além da inclinação", 1, 1, 0, 90, 10, 10, 20, "Nao é possível atingir o VO2 desejado com este Ergômetro!"},
      {"caminhada além da velocidade", 0, 1, 0, 90, 5, 5, 20, "Nao é possível atingir o VO2 desejado com caminhada!"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    // Clears the messages of the previous case, since the checks below count those of this case
    // alone.
    respostas.Limpa();
    TCalculoRampa r;
    r.TipoRampa = caso.tipo;
    r.T1 = caso.t1;
    r.T2 = caso.t2;
    r.VO2Alvo = caso.alvo;
    r.VelocidadeMaxima = caso.maxima;
    r.InclinacaoMaxima = 20;
    r.VelocidadeInicial = 3;
    r.InclinacaoInicial = 0;
    r.CalculaRampaPeloVO2();
    EXPECT_NEAR(r.VelocidadeFinal, caso.velocidade, 1e-3);
    EXPECT_NEAR(r.InclinacaoFinal, caso.inclinacao, 1e-3);
    // The target is rewritten to what the end point really yields, so an unreachable 90 at 10 km/h
    // and 20 % becomes 37 + 30.15 = 67.15.
    EXPECT_NEAR(r.VO2Alvo, r.VO2Esteira(r.VelocidadeFinal, r.InclinacaoFinal), 1e-4);
    if (caso.aviso) {
      ASSERT_EQ(respostas.Perguntas().size(), 1);
      EXPECT_EQ(respostas.Perguntas()[0].texto, caso.aviso);
      EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
    } else {
      EXPECT_TRUE(respostas.Perguntas().isEmpty());
    }
  }
}

TEST(CalculoRampaTest, DuracaoMMSS) {
  struct Caso {
    QString texto;
    bool aceito;
    int segundos;
  };
  // Seconds may exceed 59: "05:75" is 5 × 60 + 75 = 375. Text past five characters is cut, so
  // "12:345" reads as 12:34, which is 754. Minutes need two digits, and a space does not count as
  // one.
  for (const Caso& caso : std::vector<Caso>{
           {"10:00", true, 600}, {"05:75", true, 375}, {"00:00", true, 0}, {"12:345", true, 754},
           {" 5:00", false, 0}, {"05-00", false, 0}, {"5:00", false, 0}, {"ab:cd", false, 0}}) {
    // A copy, because the conversion takes the text by reference and may shorten it.
    QString texto = caso.texto;
    int segundos = -1;
    EXPECT_EQ(TCalculoRampa::ConverteTempoMMSS(texto, segundos), caso.aceito) << caso.texto.toStdString();
    if (caso.aceito) {
      EXPECT_EQ(segundos, caso.segundos);
      EXPECT_EQ(texto.size(), 5);
    }
  }
}

}  // namespace
