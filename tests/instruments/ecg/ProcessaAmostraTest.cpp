#include <gtest/gtest.h>

#include <cmath>

#include "ApoioEletro.h"
#include "TestEnv.h"

namespace {
// Ring value just written (the position before the write position).
int Ultimo(const TSinalEletro& s, int c) {
  const int S = s.Config().AmostrasRegistro();
  return s.Anel(c)[(s.PosicaoEscrita() + S - 1) % S];
}

// Filters off: the ring holds the raw input delayed by the mains filter.
void SemFiltros(TSinalEletro& s) {
  s.SetFiltroRede(false);
  s.SetFiltroMuscular(false);
}
}  // namespace

TEST(ProcessaAmostra, DerivaDIIIEAumentadas) {
  TSinalEletro s(ConfigEletro(600), 200);
  SemFiltros(s);
  Alimenta(s, 600, [](int c, long long) { return c == 0 ? 100 : c == 1 ? -50 : 0; });
  EXPECT_EQ(Ultimo(s, 0), 100);
  EXPECT_EQ(Ultimo(s, 1), -50);
  EXPECT_EQ(Ultimo(s, 2), -150);
  EXPECT_EQ(Ultimo(s, 3), -25);
  EXPECT_EQ(Ultimo(s, 4), 125);
  EXPECT_EQ(Ultimo(s, 5), -100);
}

TEST(ProcessaAmostra, GanhosDeslocamComEnvolvimentoEm16Bits) {
  struct Caso {
    int ganho, entrada, esperado;
  } casos[] = {{20, 20000, -25536}, {5, -3, -2}, {10, 1234, 1234}, {7, -99, -99}};
  for (const Caso& k : casos) {
    TSinalEletro s(ConfigEletro(600), 200);
    SemFiltros(s);
    s.SetGanho(6, k.ganho);
    Alimenta(s, 600, [&](int c, long long) { return c == 6 ? k.entrada : 0; });
    EXPECT_EQ(Ultimo(s, 6), k.esperado) << k.ganho;
    EXPECT_EQ(s.GetGanho(6), k.ganho);
  }
}

// Short frames leave channels out of a sample: their gain must not compound sample after sample.
TEST(ProcessaAmostra, GanhoNaoSeRepeteEmCanalAusente) {
  for (int ganho : {20, 5}) {
    TSinalEletro s(ConfigEletro(600), 200);
    SemFiltros(s);
    s.SetGanho(12, ganho);
    Alimenta(s, 601,
             [](int c, long long k) { return c == 12 ? static_cast<int>(3000 * std::sin(k * 0.1)) : 0; });
    const int esperado = s.AmostraAtual(12);
    for (int k = 0; k < 100; ++k) {
      alignas(32) std::int16_t v[TFiltro::Pistas] = {};
      s.ArmazenaQuadro(v, 1u << 11);
      s.ProcessaAmostra();
    }
    EXPECT_EQ(s.AmostraAtual(12), esperado) << ganho;
    EXPECT_NE(esperado, 0);
  }
}

TEST(ProcessaAmostra, PulsoDe1mVTemTresFasesDe200ms) {
  TSinalEletro s(ConfigEletro(600), 200);
  SemFiltros(s);
  s.SetGanho(7, 20);
  const auto sete = [](int, long long) { return 7; };
  Alimenta(s, 600, sete);
  s.DisparaPulsoCalibracao();
  std::vector<int> c0, c7;
  for (int k = 0; k < 400; ++k) {
    Alimenta(s, 1, sete);
    c0.push_back(Ultimo(s, 0));
    c7.push_back(Ultimo(s, 7));
  }
  for (int k = 0; k < 400; ++k) {
    const int fase = k / 120;
    const int esperado = fase == 1 ? 200 : fase == 3 ? 7 : 0;
    ASSERT_EQ(c0[static_cast<std::size_t>(k)], esperado) << k;
    ASSERT_EQ(c7[static_cast<std::size_t>(k)], fase == 3 ? 14 : esperado * 2) << k;
  }
}

TEST(ProcessaAmostra, DecimacaoDaTelaEsperaUmSegundoEDepoisSegueOPasso) {
  TConfiguracaoEletro cfg = ConfigEletro(600);
  cfg.PxPorCmLargura = 600.0f / 2.5f / 6.3f;  // 6.3 samples per pixel at 25 mm/s
  TSinalEletro s(cfg, 200);
  std::vector<long long> momentos;
  TSinalEletro::AmostraTela a;
  for (long long k = 0; k < 600 + 6300; ++k) {
    Alimenta(s, 1, [](int, long long) { return 0; });
    s.ProduzAmostrasTela();
    while (s.PegaAmostraTela(a)) momentos.push_back(k);
  }
  ASSERT_FALSE(momentos.empty());
  EXPECT_GE(momentos.front(), 600);
  EXPECT_NEAR(static_cast<double>(momentos.size()), 1000, 2);
  for (std::size_t i = 1; i < momentos.size(); ++i) {
    const long long passo = momentos[i] - momentos[i - 1];
    ASSERT_TRUE(passo == 6 || passo == 7) << i << " " << passo;
  }
}

