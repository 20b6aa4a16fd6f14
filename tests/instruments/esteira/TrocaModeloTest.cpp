#include <gtest/gtest.h>

#include "Bancada.h"
#include "SimEsteiraEG700X.h"
#include "SimEsteiraKR320.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "SimEsteiraRT300.h"
#include "SimEsteiraTrackmaster.h"

namespace {

std::unique_ptr<SimEsteira> NovoSimuladorTroca(int modelo) {
  switch (modelo) {
    case ESTEIRA_EG700X:
      return std::make_unique<SimEsteiraEG700X>();
    case ESTEIRA_TRACKMASTER:
      return std::make_unique<SimEsteiraTrackmaster>();
    case ESTEIRA_KELVANOR:
    case ESTEIRA_KELVANOR_300:
      return std::make_unique<SimEsteiraKelvanor>(modelo);
    case ESTEIRA_RT300:
      return std::make_unique<SimEsteiraRT300>();
    case ESTEIRA_KR320:
      return std::make_unique<SimEsteiraKR320>();
    default:
      return std::make_unique<SimEsteiraKT>(modelo);
  }
}

struct CasoTroca {
  int De, Para;
};

}  // namespace

// An open driver whose model changes (as the settings change it: new model, then the port
// reopened) drives the new treadmill, whatever the old one left pending.
class TrocaModelo : public Bancada, public ::testing::WithParamInterface<CasoTroca> {};

TEST_P(TrocaModelo, NovoModeloRecebeVelocidadeEInclinacao) {
  const CasoTroca caso = GetParam();
  auto anterior = NovoSimuladorTroca(caso.De);
  TEsteira& e = Liga(*anterior, caso.De);
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(3);
  e.SetInclinacao(2);
  ASSERT_TRUE(EsperaAte([&] { return anterior->Velocidade() > 0; }, 8000));
  auto novo = NovoSimuladorTroca(caso.Para);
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
