#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <thread>
#include <vector>

#include "WindowMessages.h"

namespace {
class Receptor : public QObject {
 public:
  std::vector<MensagemJanela> recebidas;
  bool event(QEvent* e) override {
    if (e->type() == MensagemJanela::TipoEvento()) {
      recebidas.push_back(*static_cast<MensagemJanela*>(e));
      return true;
    }
    return QObject::event(e);
  }
};
}  // namespace

TEST(WindowMessages, ConstantsMatchTheSystemNumbers) {
  EXPECT_EQ(WM_EVENTO_ANALISADOR, 0x80C8u);
  EXPECT_EQ(WM_EVENTO_OXIMETRO, 0x80C9u);
  EXPECT_EQ(WM_EVENTO_ELETRO, 0x81F4u);
  EXPECT_EQ(WM_TICK_CRONOMETRO, 0x8259u);
  EXPECT_EQ(WM_FIM_CALIBRACAO, WM_APP + 123);
}

TEST(WindowMessages, PostsFromManyThreadsArriveInOrderPerThreadOnTheTargetThread) {
  Receptor receptor;
  constexpr int porThread = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < porThread; ++i) PostaMensagem(&receptor, WM_EVENTO_ELETRO, t, i);
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(receptor.recebidas.empty()) << "posting must not deliver synchronously";
  QCoreApplication::sendPostedEvents(&receptor);
  ASSERT_EQ(receptor.recebidas.size(), 4u * porThread);
  std::vector<std::intptr_t> proximo(4, 0);
  for (const auto& m : receptor.recebidas) {
    EXPECT_EQ(m.Msg, WM_EVENTO_ELETRO);
    EXPECT_EQ(m.LParam, proximo[m.WParam]++);
  }
}

TEST(WindowMessages, NullTargetIsRefused) { EXPECT_FALSE(PostaMensagem(nullptr, WM_EVENTO_ELETRO)); }
