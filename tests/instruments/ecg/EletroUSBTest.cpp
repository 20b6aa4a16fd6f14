#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <atomic>
#include <random>
#include <thread>

#include "ApoioEletro.h"
#include "CSetupDIMgr.h"
#include "ProgressoVisto.h"
#include "SimModuloUSB.h"
#include "TEletroUSB.h"
#include "TestEnv.h"
#include "TestRede.h"
#include "UsbXpress.h"

namespace {
std::unique_ptr<TEletroUSB> Conecta(ColetorEventos& janela) {
  auto e = std::make_unique<TEletroUSB>(ConfigEletro(600));
  e->SetJanelaNotificada(&janela);
  e->Sincroniza();
  e->Comando(ComandoAposSincronia);
  e->LeInformacoes();
  return e;
}

// Connected and started with the filters off, so every lead holds the level played.
std::unique_ptr<TEletroUSB> IniciaSemFiltros(ColetorEventos& janela) {
  auto e = Conecta(janela);
  e->SetFiltroRede(false);
  e->SetFiltroMuscular(false);
  e->Comando(ComandoIniciar);
  return e;
}

// The simulator plays the same level on every lead; the test changes it as it goes.
void TocaNivel(SimModuloUSB& sim, std::atomic<int>& nivel) {
  sim.TocaFonte([&nivel] {
    std::array<int, 9> a;
    a.fill(nivel);
    return a;
  });
}

SimModuloUSB::Config Rapido(double velocidade) {
  SimModuloUSB::Config c;
  c.Velocidade = velocidade;
  return c;
}
}  // namespace

TEST(EletroUSB, SemModuloDaCodigo9) {
  TEletroUSB e(ConfigEletro(600));
  EXPECT_EQ(e.CodigoErro(), ErroInicializacao);
  EXPECT_EQ(e.GetMensagemErro(), "Erro na inicialização do eletrocardiógrafo");
  EXPECT_EQ(TEletro::MensagemErro(0), "Eletrocardiógrafo Ok!");
  EXPECT_EQ(TEletro::MensagemErro(12), "");
  EXPECT_FALSE(TEletro::MensagemErro(6).isEmpty());
}

