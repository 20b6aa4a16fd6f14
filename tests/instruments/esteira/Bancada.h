#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs.h"
#include "SimEsteira.h"
#include "TEsteira.h"
#include "TestEnv.h"

// Keeps the GUI thread's events flowing (the port's receive events arrive there)
// until the condition holds or the time is up.
inline bool EsperaAte(const std::function<bool()>& condicao, int ms) {
  QElapsedTimer relogio;
  relogio.start();
  while (!condicao()) {
    if (relogio.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

inline void Aguarda(int ms) {
  EsperaAte([] { return false; }, ms);
}

inline bool Perto(float a, float b, float tolerancia = 0.01f) { return std::fabs(a - b) <= tolerancia; }

inline QByteArray Bytes(std::initializer_list<int> valores) {
  QByteArray bytes;
  for (int v : valores) bytes.append(static_cast<char>(v));
  return bytes;
}

// A driver on COM1, linked to a simulated treadmill, with messages answered and
// failures recorded.
class Bancada : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("VORAN_PORTAS", TestEnv::NovaPasta().toLocal8Bit()); }

  // The simulator outlives the driver, so the driver never sees its port vanish at the end.
  template <class Sim, class... Args>
  Sim& Simulador(Args... args) {
    auto sim = std::make_unique<Sim>(args...);
    Sim& referencia = *sim;
    simulador_ = std::move(sim);
    return referencia;
  }

  TEsteira& Liga(SimEsteira& sim, int modelo) {
    sim.LigaPorta(1);
    esteira = std::make_unique<TEsteira>();
    TemposEsteira tempos;
    tempos.Aceleracao = aceleracao;
    esteira->DefineTempos(tempos);
    esteira->OnFalha = [this](TEsteira*, FalhaEsteira falha) { falhas.push_back(falha); };
    esteira->SetPorta(1);
    esteira->SetModelo(modelo);
    EXPECT_TRUE(esteira->Abre());
    EXPECT_TRUE(esteira->PortaAberta());
    return *esteira;
  }

  int Falhas(FalhaEsteira tipo) const {
    return static_cast<int>(std::count(falhas.begin(), falhas.end(), tipo));
  }

  int Mensagens(const QString& texto) const { return static_cast<int>(respostas.Textos().count(texto)); }

  // A Bruce-like test: four stages of rising speed and grade, then the reset that ends it.
  // Each stage must reach the belt, in order, before the next one is commanded.
  void SequenciaBruce(SimEsteira& sim, float tolerancia, int esperaMs) {
    struct Estagio {
      float velocidade, inclinacao;
    };
    const Estagio estagios[] = {{2.7f, 10}, {4.0f, 12}, {5.4f, 14}, {6.7f, 16}};
    TEsteira& e = *esteira;
    ASSERT_TRUE(e.Habilita(true));
    for (const Estagio& estagio : estagios) {
      e.SetVelocidade(estagio.velocidade);
      e.SetInclinacao(estagio.inclinacao);
      ASSERT_TRUE(EsperaAte(
          [&] {
            return Perto(sim.Velocidade(), estagio.velocidade, tolerancia) &&
                   Perto(sim.Inclinacao(), estagio.inclinacao, tolerancia);
          },
          esperaMs))
          << "stage " << estagio.velocidade << " km/h: belt at " << sim.Velocidade() << " km/h, "
          << sim.Inclinacao() << " %";
    }
    e.Reinicia();
    ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 0; }, esperaMs));
    float maxima = 0;
    for (const SimEsteira::Estado& estado : sim.Historico()) {
      if (estado.Velocidade > 0) {
        EXPECT_GE(estado.Velocidade, maxima - tolerancia - 0.001f)
            << "speed went down during the test to " << estado.Velocidade << " " << estado.Inclinacao;
        maxima = std::max(maxima, estado.Velocidade);
      }
      EXPECT_LE(estado.Velocidade, 6.7f + tolerancia);
      EXPECT_LE(estado.Inclinacao, 16.0f + tolerancia);
    }
  }

  RespondedorFila respostas;
  std::unique_ptr<SimEsteira> simulador_;
  std::unique_ptr<TEsteira> esteira;
  std::vector<FalhaEsteira> falhas;
  int aceleracao = 1;  // the driver's time scale (TemposEsteira::Aceleracao)
};

inline const QString MSG_PERDIDA = QString::fromUtf8(
    "A comunicação com a porta serial da esteira foi perdida. \nVerifique a conexão e click em "
    "Controles -> Reiniciar Esteira.");
