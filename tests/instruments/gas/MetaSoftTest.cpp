/*
 * Checks the byte layout of the records exchanged with MetaSoft and then the link that sends and
 * receives them over a local socket. The fixture starts a simulator in its own channel folder,
 * creates the link and gathers the averages it reports. A command blocks until a status answer
 * arrives, its limit runs out or the connection ends, and meanwhile events still run, which the
 * tests use to disconnect or delete the link in mid call. Most measurement tests go through
 * Conectado first, then start rest or effort, and let breath records arrive before they look at
 * the averages.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "ApoioGas.h"
#include "EsperaEventos.h"
#include "RegistrosMetaSoft.h"
#include "SimMetaSoft.h"
#include "TMetaSoft.h"
#include "TestEnv.h"
#include "TestRede.h"

using namespace RegistrosMetaSoft;

// Five little-endian 16-bit numbers. The first 10 becomes 0x0ADA = 2778, which is 10 / 3.6 * 1000
// rounded; the second becomes 0x023B = 571, the arctangent of 10 % in hundredths of a degree. The
// last three go out unchanged.
TEST(RegistrosMetaSoft, DadosDaEsteira) {
  EXPECT_EQ(DadosEsteira(10, 10, 120, 140, 80).toHex(' '),
            BytesGas({0xDA, 0x0A, 0x3B, 0x02, 0x78, 0x00, 0x8C, 0x00, 0x50, 0x00}).toHex(' '));
}

// The length byte holds the full 14 characters, although only the first ten follow in the fixed
// field. The three flags and a closing 0x03 bring the record to 15 bytes.
TEST(RegistrosMetaSoft, NomeDoPrograma) {
  const std::uint8_t flags[3] = {1, 0, 0};
  EXPECT_EQ(
      NomeDoPrograma("Dravolen Voran", flags).toHex(' '),
      BytesGas({0x0E, 0x44, 0x72, 0x61, 0x76, 0x6F, 0x6C, 0x65, 0x6E, 0x20, 0x56, 0x01, 0x00, 0x00, 0x03})
          .toHex(' '));
}

TEST(RegistrosMetaSoft, Paciente) {
  PacienteMetaSoft p;
  p.Sobrenome = "da Silva";
  p.Nome = "Maria";
  p.Prontuario = "12345";
  p.Nascimento = QDate(1960, 3, 5);
  p.Masculino = false;
  p.Altura = 165.6f;
  p.Peso = 62.4f;
  p.Atividade = CodigoAtividade("Ativo");
  p.OrdemMascara = 2;
  const QByteArray r = Paciente(p);
  ASSERT_EQ(r.size(), 103);
  // A text field is one length byte and then a fixed width padded with zeros, so the next field
  // starts at offset + 1 + width: 0, 29, 58, 79, and 90 for the numbers.
  const auto texto = [&](int offset, int largura, const QByteArray& esperado) {
    EXPECT_EQ(static_cast<std::uint8_t>(r[offset]), esperado.size()) << offset;
    EXPECT_EQ(r.mid(offset + 1, largura), esperado + QByteArray(largura - esperado.size(), '\0')) << offset;
  };
  texto(0, 28, "da Silva");
  texto(29, 28, "Maria");
  texto(58, 20, "12345");
  texto(79, 10, "05.03.1960");
  // Height and weight are rounded to whole numbers, 165.6 to 166 (0xA6) and 62.4 to 62 (0x3E).
  EXPECT_EQ(
      r.mid(90).toHex(' '),
      BytesGas({0x00, 0xA6, 0x00, 0x3E, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}).toHex(' '));
  EXPECT_EQ(CodigoAtividade("Atleta"), 4);
  EXPECT_EQ(CodigoAtividade("Sedentário"), 1);
  // Text is sent in Latin-1, one byte per character: this name takes nine bytes, where UTF-8 would
  // need eleven.
  p.Sobrenome = QString::fromUtf8("Conceição");
  EXPECT_EQ(Paciente(p).mid(1, 9), QByteArray("Concei\xE7\xE3o"));
}

TEST(RegistrosMetaSoft, AmostraRespiratoria) {
  // Each quantity has its own scale: volumes per minute of O2 and CO2 are divided by 1000,
  // fractions and VT by 100, and VE, the two pressures and the breathing rate by 10. So 1200 reads
  // 1.2, 1650 reads 16.5 and 360 reads 36.0.
  const std::int32_t valores[10] = {0, 1200, 1080, 360, 1050, 400, 1650, 400, 150, 240};
  const auto a = Amostra(SimMetaSoft::Amostra(valores));
  ASSERT_TRUE(a.has_value());
  EXPECT_NEAR(a->VO2STPD, 1.2, 1e-5);
  EXPECT_NEAR(a->VCO2STPD, 1.08, 1e-5);
  EXPECT_NEAR(a->VEBTPS, 36.0, 1e-4);
  EXPECT_NEAR(a->PetO2, 105.0, 1e-4);
  EXPECT_NEAR(a->PetCO2, 40.0, 1e-4);
  EXPECT_NEAR(a->FEO2, 16.5, 1e-4);
  EXPECT_NEAR(a->FECO2, 4.0, 1e-5);
  EXPECT_NEAR(a->VT, 1.5, 1e-5);
  EXPECT_NEAR(a->FreqResp, 24.0, 1e-4);
  const std::int32_t semVE[10] = {0, 1200, 1080, 0, 1050, 400, 1650, 400, 150, 240};
  EXPECT_FALSE(Amostra(SimMetaSoft::Amostra(semVE)).has_value());
  // 36 bytes hold nine of the ten 32-bit values, and a short record is refused rather than read in
  // part.
  EXPECT_FALSE(Amostra(SimMetaSoft::Amostra(valores).left(36)).has_value());
}

class MetaSoftTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Unix socket path must fit in roughly a hundred bytes, hence the short folder. It is set
    // before the simulator starts, so both ends find the same channel.
    qputenv("VORAN_CANAIS", (TestEnv::PastaCurta() + "/canais").toLocal8Bit());
    sim = std::make_unique<SimMetaSoft>();
    ASSERT_TRUE(sim->Escutando());
    ms = new TMetaSoft(nullptr);
    ms->LimiteResposta = 2000;
    ms->OnDataReady = [this](TMetaSoft*, AmostraMetaSoft a) { amostras.push_back(a); };
  }
  // One test deletes the link itself; the guarded pointer is then null and this delete does
  // nothing.
  void TearDown() override { delete ms.data(); }

  // Waits for the two records that connecting sends, so tests can count on exactly these two being
  // there before their own commands.
  void Conectado() {
    ASSERT_TRUE(ms->Conecta());
    ASSERT_TRUE(sim->EsperaRegistros(2, 2000));
  }

  void Amostra(std::int32_t vo2, std::int32_t ve = 360) {
    const std::int32_t valores[10] = {0, vo2, 1080, ve, 1050, 400, 1650, 400, 150, 240};
    sim->EnviaRegistro(808, SimMetaSoft::Amostra(valores));
  }

  // Sends n breath records and lets them arrive (a status round trip follows them).
  void Amostras(std::initializer_list<std::int32_t> vo2s) {
    for (std::int32_t v : vo2s) Amostra(v);
    // Needs a measurement in course, since the call fails without one. Records keep their order on
    // the socket, so once this command is answered the breaths before it have been handled.
    ASSERT_TRUE(ms->SetFaseEsforco(1));
  }

  std::unique_ptr<SimMetaSoft> sim;
  QPointer<TMetaSoft> ms;
  std::vector<AmostraMetaSoft> amostras;
};

TEST_F(MetaSoftTeste, ConectaRegistraJanelaENome) {
  Conectado();
  EXPECT_EQ(ms->Flags(), TMetaSoft::BitConectado);
  const auto r = sim->Recebidos();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Codigo, 800u);
  ASSERT_EQ(r[0].Dados.size(), 4);
  EXPECT_NE(LeI32(r[0].Dados, 0), 0);
  EXPECT_EQ(r[1].Codigo, 805u);
  EXPECT_EQ(r[1].Dados.size(), 15);
  // Connecting twice is refused and sends nothing, which keeps the record count at 2.
  EXPECT_FALSE(ms->Conecta());
  EXPECT_EQ(sim->Recebidos().size(), 2u);
}

TEST_F(MetaSoftTeste, SemOProgramaNaoConecta) {
  sim.reset();
  EXPECT_FALSE(ms->Conecta());
  EXPECT_EQ(ms->Flags(), 0u);
}

// Status 0 and 1 answer a command; 2, or no reply, end the wait only at its limit.
TEST_F(MetaSoftTeste, StatusDaResposta) {
  Conectado();
  ms->LimiteResposta = 300;
  struct Caso {
    std::optional<std::int16_t> status;
    bool aceito;
    std::uint32_t bits;
  };
  // The order of the rows counts: 0 comes right after 1 and so also proves that BitStatus1 is
  // cleared by the next answer.
  const Caso casos[] = {{1, true, TMetaSoft::BitStatus1},
                        {0, true, 0},
                        {2, false, TMetaSoft::BitStatus2},
                        {std::nullopt, false, TMetaSoft::BitStatus2}};
  for (const Caso& c : casos) {
    sim->Status(c.status);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(ms->HabilitaTeste(), c.aceito);
    if (!c.aceito) {
      EXPECT_GE(relogio.elapsed(), 300);
    }
    EXPECT_EQ(ms->Flags() & (TMetaSoft::BitStatus1 | TMetaSoft::BitStatus2), c.bits);
  }
}

TEST_F(MetaSoftTeste, DesconectaTerminaUmaEspera) {
  Conectado();
  sim->Status(std::nullopt);
  ms->LimiteResposta = 10000;
  // Runs inside the wait of HabilitaTeste. The limit is 10 s and the bound below 5 s, so a return
  // in time can only come from the disconnection.
  QTimer::singleShot(50, ms, [this] { ms->Desconecta(); });
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(ms->HabilitaTeste());
  EXPECT_LT(relogio.elapsed(), 5000);
  EXPECT_EQ(ms->Flags(), 0u);
}

TEST_F(MetaSoftTeste, LinkLiberadoDuranteAEspera) {
  Conectado();
  sim->Status(std::nullopt);
  ms->LimiteResposta = 10000;
  // A plain copy is needed because ms turns null when the link is deleted in the middle of its own
  // call. Afterwards link dangles, and only the guarded pointer is looked at.
  TMetaSoft* link = ms;
  QTimer::singleShot(50, [link] { delete link; });
  EXPECT_FALSE(link->HabilitaTeste());
  EXPECT_TRUE(ms.isNull());
}

TEST_F(MetaSoftTeste, TerminaSemMedirNaoEnvia) {
  Conectado();
  EXPECT_FALSE(ms->Termina());
  EXPECT_FALSE(ms->SetFaseEsforco(0));
  EXPECT_FALSE(ms->EnviaDadosEsteira(5, 10, 100, 120, 80));
  EXPECT_EQ(sim->Recebidos().size(), 2u);
}

TEST_F(MetaSoftTeste, MedidaComTemporizadores) {
  Conectado();
  ASSERT_TRUE(ms->IniciaRepouso());
  // Rest and effort exclude each other: starting effort clears the rest bit, with no Termina in
  // between.
  EXPECT_EQ(ms->Flags() & (TMetaSoft::BitRepouso | TMetaSoft::BitEsforco), TMetaSoft::BitRepouso);
  EXPECT_TRUE(ms->TemporizadorEnvio().isActive());
  EXPECT_EQ(ms->TemporizadorEnvio().interval(), 5000);
  EXPECT_TRUE(ms->TemporizadorMedia().Habilitado());
  EXPECT_EQ(ms->TemporizadorMedia().Intervalo(), 20000);
  ASSERT_TRUE(ms->IniciaEsforco());
  EXPECT_EQ(ms->Flags() & (TMetaSoft::BitRepouso | TMetaSoft::BitEsforco), TMetaSoft::BitEsforco);
  ASSERT_TRUE(ms->EnviaDadosEsteira(10, 10, 120, 140, 80));
  const auto r = sim->Recebidos();
  EXPECT_EQ(r.back().Codigo, 801u);
  EXPECT_EQ(r.back().Dados.toHex(' '),
            BytesGas({0xDA, 0x0A, 0x3B, 0x02, 0x78, 0x00, 0x8C, 0x00, 0x50, 0x00}).toHex(' '));
  ASSERT_TRUE(ms->Termina());
  EXPECT_FALSE(ms->TemporizadorEnvio().isActive());
  EXPECT_FALSE(ms->TemporizadorMedia().Habilitado());
  EXPECT_EQ(ms->Flags(), TMetaSoft::BitConectado);
  const auto comandos = sim->Recebidos();
  std::vector<int> codigos;
  // Keeps the 776 commands and skips the others, such as the 801 treadmill record. Rest, effort
  // and end leave 4, 1 and 2, in that order.
  for (const RegistroCopyData& reg : comandos)
    if (reg.Codigo == 776) codigos.push_back(LeI16(reg.Dados, 0));
  EXPECT_EQ(codigos, (std::vector<int>{4, 1, 2}));
}

// Time intervals: the averaging timer reports the mean of what came; an interval without
// records reports nothing.
TEST_F(MetaSoftTeste, MediaPorTempo) {
  Conectado();
  ASSERT_TRUE(ms->IniciaRepouso());
  Amostras({1000, 1400});
  EXPECT_TRUE(amostras.empty());
  // Called by hand instead of waiting out the 20 s interval. The mean of 1000 and 1400 is 1200,
  // reported as 1.2; the second call finds the sums emptied and reports nothing.
  ms->TemporizadorMediaTimer();
  ASSERT_EQ(amostras.size(), 1u);
  EXPECT_NEAR(amostras[0].VO2STPD, 1.2, 1e-5);
  EXPECT_NEAR(amostras[0].VEBTPS, 36.0, 1e-4);
  ms->TemporizadorMediaTimer();
  EXPECT_EQ(amostras.size(), 1u);
  Amostra(1000, 0);  // VE 0: ignored
  // Sends no breath, but its status round trip makes sure that the ignored one has been handled.
  Amostras({});
  ms->TemporizadorMediaTimer();
  EXPECT_EQ(amostras.size(), 1u);
}

TEST_F(MetaSoftTeste, MediaPorRespiracoes) {
  Conectado();
  struct Caso {
    TIntervaloMetaSoft intervalo;
    bool mixing;
    int porRelato;
  };
  // With a mixing chamber even a time interval is counted in records, two per report; otherwise
  // the breath intervals report after 3 or after 1.
  const Caso casos[] = {{TIntervaloMetaSoft::_20seg, true, 2},
                        {TIntervaloMetaSoft::_3Breath, false, 3},
                        {TIntervaloMetaSoft::_BxB, false, 1}};
  for (const Caso& c : casos) {
    ms->SetMixingChamber(c.mixing);
    ms->SetIntervalo(c.intervalo);
    ASSERT_TRUE(ms->IniciaEsforco());
    EXPECT_FALSE(ms->TemporizadorMedia().Habilitado());
    amostras.clear();
    for (int i = 0; i < c.porRelato; ++i) Amostra(1000 + 200 * i);
    Amostras({});
    ASSERT_EQ(amostras.size(), 1u) << static_cast<int>(c.intervalo);
    // The values rise by 200, so three breaths of 1000, 1200 and 1400 average 1200: 1.0 + 0.1 * 2
    // = 1.2.
    EXPECT_NEAR(amostras[0].VO2STPD, 1.0 + 0.1 * (c.porRelato - 1), 1e-5);
    ASSERT_TRUE(ms->Termina());
  }
  ms->SetMixingChamber(false);
  ms->SetIntervalo(TIntervaloMetaSoft::_60seg);
  EXPECT_EQ(ms->TemporizadorMedia().Intervalo(), 60000);
}

TEST_F(MetaSoftTeste, CalibracaoEAmbiente) {
  Conectado();
  std::vector<std::pair<int, int>> resultados;
  ms->OnCalDone = [&](TMetaSoft*, int resultado, int erro) { resultados.push_back({resultado, erro}); };
  // The simulator's answer is chosen before the command that triggers it. Result and error code
  // must reach OnCalDone as they were sent.
  sim->ResultadoCalibracao(5, 0x00010002);
  ASSERT_TRUE(ms->IniciaCalibracao());
  ASSERT_TRUE(EsperaProcessandoEventos(2000, [&] { return !resultados.empty(); }));
  EXPECT_EQ(resultados[0], std::make_pair(5, 0x00010002));
  EXPECT_FALSE(ms->CalibracaoOk());
  EXPECT_FALSE(ms->Flags() & TMetaSoft::BitCalibrando);
  sim->ResultadoCalibracao(0);
  ASSERT_TRUE(ms->IniciaCalibracao());
  ASSERT_TRUE(EsperaProcessandoEventos(2000, [&] { return resultados.size() == 2; }));
  EXPECT_TRUE(ms->CalibracaoOk());

  // Temperature comes in tenths, 231 for 23.1, while the pressure is used as it is.
  sim->Ambiente(true, 1008, 231);
  ASSERT_TRUE(ms->EnviaPedido(809));
  ASSERT_TRUE(EsperaProcessandoEventos(2000, [&] { return ms->AmbienteRecebido(); }));
  EXPECT_EQ(ms->Pressao(), 1008);
  EXPECT_NEAR(ms->Temperatura(), 23.1, 1e-4);

  // This record is reported at once, with no measurement running and no averaging: 0x012C = 300
  // gives 3.0, and VE stays 0.
  sim->EnviaRegistro(807, BytesGas({0, 0, 0, 0, 0x2C, 0x01, 0, 0}));
  ASSERT_TRUE(EsperaProcessandoEventos(2000, [&] { return !amostras.empty(); }));
  EXPECT_NEAR(amostras[0].VO2STPD, 3.0, 1e-5);
  EXPECT_EQ(amostras[0].VEBTPS, 0.0f);
}

TEST_F(MetaSoftTeste, RegistroGrandeDemaisDerrubaOPeer) {
  Conectado();
  ms->LimiteResposta = 10000;
  // One byte over the limit is enough to end the connection, and later commands then fail as well.
  sim->EnviaRegistro(808, QByteArray(TamanhoMaximoRegistroCanal + 1, '\0'));
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(ms->HabilitaTeste());
  EXPECT_LT(relogio.elapsed(), 5000);  // the peer dropped: no reply to wait for
  EXPECT_FALSE(ms->IniciaRepouso());
}

// A socket in our folder whose listening end runs as another user is not spoken to.
TEST_F(MetaSoftTeste, PeerDeOutroUsuarioRecusado) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  // Frees the socket name, which is then bound again below for a listener owned by someone else.
  sim.reset();
  const QByteArray caminho = QFile::encodeName(CaminhoCanal("TfrmMS2Main"));
  ASSERT_TRUE(PreparaPastaCanais());
  const int fd = TestRede::SocketLocal(caminho, false);
  ASSERT_GE(fd, 0);
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);
  const pid_t filho = ::fork();
  // The group is changed before the user, because a process that has given up root may no longer
  // change its group.
  if (filho == 0) {
    // The listening end's credentials are those of the process that calls listen().
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 1) != 0) ::_exit(1);
    char c = 1;
    if (::write(canal[1], &c, 1) != 1) ::_exit(1);
    ::sleep(5);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child reports that it is listening, so the refusal below cannot be a mere
  // absence of a listener.
  ASSERT_EQ(::read(canal[0], &c, 1), 1);
  EXPECT_FALSE(ms->Conecta());
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  ::close(fd);
  ::close(canal[0]);
  ::close(canal[1]);
  ::unlink(caminho.constData());
}