TEST(EletroUSB, CodigosDeCanal) {
  const int esperado[16] = {0, 1, 12, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(TEletroUSB::CanalDoCodigo(c), esperado[c]) << c;
}

// Calibration waits fixed times between its steps; the module runs at twice real time.
TEST(EletroUSB, ConectaECalibraComOffsetsEGanhos) {
  SimModuloUSB::Config c = Rapido(2);
  c.Offsets = {37, -150, 5, 0, 199, -12, 80, -80, 3};
  c.D[8] = 250;
  SimModuloUSB sim(c);
  ColetorEventos janela;
  auto e = Conecta(janela);
  ASSERT_EQ(e->CodigoErro(), 0);
  EXPECT_EQ(e->GetNroDeSerie(), "DVW USB 1001");
  ProgressoVisto progresso;
  e->Calibra();
  EXPECT_EQ(e->CodigoErro(), 0) << e->GetMensagemErro().toStdString();
  EXPECT_EQ(progresso.Posicoes, (std::vector<int>{40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(progresso.Texto(), "Inciando o eletrocardiógrafo...");
  for (int i = 0; i < 9; ++i) {
    const int canal = SimEcgSintetico::CanaisEletro[static_cast<std::size_t>(i)];
    EXPECT_EQ(e->Offset(canal), c.Offsets[static_cast<std::size_t>(i)]) << canal;
    EXPECT_EQ(e->Ganho(canal), 200LL * (1 << 20) / c.D[static_cast<std::size_t>(i)]) << canal;
  }
  ASSERT_TRUE(Aguarda([&] { return sim.Comandos().find('G') != std::string::npos; }, 1000));
  EXPECT_EQ(sim.Comandos().find('F'), std::string::npos);
}

// Frames still in flight when a measuring run is stopped belong to the step before the next run. The echo
// check after a run reads what arrived up to the first 'I': an offset of 0x49 on DI puts one in the first
// in-flight frame, so the other frames stay in the input.
TEST(EletroUSB, QuadrosAtrasadosNaoEntramNaCorridaSeguinte) {
  SimModuloUSB::Config c = Rapido(2);
  c.QuadrosEmTransito = 10;
  c.Offsets = {0x49, -150, 5, 0, 199, -12, 80, -80, 3};
  SimModuloUSB sim(c);
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->Calibra();
  EXPECT_EQ(e->CodigoErro(), 0) << e->GetMensagemErro().toStdString();
  for (int i = 0; i < 9; ++i) {
    const int canal = SimEcgSintetico::CanaisEletro[static_cast<std::size_t>(i)];
    EXPECT_EQ(e->Offset(canal), c.Offsets[static_cast<std::size_t>(i)]) << canal;
    EXPECT_EQ(e->Ganho(canal), 1 << 20) << canal;
  }
}

TEST(EletroUSB, PassoDeCalibracaoForaDaFaixaDaCodigo8) {
  for (int d : {99, 401}) {
    SimModuloUSB::Config c = Rapido(2);
    c.D[1] = d;
    SimModuloUSB sim(c);
    ColetorEventos janela;
    auto e = Conecta(janela);
    ProgressoVisto progresso;
    e->Calibra();
    EXPECT_EQ(e->CodigoErro(), ErroCalibracao) << d;
    EXPECT_EQ(progresso.Posicoes,
              (std::vector<int>{40, 50, 60, 70, 80, 90, 100}));  // the check is the last step
    EXPECT_EQ(e->GetMensagemErro(), "Erro na calibração do eletrocardiógrafo");
    EXPECT_TRUE(Aguarda([&] { return sim.Comandos().find('F') != std::string::npos; }, 1000));
    EXPECT_EQ(e->Ganho(1), 1 << 20);
  }
}

TEST(EletroUSB, SemEcoNaSincroniaDaCodigo5) {
  SimModuloUSB sim;
  sim.Trava(true);
  ColetorEventos janela;
  TEletroUSB e(ConfigEletro(600));
  e.Sincroniza();
  EXPECT_EQ(e.CodigoErro(), ErroSincronizacao);
  e.LeInformacoes();
  EXPECT_EQ(e.CodigoErro(), ErroSincronizacao);
  e.Comando(ComandoSinalNormal);
  EXPECT_EQ(e.CodigoErro(), 0);
  e.LeInformacoes();
  EXPECT_EQ(e.CodigoErro(), ErroTempoInformacoes);
  // Calibration without an echo ends before its first step: the gauge stays where it was.
  ProgressoVisto progresso;
  e.Comando(ComandoSinalNormal);
  e.Calibra();
  EXPECT_EQ(e.CodigoErro(), ErroSincronizacao);
  EXPECT_TRUE(progresso.Posicoes.empty());
}

// 60 s of a 75-bpm ECG at 600/s: heart rate 75 after warm-up, every strip in the recorder's file with its
// event, averaged beats; stop and destroy within 200 ms.
TEST(EletroUSB, MinutoDeEcgA75Bpm) {
  UsaTaxa(600);
  TRitmoOnLine ritmo(TestEnv::NovaPasta() + "/");
  ritmo.GravaCabecalho(1);
  SimModuloUSB sim(Rapido(20));
  TParametrosEcg p;
  p.Bpm = 75;
  p.RuidoMv = 0.02;
  sim.TocaEcg(p);
  ColetorEventos janela;
  auto e = Conecta(janela);
  ASSERT_EQ(e->CodigoErro(), 0);
  e->Comando(ComandoSinalNormal);
  e->SetRitmoOnLine(&ritmo);
  ritmo.IniciaGravacao();
  e->Comando(ComandoIniciar);
  EXPECT_TRUE(e->AquisicaoRodando());
  int amostrasTela = 0;
  TSinalEletro::AmostraTela a;
  ASSERT_TRUE(Aguarda(
      [&] {
        while (e->PegaAmostraTela(a)) ++amostrasTela;
        ritmo.GravaRegistro();
        return e->AmostrasProcessadas() >= 600 * 60;
      },
      20000));
  const auto fcs = janela.Valores(EventoFC);
  ASSERT_GT(fcs.size(), 60u);
  for (std::size_t i = 12; i < fcs.size(); ++i) ASSERT_NEAR(fcs[i], 75, 1) << i;
  EXPECT_GE(janela.Conta(EventoMedias), 3);
  TMediasEletro m;
  ASSERT_TRUE(e->PegaMedias(m));
  EXPECT_NEAR(m.AmplR[1], 1.0, 0.2);
  EXPECT_NEAR(amostrasTela, 600.0 * 59 / e->Config().EscalaDescarte(25), 150);
  QElapsedTimer t;
  t.start();
  e->Comando(ComandoParar);
  e.reset();
  EXPECT_LT(t.elapsed(), 200);
  EXPECT_EQ(sim.Comandos().back(), 'P');
  const std::vector<TFaixaRitmo> faixas = FaixasGravadas(ritmo);
  ASSERT_GE(faixas.size(), 7u);
  EXPECT_EQ(janela.Conta(EventoFaixaRitmo), static_cast<int>(faixas.size()));
  EXPECT_EQ(ritmo.Sobrecargas(), 0u);
  EXPECT_NEAR(faixas.back().FC, 75, 1);
}

// Two minutes of 13 leads at 600/s: the strips in the recorder's file put together are the module's ramp
// without a gap or a repeat, one event 251 per strip.
TEST(EletroUSB, NenhumaAmostraPerdida) {
  UsaTaxa(600);
  TRitmoOnLine ritmo(TestEnv::NovaPasta() + "/");
  ritmo.GravaCabecalho(1);
  SimModuloUSB sim(Rapido(40));
  sim.TocaRampa();
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->SetFiltroRede(false);
  e->SetFiltroMuscular(false);
  e->SetRitmoOnLine(&ritmo);
  ritmo.IniciaGravacao();
  e->Comando(ComandoIniciar);
  ASSERT_TRUE(Aguarda(
      [&] {
        ritmo.GravaRegistro();
        return ritmo.NumeroRegistros * 4400 >= 600 * 120;
      },
      20000));
  e->Comando(ComandoParar);
  std::vector<std::int16_t> di, v6, avr;
  const std::vector<TFaixaRitmo> faixas = FaixasGravadas(ritmo);
  for (const TFaixaRitmo& f : faixas) {
    di.insert(di.end(), f.Amostras[0].begin(), f.Amostras[0].end());
    v6.insert(v6.end(), f.Amostras[11].begin(), f.Amostras[11].end());
    avr.insert(avr.end(), f.Amostras[3].begin(), f.Amostras[3].end());
  }
  EXPECT_EQ(janela.Conta(EventoFaixaRitmo), static_cast<int>(faixas.size()));
  EXPECT_EQ(ritmo.Sobrecargas(), 0u);
  ASSERT_GE(di.size(), 600u * 120);
  for (std::size_t i = 300; i < di.size(); ++i) {
    const int passo = di[i] - di[i - 1];
    ASSERT_TRUE(passo == 1 || passo == -1999) << i << " " << passo;
    ASSERT_EQ(v6[i], di[i]);
    ASSERT_EQ(avr[i], -(di[i] >> 1) - (di[i] >> 1));
  }
}

TEST(EletroUSB, PalavraDeEletrodoSoltoEnviaJEKEStatus) {
  SimModuloUSB sim(Rapido(10));
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->Comando(ComandoIniciar);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 1200; }, 5000));
  sim.EletrodoSolto(4, true);  // V2
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoEletrodos) >= 1; }, 5000));
  sim.EletrodoSolto(4, false);
  EXPECT_EQ(janela.Valores(EventoEletrodos)[0], 0x0080);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoEletrodos) >= 2; }, 8000));
  EXPECT_EQ(janela.Valores(EventoEletrodos)[1], 0);
  e->Comando(ComandoParar);
  const std::string cmds = sim.Comandos();
  const auto j = cmds.find('J');
  ASSERT_NE(j, std::string::npos);
  EXPECT_NE(cmds.find('K', j), std::string::npos);
}