TEST(ProcessaAmostra, TelaPegaOMaiorModuloEA50mmDobraATaxa) {
  TConfiguracaoEletro cfg = ConfigEletro(600);
  cfg.PxPorCmLargura = 600.0f / 2.5f / 6.0f;  // exactly 6 samples per pixel at 25 mm/s
  TSinalEletro s(cfg, 200);
  SemFiltros(s);
  // Spikes of -900 on DI three samples wide every 60 samples: the display keeps them over the 5s.
  Alimenta(s, 1200, [](int c, long long k) { return c == 0 && k % 60 < 3 ? -900 : 5; });
  s.ProduzAmostrasTela();
  TSinalEletro::AmostraTela a;
  int picos = 0, total = 0;
  while (s.PegaAmostraTela(a)) {
    ++total;
    if (a[0] == -900)
      ++picos;
    else
      ASSERT_EQ(a[0], 5);
  }
  EXPECT_EQ(total, 100);
  EXPECT_GE(picos, 10);
  EXPECT_LE(picos, 21);
  s.SetVelocidade50();
  s.AplicaPedidos();
  Alimenta(s, 600, [](int, long long) { return 5; });
  s.ProduzAmostrasTela();
  total = 0;
  while (s.PegaAmostraTela(a)) ++total;
  EXPECT_EQ(total, 200);
}

TEST(ProcessaAmostra, EstagioEVelocidadeDaFaixa) {
  struct Caso {
    int fase;
    bool esteira, automatico, mph;
    float vel, elev;
    int estagio;
  } casos[] = {
      {20, true, false, true, 8.04672f, 2.5f, -7},
      {20, true, true, true, 3.5f, 1.0f, -7},
      {30, true, false, true, 16.09344f, 12.0f, 4},
      {10, true, false, true, 0, 0, -5},
      {40, true, false, true, 0, 0, -8},
      {40, false, false, true, 0, 9, -8},
      {20, false, false, true, 5, 9, -7},
      {0, true, true, true, 9, 9, -1},
  };
  for (const Caso& c : casos) {
    TEntradaEstagioEletro e;
    e.Fase = c.fase;
    e.IndiceManobra = 3;
    e.NumeroEstagio = 4;
    e.Esteira = c.esteira;
    e.ControleAutomatico = c.automatico;
    e.UnidadeMph = c.mph;
    e.TextoVelocidade = "5";
    e.TextoInclinacao = "2,5";
    e.VelocidadeEsteira = 3.5f;
    e.InclinacaoEsteira = 1.0f;
    e.VelocidadeEstagio = 10;
    e.ElevacaoEstagio = 12;
    e.ProtocoloMph = true;
    TEstadoConsoleEletro estado;
    estado.Velocidade = estado.Elevacao = 9;
    AplicaEstagioEletro(e, estado);
    SCOPED_TRACE(c.fase);
    EXPECT_EQ(estado.Estagio, c.estagio);
    EXPECT_FLOAT_EQ(estado.Velocidade, c.vel);
    EXPECT_FLOAT_EQ(estado.Elevacao, c.elev);
  }
}

TEST(ProcessaAmostra, FaixasDeRitmoSaemInteirasEmOrdem) {
  UsaTaxa(300);
  TSinalEletro s(ConfigEletro(300), 200);
  SemFiltros(s);
  ColetorEventos janela;
  s.SetJanelaNotificada(&janela);
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(7);
  s.SetRitmoOnLine(&r);
  const int S = s.Config().AmostrasRegistro();
  long long contador = 0;
  const auto rampa = [&](int c, long long) { return c == 0 ? static_cast<int>(contador % 1000) : 0; };
  const auto passo = [&](long long n) {
    for (long long i = 0; i < n; ++i, ++contador) Alimenta(s, 1, rampa);
  };
  passo(400);
  s.SetCanalRitmo(3);
  r.IniciaGravacao();
  passo(S / 2);
  s.SetCanalRitmo(5);  // the strip being filled keeps channel 3
  passo(S - S / 2);
  r.PararGravacao();
  passo(S / 3);
  r.IniciaGravacao();  // re-armed mid-strip: ignored until the strip ends
  r.PararGravacao();
  passo(3 * S);
  EXPECT_EQ(janela.Conta(EventoFaixaRitmo), 2);
  EXPECT_FALSE(r.FaixaAtiva);
  const std::vector<TFaixaRitmo> f = FaixasGravadas(r);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].CanalRitmo, 3);
  EXPECT_EQ(f[1].CanalRitmo, 5);
  // DI of the two strips is one continuous stretch of the delayed ramp.
  const int atraso = 126;
  for (int i = 0; i < S; ++i) {
    ASSERT_EQ(f[0].Amostras[0][static_cast<std::size_t>(i)], (400 + i - atraso) % 1000) << i;
    ASSERT_EQ(f[1].Amostras[0][static_cast<std::size_t>(i)], (400 + S + i - atraso) % 1000) << i;
  }
  s.SetRitmoOnLine(nullptr);
}

// The display scale the console gives with the sweep replaces the module's own copy:
// a calibration made after the module was created reaches the traces.
TEST(ProcessaAmostra, EscalaDaTelaVemComAVelocidade) {
  TConfiguracaoEletro cfg = ConfigEletro(600);
  cfg.PxPorCmLargura = 600.0f / 2.5f / 6.0f;  // 6 samples per pixel at 25 mm/s in the module's copy
  TSinalEletro s(cfg, 200);
  SemFiltros(s);
  s.SetVelocidadeEscala(50, 2.0f);
  s.AplicaPedidos();
  Alimenta(s, 1200, [](int, long long) { return 5; });
  s.ProduzAmostrasTela();
  TSinalEletro::AmostraTela a;
  int total = 0;
  while (s.PegaAmostraTela(a)) ++total;
  // The display starts after the first 600 samples: 600 more at 2 per pixel (the module's own 3 would give 200).
  EXPECT_NEAR(total, 300, 2);
}
