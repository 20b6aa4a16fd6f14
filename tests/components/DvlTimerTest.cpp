#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "DvlTimer.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Records every call of a handler: count, threads, times and overlapping calls.
struct Registro {
  std::atomic<int> chamadas{0};
  std::atomic<int> ativas{0};
  std::atomic<int> sobrepostas{0};
  std::mutex m;
  std::set<std::thread::id> threads;
  std::vector<Relogio::time_point> instantes;

  TDvlTimer::Evento Tratador(std::chrono::milliseconds duracao = 0ms) {
    return [this, duracao](TDvlTimer*) {
      if (ativas.fetch_add(1) != 0) ++sobrepostas;
      {
        std::lock_guard lk(m);
        threads.insert(std::this_thread::get_id());
        instantes.push_back(Relogio::now());
      }
      std::this_thread::sleep_for(duracao);
      ++chamadas;
      --ativas;
    };
  }
};

// Waits until the condition holds or the time is up.
template <typename F>
bool Espera(F condicao, std::chrono::milliseconds limite = 5000ms) {
  const auto fim = Relogio::now() + limite;
  while (!condicao()) {
    if (Relogio::now() > fim) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(DvlTimer, ConstructionLeavesTheTimerStopped) {
  TDvlTimer padrao;
  EXPECT_FALSE(padrao.Habilitado());
  EXPECT_EQ(padrao.Intervalo(), 1000);
  EXPECT_FALSE(padrao.OnTimer);

  Registro r;
  TDvlTimer comTratador(nullptr, 165, r.Tratador());
  EXPECT_FALSE(comTratador.Habilitado());
  EXPECT_EQ(comTratador.Intervalo(), 165);
  EXPECT_TRUE(comTratador.OnTimer);
  EXPECT_FALSE(comTratador.Desabilitar()) << "a stopped timer has nothing to stop";

  TDvlTimer semTratador(nullptr, 50, nullptr);
  EXPECT_FALSE(semTratador.OnTimer);
}

TEST(DvlTimer, IntervalZeroOrNegativeNeverStarts) {
  for (int intervalo : {0, -1, -1000}) {
    Registro r;
    TDvlTimer t(nullptr, intervalo, r.Tratador());
    t.AjustarFbHabilitado(true);
    EXPECT_FALSE(t.Habilitado()) << intervalo;
    EXPECT_FALSE(t.Habilitar()) << intervalo;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(r.chamadas, 0) << intervalo;
  }
}

TEST(DvlTimer, EnablingTwiceStartsOneEvent) {
  Registro r;
  TDvlTimer t(nullptr, 10, r.Tratador());
  t.AjustarFbHabilitado(true);
  t.AjustarFbHabilitado(true);
  EXPECT_FALSE(t.Habilitar());
  EXPECT_TRUE(t.Habilitado());
  ASSERT_TRUE(Espera([&] { return r.chamadas >= 10; }));
  t.AjustarFbHabilitado(false);
  EXPECT_FALSE(t.Habilitado());
  std::lock_guard lk(r.m);
  EXPECT_EQ(r.threads.size(), 1u);
  EXPECT_EQ(r.sobrepostas, 0);
}

TEST(DvlTimer, CallbacksRunOffTheGuiThreadWhileItIsBusy) {
  Registro r;
  TDvlTimer t(nullptr, 10, r.Tratador());
  t.AjustarFbHabilitado(true);
  // The GUI thread is busy and never runs its event loop: the timer fires regardless.
  const auto limite = Relogio::now() + 20s;
  while (r.chamadas < 3 && Relogio::now() < limite) {
  }
  EXPECT_GE(r.chamadas, 3);
  t.AjustarFbHabilitado(false);
  std::lock_guard lk(r.m);
  EXPECT_EQ(r.threads.count(std::this_thread::get_id()), 0u);
}

TEST(DvlTimer, ShorterIntervalOnARunningTimerTakesEffectAtOnce) {
  Registro r;
  TDvlTimer t(nullptr, 1000, r.Tratador());
  t.AjustarFbHabilitado(true);
  std::this_thread::sleep_for(100ms);
  const auto mudanca = Relogio::now();
  t.AjustarFiIntervalo(165);
  EXPECT_TRUE(t.Habilitado());
  EXPECT_EQ(t.Intervalo(), 165);
  ASSERT_TRUE(Espera([&] { return r.chamadas >= 3; }));
  t.AjustarFbHabilitado(false);
  std::lock_guard lk(r.m);
  // Never early; with the old period the first call would come 900 ms after the change.
  EXPECT_GE(r.instantes[0] - mudanca, 164ms);
  EXPECT_LT(r.instantes[0] - mudanca, 700ms);
  // Deadlines count from the change, so lateness of one call never makes a later one early.
  EXPECT_GE(r.instantes[2] - mudanca, 3 * 165ms - 2ms);
}

TEST(DvlTimer, IntervalZeroStopsARunningTimer) {
  Registro r;
  TDvlTimer t(nullptr, 10, r.Tratador());
  t.AjustarFbHabilitado(true);
  ASSERT_TRUE(Espera([&] { return r.chamadas >= 2; }));
  t.AjustarFiIntervalo(0);
  EXPECT_FALSE(t.Habilitado());
  EXPECT_EQ(t.Intervalo(), 0);
  const int depois = r.chamadas;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(r.chamadas, depois);
  t.AjustarFiIntervalo(10);
  EXPECT_FALSE(t.Habilitado()) << "a new interval does not restart a stopped timer";
}

TEST(DvlTimer, IntervalOnAStoppedTimerDoesNotStartIt) {
  Registro r;
  TDvlTimer t(nullptr, 1000, r.Tratador());
  t.AjustarFiIntervalo(10);
  EXPECT_FALSE(t.Habilitado());
  EXPECT_EQ(t.Intervalo(), 10);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(r.chamadas, 0);
  t.AjustarFbHabilitado(true);
  EXPECT_TRUE(Espera([&] { return r.chamadas >= 1; }));
}

TEST(DvlTimer, RunningWithoutAHandlerCallsNothing) {
  TDvlTimer t(nullptr, 5, nullptr);
  t.AjustarFbHabilitado(true);
  EXPECT_TRUE(t.Habilitado());
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(t.Habilitado());
  EXPECT_TRUE(t.Desabilitar());
  EXPECT_FALSE(t.Habilitado());
}

TEST(DvlTimer, StoppingOrDestroyingWaitsForTheCallbackInFlight) {
  for (bool destroi : {false, true}) {
    std::atomic<bool> entrou{false}, saiu{false};
    std::atomic<int> chamadas{0};
    auto t = std::make_unique<TDvlTimer>(nullptr, 10, [&](TDvlTimer*) {
      ++chamadas;
      entrou = true;
      std::this_thread::sleep_for(100ms);
      saiu = true;
    });
    t->AjustarFbHabilitado(true);
    ASSERT_TRUE(Espera([&] { return entrou.load(); }));
    if (destroi)
      t.reset();
    else
      t->AjustarFbHabilitado(false);
    EXPECT_TRUE(saiu) << (destroi ? "destructor" : "disable") << " returned before the callback ended";
    const int depois = chamadas;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(chamadas, depois) << "no callback after the timer stopped";
  }
}

TEST(DvlTimer, DisablingFromInsideTheCallbackDoesNotDeadlock) {
  std::atomic<int> chamadas{0};
  std::promise<bool> retorno;
  TDvlTimer t(nullptr, 10, [&](TDvlTimer* sender) {
    if (++chamadas == 1) retorno.set_value(sender->Desabilitar());
  });
  t.AjustarFbHabilitado(true);
  auto futuro = retorno.get_future();
  ASSERT_EQ(futuro.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(futuro.get());
  EXPECT_FALSE(t.Habilitado());
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(chamadas, 1);
}

TEST(DvlTimer, DestroyingFromInsideTheCallbackStopsIt) {
  std::atomic<int> chamadas{0};
  std::promise<void> destruido;
  auto* t = new TDvlTimer(nullptr, 10, nullptr);
  t->OnTimer = [&](TDvlTimer* sender) {
    if (++chamadas == 1) {
      delete sender;
      destruido.set_value();
    }
  };
  t->AjustarFbHabilitado(true);
  ASSERT_EQ(destruido.get_future().wait_for(5s), std::future_status::ready);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(chamadas, 1);
}

TEST(DvlTimer, ChangingTheIntervalFromInsideTheCallbackNeverOverlapsCalls) {
  std::atomic<int> chamadas{0}, ativas{0}, sobrepostas{0};
  TDvlTimer t(nullptr, 5, nullptr);
  t.OnTimer = [&](TDvlTimer* sender) {
    if (ativas.fetch_add(1) != 0) ++sobrepostas;
    // The first calls restart the timer with another period while their own call still runs.
    if (chamadas < 20) sender->AjustarFiIntervalo(chamadas % 2 ? 3 : 5);
    std::this_thread::sleep_for(8ms);
    ++chamadas;
    --ativas;
  };
  t.AjustarFbHabilitado(true);
  ASSERT_TRUE(Espera([&] { return chamadas >= 25; }));
  EXPECT_TRUE(t.Habilitado());
  EXPECT_EQ(t.Intervalo(), 3);
  t.AjustarFbHabilitado(false);
  EXPECT_EQ(ativas, 0) << "disable returned while a call was running";
  const int depois = chamadas;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(chamadas, depois);
  EXPECT_EQ(sobrepostas, 0);
}

TEST(DvlTimer, DestroyingWhileTheCallbackRestartsTheTimerLeavesNoCallbackBehind) {
  for (int i = 0; i < 20; ++i) {
    std::atomic<int> chamadas{0};
    auto t = std::make_unique<TDvlTimer>(nullptr, 2, [&](TDvlTimer* sender) {
      sender->AjustarFiIntervalo(chamadas % 2 ? 1 : 2);
      std::this_thread::sleep_for(1ms);
      ++chamadas;
    });
    t->AjustarFbHabilitado(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + i % 7));
    t.reset();
    const int depois = chamadas;
    std::this_thread::sleep_for(15ms);
    ASSERT_EQ(chamadas, depois) << "round " << i;
  }
}

TEST(DvlTimer, AbsoluteDeadlinesDoNotDriftWithTheCallbackDuration) {
  Registro r;
  TDvlTimer t(nullptr, 20, r.Tratador(10ms));
  const auto inicio = Relogio::now();
  t.AjustarFbHabilitado(true);
  ASSERT_TRUE(Espera([&] { return r.chamadas >= 20; }));
  t.AjustarFbHabilitado(false);
  std::lock_guard lk(r.m);
  // Deadlines count from the start; a sleep of one period after each call would put
  // the 20th call 600 ms after it.
  const auto decorrido = r.instantes[19] - inicio;
  EXPECT_GE(decorrido, 20 * 20ms - 2ms);
  EXPECT_LT(decorrido, 20 * 20ms + 120ms);
}

}  // namespace