TEST(EletroUSB, PedidoDeRegistroPendenteDaUmSoEvento250) {
  SimModuloUSB sim(Rapido(5));
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->Comando(ComandoIniciar);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 600; }, 5000));
  e->Comando(ComandoPausar);
  e->Comando(ComandoIniciar);
  // Back from the pause the first request waits for fresh samples; the second is not a record more.
  e->SolicitaRegistro(true);
  e->SolicitaRegistro(false);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) >= 1; }, 5000));
  QThread::msleep(100);
  EXPECT_EQ(janela.Valores(EventoRegistro), std::vector<int>{1});
  auto r = e->PegaRegistro();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Longo);
  EXPECT_EQ(r->Amostras.size(), 13 * 4400 * 2);
  EXPECT_EQ(e->PegaRegistro(), nullptr);
  e->SolicitaRegistro(false);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) >= 2; }, 5000));
  EXPECT_EQ(janela.Valores(EventoRegistro), (std::vector<int>{1, 0}));
}

// A record asked the moment the last one is handed over is a new request, answered in turn: the
// console asks the next one as soon as the last arrives.
TEST(EletroUSB, RegistroPedidoAssimQueOUltimoChegaEAtendido) {
  SimModuloUSB sim(Rapido(5));
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->Comando(ComandoIniciar);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 600; }, 5000));
  e->SolicitaRegistro(false);
  for (int n = 1; n <= 20; ++n) {
    std::unique_ptr<TRegistroEletro> r;
    QElapsedTimer prazo;
    prazo.start();
    // Polled without a pause (not Aguarda): the next request must follow the hand-over at once.
    while (!(r = e->PegaRegistro()) && prazo.elapsed() < 5000) {
    }
    ASSERT_TRUE(r) << "record " << n << " not answered";
    EXPECT_TRUE(r->Sucesso);
    e->DevolveRegistro(std::move(r));
    e->SolicitaRegistro(false);
  }
  e->Comando(ComandoParar);
}

