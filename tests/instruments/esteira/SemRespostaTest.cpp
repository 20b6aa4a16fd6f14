#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraModelo.h"

namespace {
struct CasoSemResposta {
  const char* Nome;
  int Modelo;
  // The ticks keep sending the values in force, so answers clear the note by themselves; the
  // other families send nothing more after giving up, until the console commands again.
  bool TicksContinuam;
};

void PrintTo(const CasoSemResposta& caso, std::ostream* os) { *os << caso.Nome; }
}  // namespace

// The treadmill falls silent under automatic control (cable out) while a new speed is commanded:
// the driver notes that it does not answer once its family gives up, and a valid answer clears the
// note. Coming back, the treadmill gets nothing the console did not command: the ticking families
// repeat the values in force, the others send nothing until the next command.
class SemRespostaEsteira : public Bancada, public ::testing::WithParamInterface<CasoSemResposta> {
 protected:
  SemRespostaEsteira() { aceleracao = 5; }
};

TEST_P(SemRespostaEsteira, NotadaNoSilencioEDesfeitaPelaResposta) {
  const CasoSemResposta& caso = GetParam();
  simulador_ = CriaSimulador(caso.Modelo);
  SimEsteira& sim = *simulador_;
  TEsteira& e = Liga(sim, caso.Modelo);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  e.SetInclinacao(2);
  ASSERT_TRUE(
      EsperaAte([&] { return Perto(sim.Velocidade(), 5, 0.1f) && Perto(sim.Inclinacao(), 2, 0.1f); }, 5000))
      << "belt at " << sim.Velocidade() << " km/h, " << sim.Inclinacao() << " %";
  Aguarda(300);
  EXPECT_FALSE(e.SemResposta());
  // The console's restart probe is not an exchange of the treadmill's protocol.
  const std::uint8_t sonda = 0;
  e.EnviaComandoK300(&sonda, 1);
  EXPECT_FALSE(e.SemResposta());

  sim.Silencia(true);
  e.SetVelocidade(6);
  ASSERT_TRUE(EsperaAte([&] { return e.SemResposta(); }, 6000));
  Aguarda(300);
  sim.Limpa();
  sim.Silencia(false);
  Aguarda(1500);
  if (caso.TicksContinuam) {
    EXPECT_FALSE(e.SemResposta());
    EXPECT_TRUE(Perto(sim.Velocidade(), 6, 0.1f)) << sim.Velocidade();
  } else {
    EXPECT_TRUE(e.SemResposta());
    EXPECT_EQ(sim.Recebidos().toHex(' ').toStdString(), "");
    // The console's next commands reach the belt and their answers clear the note.
    e.Habilita(true);
    e.SetVelocidade(7);
    ASSERT_TRUE(EsperaAte([&] { return !e.SemResposta() && Perto(sim.Velocidade(), 7, 0.1f); }, 5000))
        << "belt at " << sim.Velocidade() << " km/h";
  }
  EXPECT_TRUE(e.Habilitada());
  // Every speed the belt took was one the console commanded.
  for (const SimEsteira::Estado& estado : sim.Historico()) {
    const bool comandada = Perto(estado.Velocidade, 0, 0.1f) || Perto(estado.Velocidade, 5, 0.1f) ||
                           Perto(estado.Velocidade, 6, 0.1f) || Perto(estado.Velocidade, 7, 0.1f);
    EXPECT_TRUE(comandada) << estado.Velocidade;
  }
}

INSTANTIATE_TEST_SUITE_P(Familias, SemRespostaEsteira,
                         ::testing::Values(CasoSemResposta{"EG700X", ESTEIRA_EG700X, false},
                                           CasoSemResposta{"Kelvanor", ESTEIRA_KELVANOR, true},
                                           CasoSemResposta{"Kelvanor300", ESTEIRA_KELVANOR_300, true},
                                           CasoSemResposta{"RT300", ESTEIRA_RT300, false},
                                           CasoSemResposta{"KR320", ESTEIRA_KR320, false}),
                         [](const auto& info) { return std::string(info.param.Nome); });
