#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QLockFile>
#include <QTest>

#include "TInstanciaUnica.h"
#include "TestEnv.h"

TEST(InstanciaUnica, SegundaPartidaPedeARestauracaoEDesiste) {
  const QString pasta = TestEnv::PastaCurta() + "/";  // holds the local socket
  TInstanciaUnica primeira(pasta);
  int restauracoes = 0;
  primeira.AoRestaurar = [&] { ++restauracoes; };
  ASSERT_TRUE(primeira.Adquire(100));
  TInstanciaUnica segunda(pasta);
  EXPECT_FALSE(segunda.Adquire(100));
  for (int i = 0; i < 100 && restauracoes == 0; ++i) QTest::qWait(10);
  EXPECT_EQ(restauracoes, 1);
}

TEST(InstanciaUnica, PrimeiraQueNaoRespondeFazASegundaEsperarEDesistir) {
  const QString pasta = TestEnv::NovaPasta() + "/";
  // A first console still starting: it holds the lock and does not listen yet.
  QLockFile ocupada(pasta + "voran.lock");
  ASSERT_TRUE(ocupada.tryLock(0));
  TInstanciaUnica segunda(pasta);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(segunda.Adquire(300));
  EXPECT_GE(relogio.elapsed(), 300);
}

TEST(InstanciaUnica, TravaDeUmProcessoQueNaoExisteMaisEAssumida) {
  const QString pasta = TestEnv::NovaPasta() + "/";
  QFile trava(pasta + "voran.lock");
  ASSERT_TRUE(trava.open(QIODevice::WriteOnly));
  // pid, application name, host name: a process that cannot be running.
  trava.write("999999999\nVoran\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  trava.close();
  TInstanciaUnica nova(pasta);
  EXPECT_TRUE(nova.Adquire(300));
}
