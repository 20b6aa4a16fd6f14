/*
 * Walks the review windows by return code and checks the order in which they appear. A scripted
 * object replaces the windows: each opening is logged, and the registros and ritmo windows answer
 * with the next code of their lists. That code picks the next window or ends the walk.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "NavegacaoRevisao.h"

namespace {

// Windows that answer from a script and log what was shown.
class JanelasRoteiro : public TJanelasRevisao {
 public:
  // takeFirst needs a code left, so a case must script one for each expected opening.
  QList<int> codigosRegistros, codigosRitmo;
  int registros = 5, registrosAposRitmo = 5;
  QStringList mostradas;
  int Registros() override {
    mostradas << "registros";
    return codigosRegistros.takeFirst();
  }
  int Ritmo() override {
    mostradas << "ritmo";
    registros = registrosAposRitmo;
    return codigosRitmo.takeFirst();
  }
  void Laudo() override { mostradas << "laudo"; }
  int NumeroRegistros() override { return registros; }
  void RegistrosMudaram() override { mostradas << "registros mudaram"; }
};

TEST(NavegacaoRevisaoTest, CodigosLevamDeJanelaEmJanela) {
  // 100 opens registros, 200 laudo and 400 ritmo; 99, 300 and 42 end the walk. In the second case
  // the first ritmo window raises the count from 5 to 7, so the change is announced once; the
  // second visit leaves it at 7.
  const struct {
    int entrada;
    QList<int> registros, ritmo;
    int registrosAposRitmo;
    QStringList mostradas;
  } casos[] = {
      {400, {99}, {100}, 5, {"ritmo", "registros"}},
      {400, {400}, {100, 300}, 7, {"ritmo", "registros mudaram", "registros", "ritmo"}},
      {100, {200}, {}, 5, {"registros", "laudo"}},
      {200, {}, {}, 5, {"laudo"}},
      {300, {}, {}, 5, {}},
      {99, {}, {}, 5, {}},
      {100, {42}, {}, 5, {"registros"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    JanelasRoteiro j;
    j.codigosRegistros = caso.registros;
    j.codigosRitmo = caso.ritmo;
    j.registrosAposRitmo = caso.registrosAposRitmo;
    NavegaRevisao(caso.entrada, j);
    EXPECT_EQ(j.mostradas, caso.mostradas);
  }
}

}  // namespace
