#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TValoresProporcionaisAAmostragem.h"

namespace {
TValoresProporcionaisAAmostragem* Instancia() {
  if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(300);
  return TValoresProporcionaisAAmostragem::PegaInstancia();
}

struct CasoTaxa {
  int taxa;
  TValoresAmostragem esperado;
};
}  // namespace

TEST(ValoresProporcionais, TableOfCountsPerRate) {
  const CasoTaxa casos[] = {
      {300, {300, 1, 2200, 240, 130200, 60000, 7000}},
      {600, {600, 2, 4400, 480, 130635, 120000, 14000}},
      {450, {450, 1, 2200, 240, 130200, 60000, 7000}},
  };
  auto* instancia = Instancia();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.taxa);
    instancia->AlteraTaxaDeAmostragem(c.taxa);
    EXPECT_EQ(instancia->PegaTaxaDeAmostragem(), c.esperado.TaxaDeAmostragem);
    EXPECT_EQ(instancia->PegaFatorProporcional(), c.esperado.FatorProporcional);
    EXPECT_EQ(instancia->PegaAmostrasRegistro(), c.esperado.AmostrasRegistro);
    EXPECT_EQ(instancia->PegaAmostrasMedia(), c.esperado.AmostrasMedia);
    EXPECT_EQ(instancia->PegaFatorDecaimento(), c.esperado.FatorDecaimento);
    EXPECT_EQ(instancia->PegaTamanhoBufferAmostras(), c.esperado.TamanhoBufferAmostras);
    EXPECT_EQ(instancia->PegaTamanhoBufferMedias(), c.esperado.TamanhoBufferMedias);
  }
}

TEST(ValoresProporcionais, BuffersHoldTheLargestRecordOfThirteenLeads) {
  for (int taxa : {300, 600}) {
    const auto v = TValoresProporcionaisAAmostragem::CalculaValores(taxa);
    EXPECT_GE(v.TamanhoBufferAmostras, 13 * 2 * v.AmostrasRegistro);
    EXPECT_GE(v.TamanhoBufferMedias, 13 * 2 * v.AmostrasMedia);
  }
}

TEST(ValoresProporcionais, RateBelowTheBaseIsRefusedAndKeepsTheValues) {
  auto* instancia = Instancia();
  instancia->AlteraTaxaDeAmostragem(600);
  for (int taxa : {0, 150, 299, -600})
    EXPECT_THROW(instancia->AlteraTaxaDeAmostragem(taxa), std::invalid_argument);
  EXPECT_EQ(instancia->PegaAmostrasRegistro(), 4400);
}

TEST(ValoresProporcionais, SecondCreationRaisesAndKeepsTheFirstRate) {
  auto* instancia = Instancia();
  instancia->AlteraTaxaDeAmostragem(600);
  try {
    TValoresProporcionaisAAmostragem::CriaInstancia(300);
    FAIL() << "second creation accepted";
  } catch (const TImpossivelCriarDuplicata& e) {
    EXPECT_EQ(e.Mensagem(), QString::fromUtf8("Impossível criar uma segunda instância de "
                                              "TValoresProporcionaisAAmostragem."));
  }
  EXPECT_EQ(TValoresProporcionaisAAmostragem::PegaInstancia(), instancia);
  EXPECT_EQ(instancia->PegaTaxaDeAmostragem(), 600);
}

// Runs in a fresh process (threadsafe death-test style), where nothing created the instance.
TEST(ValoresProporcionaisDeathTest, UseBeforeCreationRaisesWithTheTabbedMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        try {
          TValoresProporcionaisAAmostragem::PegaInstancia();
        } catch (const TObjetoNaoInstanciado& e) {
          std::exit(e.Mensagem() == QString::fromUtf8("Não há instância de TValoresProporcionaisAAmostragem "
                                                      "\t\t\tpara ser retornada.")
                        ? 0
                        : 2);
        }
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ValoresProporcionais, ReaderNeverSeesAMixOfTwoRates) {
  auto* instancia = Instancia();
  std::atomic<bool> fim{false};
  std::atomic<long> leituras{0}, misturas{0};
  std::thread leitor([&] {
    while (!fim.load(std::memory_order_relaxed)) {
      const TValoresAmostragem& v = instancia->PegaValores();
      const int f = v.TaxaDeAmostragem / 300;
      if (v.FatorProporcional != f || v.AmostrasRegistro != 2200 * f || v.AmostrasMedia != 240 * f ||
          v.FatorDecaimento != (f == 1 ? 130200 : 130635) || v.TamanhoBufferAmostras != 60000 * f ||
          v.TamanhoBufferMedias != 7000 * f)
        misturas.fetch_add(1, std::memory_order_relaxed);
      leituras.fetch_add(1, std::memory_order_relaxed);
    }
  });
  long trocas = 0;
  while (leituras.load(std::memory_order_relaxed) < 2000000)
    instancia->AlteraTaxaDeAmostragem(++trocas % 2 ? 600 : 300);
  fim = true;
  leitor.join();
  EXPECT_GT(trocas, 1000);
  EXPECT_EQ(misturas.load(), 0);
}