// A module that stops sending: after about a second it is silent and a record asked for meanwhile
// is refused at once; once samples come back a record waits until its strip holds none sent before
// the silence and is marked as taken after the request.
TEST(EletroUSB, RegistroSoDeAmostrasChegadasDepoisDoSilencio) {
  SimModuloUSB sim(Rapido(5));
  std::atomic<int> nivel{100};
  TocaNivel(sim, nivel);
  ColetorEventos janela;
  auto e = IniciaSemFiltros(janela);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 2 * 4400; }, 10000));
  EXPECT_FALSE(e->SemAmostras());
  sim.Trava(true);
  ASSERT_TRUE(Aguarda([&] { return e->SemAmostras(); }, 10000));
  e->SolicitaRegistro(false);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) == 1; }, 5000));
  std::unique_ptr<TRegistroEletro> recusado = e->PegaRegistro();
  ASSERT_TRUE(recusado);
  EXPECT_FALSE(recusado->Sucesso);
  e->DevolveRegistro(std::move(recusado));

  nivel = -100;
  sim.Trava(false);
  ASSERT_TRUE(Aguarda([&] { return !e->SemAmostras(); }, 10000));
  e->SolicitaRegistro(true);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) == 2; }, 10000));
  std::unique_ptr<TRegistroEletro> r = e->PegaRegistro();
  // Once a whole strip came after the silence, a record is again of the moment it is asked.
  e->SolicitaRegistro(false);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) == 3; }, 10000));
  std::unique_ptr<TRegistroEletro> seguinte = e->PegaRegistro();
  e->Comando(ComandoParar);
  ASSERT_TRUE(seguinte);
  EXPECT_FALSE(seguinte->AposOPedido);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->Sucesso);
  EXPECT_TRUE(r->Longo);
  EXPECT_TRUE(r->AposOPedido);
  ASSERT_EQ(r->Amostras.size(), 13 * 4400 * 2);
  const auto* di = reinterpret_cast<const std::int16_t*>(r->Amostras.constData());
  EXPECT_EQ(std::count(di, di + 4400, std::int16_t{-100}), 4400);
}

