#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraModelo.h"

namespace {

struct CasoTroca {
  int De, Para;
};

}  // namespace

// An open driver whose model changes (as the settings change it: new model, then the port
// reopened) drives the new treadmill, whatever the old one left pending.
class TrocaModelo : public Bancada, public ::testing::WithParamInterface<CasoTroca> {};

TEST_P(TrocaModelo, NovoModeloRecebeVelocidadeEInclinacao) {
  const CasoTroca caso = GetParam();
  auto anterior = CriaSimulador(caso.De);
  TEsteira& e = Liga(*anterior, caso.De);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(3);
  e.SetInclinacao(2);
  ASSERT_TRUE(EsperaAte([&] { return anterior->Velocidade() > 0; }, 8000));
  auto novo = CriaSimulador(caso.Para);
  ASSERT_TRUE(novo->LigaPorta(1));
  e.SetModelo(caso.Para);
  ASSERT_TRUE(e.Abre());
  anterior.reset();
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  e.SetInclinacao(4);
  EXPECT_TRUE(EsperaAte([&] { return Perto(novo->Velocidade(), 5, 0.11f) && Perto(novo->Inclinacao(), 4, 0.6f); },
                        10000))
      << "belt at " << novo->Velocidade() << " km/h, " << novo->Inclinacao() << " %";
  esteira.reset();
}

INSTANTIATE_TEST_SUITE_P(Modelos, TrocaModelo,
                         ::testing::Values(CasoTroca{ESTEIRA_TRACKMASTER, ESTEIRA_KELVANOR},
                                           CasoTroca{ESTEIRA_KELVANOR_300, ESTEIRA_RT300},
                                           CasoTroca{ESTEIRA_KELVANOR, ESTEIRA_TRACKMASTER},
                                           CasoTroca{ESTEIRA_RT300, ESTEIRA_KELVANOR_300},
                                           CasoTroca{ESTEIRA_KT_10, ESTEIRA_KR320},
                                           CasoTroca{ESTEIRA_KR320, ESTEIRA_EG700X}));
