/*
 * Drives the analyzer object against a simulated device on a serial port, from opening and
 * identification to measuring, calibrating and closing. Data frames pass through the receiver,
 * which finds frame boundaries and verifies the check byte, then into sums that are reported as a
 * mean through OnDataReady; the fixture stores these reports and the calibration fractions.
 * Measuring requires an open and identified analyzer, and Medindo takes the tests there. Many
 * expected counts are one lower than the frames sent, since the first data frame of a measurement
 * is skipped.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <memory>
#include <vector>

#include "ApoioGas.h"
#include "EsperaEventos.h"
#include "SimMetalyzer.h"
#include "TMetalyzerII.h"
#include "TestEnv.h"
#include "VaComm.h"

namespace {
// The fields follow the order of the seven values passed to OnDataReady, because the handler fills
// them by position.
struct MediaMetalyzer {
  float VEBTPS, VESTPD, VO2STPD, VCO2STPD, FeO2, FeCO2, FreqResp;
};
}  // namespace

class MetalyzerTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("VORAN_PORTAS", TestEnv::NovaPasta().toLocal8Bit());
    ASSERT_TRUE(sim.LigaPorta(3));
    m.Porta = 3;
    m.OnDataReady = [this](TAnalisador*, float& a, float& b, float& c, float& d, float& e, float& f,
                           float& g) {
      medias.push_back({a, b, c, d, e, f, g});
    };
    m.OnCalDataReady = [this](TCortex*, float& fo2, float& fco2) { fracoes.push_back({fo2, fco2}); };
  }

  // Open, identified and measuring; the analyzer's 0x80 frame arms the skip flag.
  void Medindo(TIntervaloMLZII intervalo) {
    m.Intervalo = intervalo;
    ASSERT_TRUE(m.Abre());
    ASSERT_TRUE(m.Inicia());
    ASSERT_TRUE(m.TemBit(TAnalisador::BitMedindo));
  }

  // medidas is the total number of reports expected so far, not the number of new ones. A timeout
  // is not reported here, so callers check the size themselves.
  void EnviaEEspera(const QByteArray& quadro, std::size_t medidas) {
    sim.EnviaQuadro(quadro);
    EsperaProcessandoEventos(3000, [&] { return medias.size() >= medidas; });
  }

  SimMetalyzer sim;
  TMetalyzerII m;
  std::vector<MediaMetalyzer> medias;
  std::vector<std::pair<float, float>> fracoes;
};

TEST_F(MetalyzerTeste, AbreIdentificaComALinhaDoAnalisador) {
  ASSERT_TRUE(m.Abre());
  EXPECT_TRUE(m.TemBit(TAnalisador::BitPortaAberta));
  EXPECT_TRUE(m.TemBit(TAnalisador::BitIdentificado));
  EXPECT_EQ(m.CodigoDispositivo(), 10);
  const auto comandos = sim.Comandos();
  ASSERT_EQ(comandos.size(), 2u);
  EXPECT_EQ(comandos[0].Quadro.toHex(' '), BytesGas({0x80, 0x00, 0x01, 0x00, 0x09, 0x5C}).toHex(' '));
  EXPECT_EQ(comandos[1].Codigo, 0xC0);
  // Numbering starts at 1 with the 0x80 command, so the identification that follows carries 2.
  EXPECT_EQ(comandos[1].Sequencia, 2);
  const termios t = sim.Termios();
  EXPECT_EQ(cfgetospeed(&t), B38400);
}

TEST_F(MetalyzerTeste, OutroAparelhoNaoEReconhecido) {
  // Only code 10 is accepted. With another code the open fails but the port stays open, so the two
  // state bits differ.
  sim.CodigoDispositivo(7);
  EXPECT_FALSE(m.Abre());
  EXPECT_TRUE(m.TemBit(TAnalisador::BitPortaAberta));
  EXPECT_FALSE(m.TemBit(TAnalisador::BitIdentificado));
}

TEST_F(MetalyzerTeste, AnalisadorMudoFalhaAposQuatroEnvios) {
  sim.Silencia(true);
  // A short answer wait keeps the four unanswered sends near 160 ms in all.
  m.TempoResposta = 40;
  EXPECT_FALSE(m.Abre());
  EXPECT_TRUE(m.TemBit(TAnalisador::BitPortaAberta));
  EXPECT_FALSE(m.TemBit(TAnalisador::BitIdentificado));
  EXPECT_EQ(m.Sequencia(), 4);  // four 0x80 sends, no identification tried
}

TEST_F(MetalyzerTeste, PortaInexistenteLimpaOEstado) {
  m.Porta = 9;
  EXPECT_FALSE(m.Abre());
  EXPECT_EQ(m.Estado(), 0u);
}

// The first data frame after the analyzer's 0x80 frame is dropped; _20seg reports the mean
// of each pair, _10seg every frame.
TEST_F(MetalyzerTeste, PulaOPrimeiroQuadroEMediaDosPares) {
  Medindo(TIntervaloMLZII::_20seg);
  sim.EnviaQuadro(SimMetalyzer::Quadro80());
  SimMetalyzer::Respiracao r;
  r.O2Ml = 10.0;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));  // dropped
  r.O2Ml = 15.0;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));
  r.O2Ml = 25.0;
  EnviaEEspera(SimMetalyzer::QuadroDados(r), 1);
  ASSERT_EQ(medias.size(), 1u);
  // Converts a volume from body conditions to dry gas at 0 °C and 760 mmHg: the pressure in mmHg
  // less 47.07 of water vapour, and 273 K over 310 K. For 1013 this is about 0.826, so 20 ml at 20
  // breaths per minute gives 0.4 * 0.826 = 0.330.
  const double fator = (1013 * 0.7500617 - 47.07) * 273.0 / (760.0 * 310.0);
  EXPECT_NEAR(medias[0].VO2STPD, 20.0 * 20 * 0.001 * fator, 1e-4);
  EXPECT_NEAR(medias[0].FreqResp, 20.0, 1e-4);
  EXPECT_NEAR(m.Temperatura(), 22.0, 1e-4);
  // The interval may change while measuring: the next frame is reported alone, with its own 25 and
  // not a mean.
  m.Intervalo = TIntervaloMLZII::_10seg;
  EnviaEEspera(SimMetalyzer::QuadroDados(r), 2);
  ASSERT_EQ(medias.size(), 2u);
  EXPECT_NEAR(medias[1].VO2STPD, 25.0 * 20 * 0.001 * fator, 1e-4);
}

TEST_F(MetalyzerTeste, Quadro80NoMeioDoIntervaloReiniciaAsSomas) {
  Medindo(TIntervaloMLZII::_20seg);
  SimMetalyzer::Respiracao r;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));  // skipped (flag set at construction)
  r.O2Ml = 50.0;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));  // summed, then discarded by the 0x80 frame
  sim.EnviaQuadro(SimMetalyzer::Quadro80());
  r.O2Ml = 12.0;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));  // skipped
  r.O2Ml = 10.0;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));
  r.O2Ml = 20.0;
  // The pair left is 10 and 20, with a mean of 15. Had the 50 stayed in the sums, it would have
  // been paired with the 10 and given 30.
  EnviaEEspera(SimMetalyzer::QuadroDados(r), 1);
  ASSERT_EQ(medias.size(), 1u);
  const double fator = (1013 * 0.7500617 - 47.07) * 273.0 / (760.0 * 310.0);
  EXPECT_NEAR(medias[0].VO2STPD, 15.0 * 20 * 0.001 * fator, 1e-4);
}

// A lost byte costs the broken frame and the one whose start it swallowed; the receiver then
// starts on a type byte again and every later frame arrives.
TEST_F(MetalyzerTeste, UmBytePerdidoCustaUmQuadro) {
  Medindo(TIntervaloMLZII::_10seg);
  SimMetalyzer::Respiracao r;
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));  // skipped
  // Of the six frames sent, the first is skipped, the second loses a byte and the third is
  // swallowed while the receiver completes the second. The last three are reported.
  sim.PerdeByte(10);
  sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));
  for (int i = 0; i < 4; ++i) sim.EnviaQuadro(SimMetalyzer::QuadroDados(r));
  EsperaProcessandoEventos(3000, [&] { return medias.size() >= 3; });
  EXPECT_EQ(medias.size(), 3u);
  for (const MediaMetalyzer& media : medias) EXPECT_NEAR(media.VEBTPS, 10.0 * 1.0910, 0.01);
}

// Several frames in one block and a frame split in two reach the handler alike; a frame
// with a bad check does not.
TEST_F(MetalyzerTeste, QuadrosJuntosEPartidos) {
  Medindo(TIntervaloMLZII::_10seg);
  SimMetalyzer::Respiracao r;
  const QByteArray dados = SimMetalyzer::QuadroDados(r);
  // The unknown frame must be stepped over by its length for the data behind it to be found. Of
  // the two data frames the first is skipped, so one report is due.
  sim.Envia(BytesGas({0xC5, 0x11, 0x00, 0x00}) + dados + dados);  // unlisted type: 2 bytes + check
  EsperaProcessandoEventos(3000, [&] { return medias.size() >= 1; });
  QByteArray estragado = dados;
  estragado[estragado.size() - 1] = static_cast<char>(estragado.back() ^ 0x01);
  sim.Envia(estragado);  // bad check: ignored
  sim.Envia(dados.left(20));
  // Lets the first 20 bytes be read on their own, so that the receiver has to keep half a frame
  // between two reads.
  EsperaProcessandoEventos(50);
  sim.Envia(dados.mid(20));
  EsperaProcessandoEventos(3000, [&] { return medias.size() >= 2; });
  // Time for an unwanted third report, from the damaged frame, to show up before counting.
  EsperaProcessandoEventos(100);
  EXPECT_EQ(medias.size(), 2u);
}

TEST_F(MetalyzerTeste, AutoTesteEFalhaDeFluxoImpedemOInicio) {
  ASSERT_TRUE(m.Abre());
  sim.AutoTeste(true);
  EXPECT_FALSE(m.Inicia());
  EXPECT_TRUE(m.TemBit(TAnalisador::BitAutoTeste));
  EXPECT_FALSE(m.IniciaCalibracao());
  sim.AutoTeste(false);
  sim.FalhaFluxo(true);
  EXPECT_FALSE(m.Inicia());
  // The state is read again at each attempt: the self-test bit is gone as soon as the device stops
  // reporting it, and the flow fault takes its place.
  EXPECT_FALSE(m.TemBit(TAnalisador::BitAutoTeste));
  EXPECT_TRUE(m.TemBit(TAnalisador::BitFalhaFluxo));
  EXPECT_EQ(sim.Contagem(0xB0), 0);
}

TEST_F(MetalyzerTeste, TerminaSemMedirNaoEnvia) {
  ASSERT_TRUE(m.Abre());
  EXPECT_TRUE(m.Termina());
  EXPECT_EQ(sim.Contagem(0xB6), 0);
  ASSERT_TRUE(m.Inicia());
  // Closing while measuring first stops the analyzer, which is why a single 0xB6 is counted, and
  // then clears the whole state.
  EXPECT_TRUE(m.Fecha());
  EXPECT_EQ(sim.Contagem(0xB6), 1);
  EXPECT_EQ(m.Estado(), 0u);
}

// Only a passed ambient check leaves the analyzer calibrated; stopping the measurement
// clears it again.
TEST_F(MetalyzerTeste, CalibradoSoComVerificacaoAprovada) {
  ASSERT_TRUE(m.Abre());
  struct Caso {
    bool aprovada;
    bool calibrado;
  };
  // The refused check runs first, so the calibrated state seen in the second round can only come
  // from the passed one.
  for (const Caso c : {Caso{false, false}, Caso{true, true}}) {
    ASSERT_TRUE(m.IniciaCalibracao());
    EXPECT_TRUE(m.TemBit(TAnalisador::BitArAmbiente));
    sim.EnviaQuadro(SimMetalyzer::QuadroFracoes(20.93, 0.03));
    sim.EnviaQuadro(SimMetalyzer::QuadroAmbiente(23.5, 1000));
    EsperaProcessandoEventos(3000, [&] { return !fracoes.empty(); });
    EXPECT_TRUE(m.TerminaCalibracao(c.aprovada));
    EXPECT_EQ(m.Calibrado(), c.calibrado);
    EXPECT_FALSE(m.TemBit(TAnalisador::BitArAmbiente));
  }
  ASSERT_FALSE(fracoes.empty());
  EXPECT_NEAR(fracoes[0].first, 20.93, 1e-4);
  EXPECT_NEAR(fracoes[0].second, 0.03, 1e-4);
  EXPECT_NEAR(m.Temperatura(), 23.5, 1e-4);
  // Pressure is kept in mmHg: 1000 * 0.7500617 = 750.06.
  EXPECT_NEAR(m.PressaoBarometrica(), 750.06, 0.01);
  ASSERT_TRUE(m.Inicia());
  ASSERT_TRUE(m.Termina());
  EXPECT_FALSE(m.Calibrado());
  // A calibration started: 0xA1 with its parameters, then 0x8F without waiting.
  const auto comandos = sim.Comandos();
  // Holds the place of the first 0xA1, or -1 if none was sent; the command right after it must be
  // 0x8F.
  int a1 = -1;
  for (std::size_t i = 0; i < comandos.size(); ++i)
    if (comandos[i].Codigo == 0xA1 && a1 < 0) a1 = static_cast<int>(i);
  ASSERT_GE(a1, 0);
  EXPECT_EQ(comandos[static_cast<std::size_t>(a1) + 1].Codigo, 0x8F);
}