// A request left pending over a pause is dropped: the request asked after the module starts again is
// the one answered, with a strip holding only samples sent after the start.
TEST(EletroUSB, PausaDescartaPedidoDeRegistroPendente) {
  SimModuloUSB sim(Rapido(5));
  std::atomic<int> nivel{100};
  TocaNivel(sim, nivel);
  ColetorEventos janela;
  auto e = IniciaSemFiltros(janela);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 2 * 4400; }, 10000));
  e->Comando(ComandoPausar);
  e->SolicitaRegistro(false);
  nivel = -100;
  e->Comando(ComandoIniciar);
  e->SolicitaRegistro(true);
  ASSERT_TRUE(Aguarda([&] { return janela.Conta(EventoRegistro) == 1; }, 10000));
  std::unique_ptr<TRegistroEletro> r = e->PegaRegistro();
  e->Comando(ComandoParar);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->Sucesso);
  EXPECT_TRUE(r->Longo);
  EXPECT_EQ(janela.Valores(EventoRegistro), (std::vector<int>{1}));
  ASSERT_EQ(r->Amostras.size(), 13 * 4400 * 2);
  const auto* di = reinterpret_cast<const std::int16_t*>(r->Amostras.constData());
  EXPECT_EQ(std::count(di, di + 4400, std::int16_t{-100}), 4400);
}

// Garbage, truncated frames and a stream that stops: no crash, no heart rate from garbage, and the module
// reconnects itself and streams again.
TEST(EletroUSB, EntradaRuimENovaConexao) {
  SimModuloUSB sim(Rapido(5));
  sim.TocaFonte([] { return std::array<int, 9>{}; });
  ColetorEventos janela;
  auto e = Conecta(janela);
  e->SetIntervaloLeitura(5);
  e->Comando(ComandoIniciar);
  std::mt19937 gerador(7);
  for (int i = 0; i < 40; ++i) {
    QByteArray lixo(97, 0);
    for (char& c : lixo) c = static_cast<char>(gerador());
    sim.EnviaBytes(lixo);
    sim.TruncaProximoQuadro(static_cast<int>(gerador() % 20));
    QThread::msleep(5);
  }
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > 3000; }, 5000))
      << e->AmostrasProcessadas() << " " << sim.AmostrasEnviadas() << " " << sim.Comandos();
  EXPECT_EQ(janela.Conta(EventoFC), 0);
  sim.Trava(true);
  const long long antes = e->AmostrasProcessadas();
  QThread::msleep(500);
  sim.Trava(false);
  ASSERT_TRUE(Aguarda([&] { return e->AmostrasProcessadas() > antes + 1200; }, 8000));
  const std::string cmds = sim.Comandos();
  EXPECT_GE(std::count(cmds.begin(), cmds.end(), 'O'), 2);
  EXPECT_TRUE(e->AquisicaoRodando());
  e->Comando(ComandoParar);
}

