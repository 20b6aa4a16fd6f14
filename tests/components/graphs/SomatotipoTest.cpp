#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "Somatotipo.h"

TEST(Somatotipo, NewComponentReturnsZeroWithoutEvents) {
  TSomatotipo s;
  int eventos = 0;
  s.OnEndomorfiaAlterada = s.OnMesomorfiaAlterada = s.OnEctomorfiaAlterada = [&](TSomatotipo*) { ++eventos; };
  EXPECT_EQ(s.CalcularEndomorfia(), 0);
  EXPECT_EQ(s.CalcularMesomorfia(), 0);
  EXPECT_EQ(s.CalcularEctomorfia(), 0);
  EXPECT_EQ(eventos, 0);
  EXPECT_TRUE(s.CalculoAutomatico);
}

TEST(Somatotipo, HeathCarterValues) {
  TSomatotipo s;
  s.AjustaDobraTriceps(10);
  s.AjustaDobraSubescapular(12);
  s.AjustaDobraSupraespinhale(8);
  s.AjustaAltura(170.18f);
  EXPECT_NEAR(s.CalcularEndomorfia(), 3.0606, 1e-4);

  TSomatotipo e;
  e.AjustaAltura(180);
  e.AjustaPeso(64);
  EXPECT_NEAR(e.CalcularEctomorfia(), 4.36, 1e-4);

  struct Caso {
    float altura, peso, ecto;
  };
  for (const Caso c : {Caso{150, 70, 0.1f}, Caso{155, 58, 0.463f * (155 / std::cbrt(58.f)) - 17.63f}}) {
    TSomatotipo t;
    t.AjustaAltura(c.altura);
    t.AjustaPeso(c.peso);
    EXPECT_NEAR(t.CalcularEctomorfia(), c.ecto, 1e-3) << c.altura << " " << c.peso;
  }
}

TEST(Somatotipo, MesomorphyAndTheSomatochart) {
  TSomatotipo s;
  s.AjustaDobraTriceps(10);
  s.AjustaDobraSubescapular(12);
  s.AjustaDobraSupraespinhale(8);
  s.AjustaDobraPerna(7);
  s.AjustaDiametroUmero(7);
  s.AjustaDiametroFemur(9.5f);
  s.AjustaPerimetroBraco(32);
  s.AjustaPerimetroPerna(37);
  s.AjustaAltura(170.18f);
  s.AjustaPeso(65);
  const double meso =
      0.858 * 7 + 0.601 * 9.5 + 0.188 * (32 - 1.0) + 0.161 * (37 - 0.7) - 0.131 * 170.18 + 4.5;
  EXPECT_NEAR(s.CalcularMesomorfia(), meso, 1e-4);
  const float endo = s.CalcularEndomorfia(), ecto = s.CalcularEctomorfia();
  EXPECT_NEAR(s.SomatocartaX(), ecto - endo, 1e-5);
  EXPECT_NEAR(s.SomatocartaY(), 2 * meso - (endo + ecto), 1e-4);
}

TEST(Somatotipo, NegativeHeightIsZeroAndZeroesEveryComponent) {
  TSomatotipo s;
  s.AjustaDobraTriceps(10);
  s.AjustaDobraSubescapular(12);
  s.AjustaDobraSupraespinhale(8);
  s.AjustaPeso(64);
  s.AjustaAltura(170);
  EXPECT_GT(s.CalcularEndomorfia(), 0);
  s.AjustaAltura(-170);
  EXPECT_EQ(s.Altura_cm(), 0);
  EXPECT_EQ(s.CalcularEndomorfia(), 0);
  EXPECT_EQ(s.CalcularMesomorfia(), 0);
  EXPECT_EQ(s.CalcularEctomorfia(), 0);
  EXPECT_EQ(s.SomatocartaX(), 0);
}

TEST(Somatotipo, EventsFollowEachInput) {
  TSomatotipo s;
  QStringList eventos;
  s.OnParametroEndomorfiaAlterado = [&](TSomatotipo* r) {
    EXPECT_EQ(r, &s);
    eventos << "PEndo";
  };
  s.OnEndomorfiaAlterada = [&](TSomatotipo*) { eventos << "Endo"; };
  s.OnParametroMesomorfiaAlterado = [&](TSomatotipo*) { eventos << "PMeso"; };
  s.OnMesomorfiaAlterada = [&](TSomatotipo*) { eventos << "Meso"; };
  s.OnParametroEctomorfiaAlterado = [&](TSomatotipo*) { eventos << "PEcto"; };
  s.OnEctomorfiaAlterada = [&](TSomatotipo*) { eventos << "Ecto"; };
  s.AjustaDobraTriceps(10);
  EXPECT_EQ(eventos, (QStringList{"PEndo", "Endo", "PMeso", "Meso"}));
  eventos.clear();
  s.CalculoAutomatico = false;
  s.AjustaPeso(70);
  s.AjustaAltura(175);
  EXPECT_EQ(eventos, (QStringList{"PEcto", "PEndo", "PMeso", "PEcto"}));
  eventos.clear();
  const float ecto = s.CalcularEctomorfia();
  EXPECT_GT(ecto, 0);
  EXPECT_EQ(eventos, QStringList{"Ecto"});
  EXPECT_EQ(s.CalcularEctomorfia(), ecto);
  EXPECT_EQ(eventos, QStringList{"Ecto"});
}
