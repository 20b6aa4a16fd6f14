#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <stdexcept>

#include "TrabalhoSaida.h"

// Actions left for a job's end run once it has ended, in order; one that fails keeps none after it (the
// program's end among them) from running.
TEST(TrabalhoSaida, AcaoQueFalhaNaoImpedeAsSeguintes) {
  QStringList feitas;
  auto trabalho = std::make_unique<TTrabalhoSaida>();
  TTrabalhoSaida::QuandoLivre([&] { feitas << "primeira"; });
  TTrabalhoSaida::QuandoLivre([] { throw std::runtime_error("a print deferred to the job's end failed"); });
  TTrabalhoSaida::QuandoLivre([&] { feitas << "fim do programa"; });
  EXPECT_TRUE(feitas.isEmpty());
  trabalho.reset();
  try {
    QCoreApplication::processEvents();
  } catch (const std::exception&) {
    ADD_FAILURE() << "the failure reached the event loop";
  }
  EXPECT_EQ(feitas, (QStringList{"primeira", "fim do programa"}));
}