TEST(EletroUSB, ReconexaoReiniciaODispositivoQuandoOLinkSome) {
  auto sim = std::make_unique<SimModuloUSB>();
  int reinicios = 0;
  TCommEletroUSBExpress link([&](const QString& v, const QString& p) {
    EXPECT_EQ(v, "3f2a");
    EXPECT_EQ(p, "0004");
    ++reinicios;
    sim = std::make_unique<SimModuloUSB>();
    return true;
  });
  ASSERT_EQ(link.Abre(), 0);
  EXPECT_EQ(link.Reconecta(), 0);
  EXPECT_EQ(reinicios, 0);
  sim.reset();
  EXPECT_EQ(link.Reconecta(), 0);
  EXPECT_EQ(reinicios, 1);
  EXPECT_EQ(link.EscreveByte('I'), 0);
  std::uint8_t b = 0;
  unsigned lidos = 0;
  ASSERT_TRUE(Aguarda(
      [&] {
        link.Le(&b, 1, lidos);
        return lidos == 1;
      },
      2000));
  EXPECT_EQ(b, 'I');
}

TEST(EletroUSB, ReinicioPorSysfsAchaOIdSemDiferencaDeCaixa) {
  const QString raiz = TestEnv::NovaPasta();
  const auto dispositivo = [&](const QString& nome, const char* vid, const char* pid) {
    QDir().mkpath(raiz + "/" + nome);
    for (auto [arquivo, valor] : {std::pair{"idVendor", vid}, std::pair{"idProduct", pid},
                                  std::pair{"bcdDevice", "0100"}, std::pair{"authorized", "1"}}) {
      QFile f(raiz + "/" + nome + "/" + arquivo);
      f.open(QIODevice::WriteOnly);
      f.write(valor);
    }
  };
  dispositivo("1-1", "046d", "c52b");
  dispositivo("1-2", "3F2A", "0006");
  dispositivo("1-3", "3f2a", "0006");
  dispositivo("1-4", "3f2a", "0004");
  CSetupDIMgr g("USB", true, raiz);
  EXPECT_FALSE(g.LocalizaDispositivo("3f2a", "0008"));
  ASSERT_TRUE(g.LocalizaDispositivo("3f2a", "0006"));
  QString id;
  ASSERT_TRUE(g.PegaIdHardware(id));
  EXPECT_EQ(id, "VID_3F2A&PID_0006&REV_0100");
  // Each restart de-authorises and re-authorises; the twin receiver is restarted too.
  for (const char* n : {"1-2", "1-3", "1-4"}) QFile::remove(raiz + "/" + n + "/authorized");
  EXPECT_TRUE(g.ReiniciaDispositivo());
  for (auto [n, reiniciado] : {std::pair{"1-2", true}, std::pair{"1-3", true}, std::pair{"1-4", false}}) {
    QFile f(raiz + "/" + n + "/authorized");
    EXPECT_EQ(f.exists(), reiniciado) << n;
    if (reiniciado && f.open(QIODevice::ReadOnly)) {
      EXPECT_EQ(f.readAll(), "1");
    }
  }
}

// A device whose line cannot be set up (it hangs up at once) is still the one opened: Abre gives 0.
TEST(EletroUSB, AberturaComFalhaNaLinhaDaZero) {
  QDir().mkpath(PastaUsbXpress());
  const QString caminho = QDir(PastaUsbXpress()).filePath("3f2a_0004_CAI.sock");
  QFile::remove(caminho);
  const int servidor = TestRede::SocketLocal(QFile::encodeName(caminho));
  ASSERT_GE(servidor, 0);
  std::thread desliga([servidor] {
    const int c = accept(servidor, nullptr, nullptr);
    if (c >= 0) close(c);
  });
  TCommEletroUSBExpress link;
  EXPECT_EQ(link.Abre(), 0);
  EXPECT_GE(link.Handle(), 0);
  desliga.join();
  link.Fecha();
  close(servidor);
  QFile::remove(caminho);
}
