#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Thread.h"
#include "WindowMessages.h"

namespace {
using namespace std::chrono_literals;

// A worker whose Execute is the given body.
class Trabalhador : public TThreadBase {
 public:
  explicit Trabalhador(std::function<void(Trabalhador&)> corpo) : corpo_(std::move(corpo)) {}
  ~Trabalhador() override { Para(); }
  using TThreadBase::Dorme;
  using TThreadBase::PontoDeControle;

 protected:
  void Execute() override { corpo_(*this); }

 private:
  std::function<void(Trabalhador&)> corpo_;
};

// Waits (bounded) for a condition another thread makes true.
bool Espera(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + 10s;
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void Conta(Trabalhador& t, std::atomic<long>& voltas) {
  while (t.PontoDeControle()) {
    ++voltas;
    std::this_thread::yield();
  }
}
}  // namespace

TEST(TThreadBase, PauseHoldsTheLoopAndContinueResumesIt) {
  std::atomic<long> voltas{0};
  Trabalhador t([&](Trabalhador& self) { Conta(self, voltas); });
  EXPECT_FALSE(t.Rodando());
  t.Inicia();
  EXPECT_TRUE(t.Rodando());
  ASSERT_TRUE(Espera([&] { return voltas > 100; }));

  for (int ciclo = 0; ciclo < 3; ++ciclo) {
    t.Pausa();
    EXPECT_TRUE(t.Pausado());
    ASSERT_TRUE(Espera([&] { return t.EmPausa(); }));
    const long parado = voltas;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(voltas, parado) << "a paused loop must not turn";
    t.Continua();
    EXPECT_FALSE(t.Pausado());
    ASSERT_TRUE(Espera([&] { return voltas > parado + 100; }));
    EXPECT_FALSE(t.EmPausa());
  }
  t.Para();
  EXPECT_FALSE(t.Rodando());
  EXPECT_TRUE(t.ParadaPedida());
}

TEST(TThreadBase, StopEndsAPausedOrSleepingThread) {
  const std::function<void(Trabalhador&, std::atomic<int>&)> corpos[] = {
      [](Trabalhador& t, std::atomic<int>& fim) {
        t.Pausa();
        fim = t.PontoDeControle() ? 1 : 2;
      },
      [](Trabalhador& t, std::atomic<int>& fim) { fim = t.Dorme(600'000) ? 1 : 2; },
      [](Trabalhador& t, std::atomic<int>& fim) {
        while (t.Dorme(1)) {
        }
        fim = 2;
      },
  };
  for (const auto& corpo : corpos) {
    std::atomic<int> fim{0};
    Trabalhador t([&](Trabalhador& self) { corpo(self, fim); });
    t.Inicia();
    std::this_thread::sleep_for(20ms);
    t.Para();
    EXPECT_EQ(fim, 2) << "the wait returns false on stop";
    EXPECT_FALSE(t.Rodando());
    t.Para();
  }
}

TEST(TThreadBase, SleepLastsItsTimeWhenNotStopped) {
  std::atomic<bool> resultado{false};
  std::atomic<long long> duracaoMs{0};
  Trabalhador t([&](Trabalhador& self) {
    const auto inicio = std::chrono::steady_clock::now();
    resultado = self.Dorme(50);
    duracaoMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
            .count();
  });
  t.Inicia();
  // Pausing and resuming meanwhile must not cut the sleep short.
  t.Pausa();
  t.Continua();
  ASSERT_TRUE(Espera([&] { return !t.Rodando(); }));
  EXPECT_TRUE(resultado);
  EXPECT_GE(duracaoMs, 50);
}

namespace {
// Receives the worker's messages on the GUI thread and stops the worker from there.
class Janela : public QObject {
 public:
  Trabalhador* trabalhador = nullptr;
  long recebidas = 0;
  bool emOrdem = true;
  bool event(QEvent* e) override {
    if (e->type() != MensagemJanela::TipoEvento()) return QObject::event(e);
    const auto* m = static_cast<MensagemJanela*>(e);
    emOrdem = emOrdem && m->LParam == recebidas;
    ++recebidas;
    if (recebidas == 1000) trabalhador->Para();
    return true;
  }
};
}  // namespace

TEST(TThreadBase, StopFromTheGuiThreadWhileTheWorkerPostsToItDoesNotDeadlock) {
  Janela janela;
  std::atomic<long> enviadas{0};
  Trabalhador t([&](Trabalhador& self) {
    while (self.PontoDeControle()) PostaMensagem(&janela, WM_APP + 1, 0, enviadas++);
  });
  janela.trabalhador = &t;
  t.Inicia();
  ASSERT_TRUE(Espera([&] {
    QCoreApplication::processEvents();
    return !t.Rodando();
  }));
  QCoreApplication::sendPostedEvents(&janela);
  EXPECT_GE(janela.recebidas, 1000);
  EXPECT_EQ(janela.recebidas, enviadas) << "every message posted before the stop arrives";
  EXPECT_TRUE(janela.emOrdem);
}

TEST(TThreadBase, StopFromInsideExecuteEndsTheLoop) {
  std::atomic<int> voltas{0};
  Trabalhador t([&](Trabalhador& self) {
    while (self.PontoDeControle())
      if (++voltas == 5) self.Para();
  });
  t.Inicia();
  ASSERT_TRUE(Espera([&] { return !t.Rodando(); }));
  EXPECT_EQ(voltas, 5);
  EXPECT_EQ(t.ExcecaoFatal(), nullptr);
}

TEST(TThreadBase, AnExceptionEndsTheThreadAndIsKept) {
  Trabalhador t([](Trabalhador&) { throw std::runtime_error("porta perdida"); });
  t.Inicia();
  t.Para();
  ASSERT_NE(t.ExcecaoFatal(), nullptr);
  try {
    std::rethrow_exception(t.ExcecaoFatal());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "porta perdida");
  }
}

TEST(TThreadBase, StartsOnceAndStopsSafelyWhenNeverStarted) {
  std::atomic<int> execucoes{0};
  {
    Trabalhador t([&](Trabalhador&) { ++execucoes; });
    t.Inicia();
    t.Inicia();
    t.Para();
    t.Inicia();
    t.Para();
  }
  EXPECT_EQ(execucoes, 1);
  Trabalhador nunca([&](Trabalhador&) { ++execucoes; });
  nunca.Para();
  EXPECT_FALSE(nunca.Rodando());
  EXPECT_EQ(execucoes, 1);
}
