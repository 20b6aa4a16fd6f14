/*
 * Times driver calls and checks frame order while the simulated treadmill answers late or not at
 * all. LigaCurta switches the simulator's port on and opens a driver with short waits that records
 * its failures; the tests then mute the simulator, provoke a stop and watch the next call. The
 * table at the end crosses model, pending stop and timed call for the parameterised test. The
 * other tests cover a driver destroyed during a call, the order of Trackmaster frames and the
 * Kelvanor grade at the first speed. Conditions are polled with EsperaAte, because frames arrive
 * while the test waits.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "../esteira/Bancada.h"
#include "SimEsteiraKelvanor.h"
#include "SimEsteiraTrackmaster.h"

using namespace std::chrono_literals;

namespace {
// Short answer waits; an unanswered stop is tried again only long after, so a call
// that still queued behind it would be seen waiting.
TemposEsteira TemposCurtos() {
  // RepeticaoParada sits far above the 1000 ms that the timed test allows: a call held back until
  // the next retry would take close to 4 s and fail, while one that spends a 60 ms wait or two
  // passes easily.
  TemposEsteira t;
  t.EsperaResposta = 60ms;
  t.RepeticaoParada = 4000ms;
  t.EsperaTrackmaster = 40ms;
  t.EsperaParadaTrackmaster = 60ms;
  return t;
}
}  // namespace

class EsperasEsteira : public Bancada {
 protected:
  // The waits and the failure handler are set before Abre, so they already hold for whatever is
  // sent on opening. A failed open is recorded with EXPECT and the driver is returned all the
  // same.
  TEsteira& LigaCurta(SimEsteira& sim, int modelo) {
    sim.LigaPorta(1);
    esteira = std::make_unique<TEsteira>();
    esteira->DefineTempos(TemposCurtos());
    esteira->OnFalha = [this](TEsteira*, FalhaEsteira falha) { falhas.push_back(falha); };
    esteira->SetPorta(1);
    esteira->SetModelo(modelo);
    EXPECT_TRUE(esteira->Abre());
    return *esteira;
  }
};

enum class Pendente { Nada, Reinicio, Desabilita, VelocidadeZero };
enum class Chamada { Sonda, Lubrifica, Reservatorio };

// Silenciosa mutes the simulator after the setup, Repeticao picks the stop left pending and Qual
// the call that is timed. Nome becomes part of the gtest name, so it must be unique and free of
// spaces.
struct CasoEspera {
  const char* Nome;
  int Modelo;
  bool Silenciosa;
  Pendente Repeticao;
  Chamada Qual;
};

class EsperaChamada : public EsperasEsteira, public ::testing::WithParamInterface<CasoEspera> {};

// The restart probe and the maintenance commands never queue behind a stop that
// repeats until answered: each returns within the waits of the frame in course and its own.
TEST_P(EsperaChamada, RetornaDentroDaEspera) {
  const CasoEspera& caso = GetParam();
  SimEsteiraTrackmaster* trackmaster = nullptr;
  if (caso.Modelo == ESTEIRA_TRACKMASTER) {
    trackmaster = &Simulador<SimEsteiraTrackmaster>();
  } else {
    Simulador<SimEsteiraKelvanor>(caso.Modelo);
  }
  SimEsteira& sim = *simulador_;
  TEsteira& e = LigaCurta(sim, caso.Modelo);
  ASSERT_TRUE(EsperaAte([&] { return !sim.Recebidos().isEmpty(); }, 2000));
  if (trackmaster) {
    // These rows stop a running belt, so it is brought to speed 5 while the simulator still
    // answers.
    ASSERT_TRUE(e.Habilita(true));
    e.SetVelocidade(5);
    ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 5.0f && e.Partida(); }, 3000));
  }
  sim.Emudece(caso.Silenciosa);
  switch (caso.Repeticao) {
    case Pendente::Nada:
      break;
    case Pendente::Reinicio:
      e.Reinicia();
      break;
    case Pendente::Desabilita:
      e.Habilita(false);
      break;
    case Pendente::VelocidadeZero:
      e.SetVelocidade(0);
      break;
  }
  if (caso.Repeticao != Pendente::Nada) {
    // Once this failure is reported, the stop is known to be unanswered and its next retry is up
    // to 4 s away. That is the state the timed call has to get past.
    ASSERT_TRUE(EsperaAte([&] { return Falhas(FalhaEsteira::ParadaSemResposta) >= 1; }, 2000));
  }
  // Leaves only bytes sent from here on, so the match at the end cannot come from the setup.
  sim.Limpa();
  QElapsedTimer relogio;
  relogio.start();
  int resultado = -1;
  QByteArray esperado;
  switch (caso.Qual) {
    case Chamada::Sonda: {
      const std::uint8_t zero = 0;
      resultado = e.EnviaComandoK300(&zero, 1);
      esperado = Bytes({0x00});
      break;
    }
    case Chamada::Lubrifica:
      resultado = e.Lubrifica();
      esperado = Bytes({0x02, 'L', 0, 0});
      break;
    case Chamada::Reservatorio:
      resultado = e.AvisaReservatorioCheio();
      esperado = Bytes({0x02, 'l', 0, 0});
      break;
  }
  EXPECT_LT(relogio.elapsed(), 1000) << caso.Nome;
  EXPECT_TRUE(resultado == ENVIO_SEM_RESPOSTA || resultado == ENVIO_RESPONDIDO) << resultado;
  if (caso.Silenciosa) {
    EXPECT_EQ(resultado, ENVIO_SEM_RESPOSTA);
  }
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos().contains(esperado); }, 1000))
      << sim.Recebidos().toHex(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, EsperaChamada,
    ::testing::Values(
        CasoEspera{"KelvanorSilenciosaReinicio", ESTEIRA_KELVANOR, true, Pendente::Reinicio, Chamada::Sonda},
        CasoEspera{"KelvanorRespondendo", ESTEIRA_KELVANOR, false, Pendente::Nada, Chamada::Sonda},
        CasoEspera{"K300SilenciosaReinicioSonda", ESTEIRA_KELVANOR_300, true, Pendente::Reinicio, Chamada::Sonda},
        CasoEspera{"K300SilenciosaLubrifica", ESTEIRA_KELVANOR_300, true, Pendente::Reinicio, Chamada::Lubrifica},
        CasoEspera{"K300SilenciosaReservatorio", ESTEIRA_KELVANOR_300, true, Pendente::Reinicio,
                   Chamada::Reservatorio},
        CasoEspera{"K300Respondendo", ESTEIRA_KELVANOR_300, false, Pendente::Nada, Chamada::Lubrifica},
        CasoEspera{"TrackmasterSilenciosaDesabilita", ESTEIRA_TRACKMASTER, true, Pendente::Desabilita,
                   Chamada::Sonda},
        CasoEspera{"TrackmasterSilenciosaVelocidadeZero", ESTEIRA_TRACKMASTER, true, Pendente::VelocidadeZero,
                   Chamada::Sonda}),
    [](const ::testing::TestParamInfo<CasoEspera>& info) { return std::string(info.param.Nome); });

// A driver released while a call waits for its turn ends that call.
TEST_F(EsperasEsteira, DriverLiberadoEncerraChamadaPendente) {
  auto& sim = Simulador<SimEsteiraKelvanor>(9);
  TEsteira& e = LigaCurta(sim, ESTEIRA_KELVANOR_300);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  TemposEsteira longos = TemposCurtos();
  // With 20 s to wait for an answer, the muted stop of Reinicia would hold the line well past the
  // 5 s bound, so a quick return must come from the release at 50 ms.
  longos.EsperaResposta = 20000ms;
  e.DefineTempos(longos);
  sim.Emudece(true);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 2; }, 2000));
  // Fires inside Lubrifica, while it waits, and destroys the driver that e refers to. From then on
  // e dangles, so the checks below use the returned value and the empty pointer.
  QTimer::singleShot(50, [this] { esteira.reset(); });
  QElapsedTimer relogio;
  relogio.start();
  const int resultado = e.Lubrifica();
  EXPECT_LT(relogio.elapsed(), 5000);
  EXPECT_EQ(resultado, ENVIO_PORTA_INUTILIZAVEL);
  EXPECT_EQ(esteira, nullptr);
}

// Trackmaster frames leave in the order they were commanded.
TEST_F(EsperasEsteira, TrackmasterQuadrosNaOrdemDasChamadas) {
  auto& sim = Simulador<SimEsteiraTrackmaster>();
  TEsteira& e = LigaCurta(sim, ESTEIRA_TRACKMASTER);
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos() == Bytes({0xAA}); }, 2000));
  sim.Limpa();
  ASSERT_TRUE(e.Habilita(true));
  e.SetVelocidade(5);
  e.SetInclinacao(7);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 5.0f && sim.Inclinacao() == 7.0f; }, 3000));
  QByteArray r = sim.Recebidos();
  const qsizetype partida = r.indexOf(Bytes({0xA1}));
  // The literal is split because a hex escape swallows all hex digits that follow it, and 0050
  // would become part of the number. Speed 5 travels as tenths in four digits, 0050, and grade 7
  // as 0070.
  const qsizetype velocidade = r.indexOf(QByteArray("\xA3"
                                                    "0050"));
  const qsizetype inclinacao = r.indexOf(QByteArray("\xA4"
                                                    "0070"));
  // indexOf gives -1 for a missing frame. With partida at 0 or more, the two strict comparisons
  // also prove that the speed and grade frames are present.
  ASSERT_GE(partida, 0);
  EXPECT_GT(velocidade, partida);
  EXPECT_GT(inclinacao, velocidade);
  sim.Limpa();
  e.Habilita(false);
  e.Reinicia();
  ASSERT_TRUE(EsperaAte([&] { return sim.Recebidos().contains(Bytes({0xAA})); }, 3000));
  r = sim.Recebidos();
  ASSERT_GE(r.indexOf(Bytes({0xA2})), 0) << r.toHex(' ').toStdString();
  EXPECT_GT(r.indexOf(Bytes({0xAA})), r.indexOf(QByteArray("\xA4"
                                                           "0000")));
}

// After the stop that comes before the first speed, the Kelvanor grade is 0.
TEST_F(EsperasEsteira, KelvanorPrimeiraVelocidadeZeraInclinacao) {
  auto& sim = Simulador<SimEsteiraKelvanor>(7);
  TEsteira& e = LigaCurta(sim, ESTEIRA_KELVANOR);
  ASSERT_TRUE(EsperaAte([&] { return sim.Paradas() == 1; }, 2000));
  ASSERT_TRUE(e.Habilita(true));
  // This 12.5 is commanded before any speed and does not survive the stop: simulator and driver
  // must both read 0 once speed 10 is reached.
  e.SetInclinacao(12.5f);
  e.SetVelocidade(10);
  ASSERT_TRUE(EsperaAte([&] { return sim.Velocidade() == 10.0f; }, 4000));
  EXPECT_EQ(sim.Inclinacao(), 0.0f);
  EXPECT_EQ(e.InclinacaoEsteira(), 0.0f);
}
