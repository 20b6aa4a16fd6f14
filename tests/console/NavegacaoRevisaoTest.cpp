/*
 * Drives NavegaRevisao with scripted windows and compares the log of what was shown. Each window's
 * return code picks the next one: 100 records, 200 report, 400 rhythm; the other codes used here
 * end the navigation, as does the report.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "NavegacaoRevisao.h"

namespace {

// Windows that answer from a script and log what was shown.
class JanelasRoteiro : public TJanelasRevisao {
 public:
  QList<int> codigosRegistros, codigosRitmo;
  int registros = 5, registrosAposRitmo = 5;
  QStringList mostradas;
  int Registros(int pagina) override {
    mostradas << QString("registros %1").arg(pagina);
    // takeFirst() needs a non-empty list, so a case must script one code per expected showing.
    return codigosRegistros.takeFirst();
  }
  int Ritmo() override {
    mostradas << "ritmo";
    // The count changes while the rhythm window is showing; going from 5 to 7 is what makes
    // "registros mudaram" appear.
    registros = registrosAposRitmo;
    return codigosRitmo.takeFirst();
  }
  void Laudo() override { mostradas << "laudo"; }
  int NumeroRegistros() override { return registros; }
  void RegistrosMudaram() override { mostradas << "registros mudaram"; }
};

TEST(NavegacaoRevisaoTest, CodigosLevamDeJanelaEmJanela) {
  // The lead count picks the records page: 12 and 13 give 0, 3 gives 1, 1 gives 2.
  const struct {
    int entrada, derivacoes;
    QList<int> registros, ritmo;
    int registrosAposRitmo;
    QStringList mostradas;
  } casos[] = {
      {400, 12, {99}, {100}, 5, {"ritmo", "registros 0"}},
      {400, 3, {400}, {100, 300}, 7, {"ritmo", "registros mudaram", "registros 1", "ritmo"}},
      {100, 1, {200}, {}, 5, {"registros 2", "laudo"}},
      {200, 12, {}, {}, 5, {"laudo"}},
      {300, 12, {}, {}, 5, {}},
      {99, 12, {}, {}, 5, {}},
      {100, 13, {42}, {}, 5, {"registros 0"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    JanelasRoteiro j;
    j.codigosRegistros = caso.registros;
    j.codigosRitmo = caso.ritmo;
    j.registrosAposRitmo = caso.registrosAposRitmo;
    NavegaRevisao(caso.entrada, j, caso.derivacoes);
    EXPECT_EQ(j.mostradas, caso.mostradas);
  }
}

}  // namespace
