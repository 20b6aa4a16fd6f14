/*
 * Drives the exam's clock and its per-second rules without a window or a real timer. A small
 * simulated exam turns its state into an EstadoTick, passes it to AvaliaTick and applies the
 * returned actions to itself, so one tick's result is the next one's input. Ticks must therefore
 * be fed in time order. The remaining tests cover the clock's hour wrap, the byte order of the
 * trend streams and the mm:ss conversions.
 */
#include <gtest/gtest.h>

#include <QList>

#include "CronometroExame.h"
#include "Dialogs.h"
#include "ModosConsole.h"

namespace {
// Runs n ticks of a live exam through the rules, as the console's tick handler does.
struct ExameSimulado {
  int fase = 30;
  bool rampa = false;
  int intervaloRampa = 0;
  QList<int> fins;  // mmss of each stage
  int indice = 0;
  bool feito = false;
  bool limitacao = false;
  int intervaloRecuperacao = 2;
  int contador = 0;
  float velocidade = 0;
  float distancia = 0;
  QList<int> registros, pontos, primeiros;
  int entradaRecuperacao = -1;

  void Tick(int e, bool atual = true) {
    EstadoTick t;
    t.Modo = 10;
    t.Fase = fase;
    t.Segundos = e;
    t.Atual = atual;
    t.ContadorTendencia = contador;
    t.Rampa = rampa;
    t.IntervaloRegistroRampa = intervaloRampa;
    // Zero stands for no stage end, as in the ramp and recovery tests, which leave fins empty.
    t.FimDoEstagio = fins.isEmpty() ? 0 : fins[indice];
    t.FimDoEstagioFeito = feito;
    t.UltimoEstagio = !fins.isEmpty() && indice == fins.size() - 1;
    t.Limitacao = limitacao;
    t.IntervaloRecuperacao = intervaloRecuperacao;
    t.VelocidadeAtual = velocidade;
    const AcoesTick a = AvaliaTick(t);
    // The count goes back in with the next tick; without it the rules could not space the trend
    // points.
    contador += a.ContaTendencia;
    if (a.PontoTendencia) pontos << e;
    if (a.PrimeiroPonto) primeiros << e;
    distancia += a.Distancia;
    if (a.Registro) registros << e;
    // The done mark belongs to one stage, so it is cleared for the next stage's end to count.
    if (a.AvancaEstagio) {
      ++indice;
      feito = false;
    }
    if (a.Recuperacao) {
      feito = true;
      fase = 40;
      entradaRecuperacao = e;
    }
  }
};
}  // namespace

TEST(Cronometro, VoltaDaHoraMostraZeroEContaOsSegundos) {
  TCronometroExame c;
  TCronometroExame::Tick t;
  // 3599 seconds is the last value that fits mm:ss; one more shows 00:00 while the count itself
  // goes on to 3600.
  for (int i = 0; i < 3599; ++i) t = c.Conta();
  EXPECT_EQ(TextoCronometro(t.Segundos), "59:59");
  t = c.Conta();
  EXPECT_EQ(TextoCronometro(t.Segundos), "00:00");
  EXPECT_EQ(t.Segundos, 3600);
  // Zeroing changes the generation, which lets a tick counted before it be told from a current
  // one.
  const unsigned antes = t.Geracao;
  c.Zera();
  EXPECT_EQ(c.Segundos(), 0);
  EXPECT_NE(c.Conta().Geracao, antes);
}

TEST(Cronometro, FinsDeEstagioRegistramEAvancamAteARecuperacao) {
  struct Caso {
    bool limitacao;
    QList<int> registros;
    int recuperacao;
  };
  // The ends 300, 600 and 900 are mmss, so they fall at 180, 360 and 540 s; the last one starts
  // the recovery. Under limitation the same ticks give no record and no recovery, and the entry
  // stays at -1.
  for (const Caso& caso : {Caso{false, {180, 360, 540}, 540}, Caso{true, {}, -1}}) {
    ExameSimulado x;
    x.fins = {300, 600, 900};
    x.limitacao = caso.limitacao;
    for (int e = 1; e <= 540; ++e) x.Tick(e);
    EXPECT_EQ(x.registros, caso.registros);
    EXPECT_EQ(x.entradaRecuperacao, caso.recuperacao);
  }
}

TEST(Cronometro, TicksAtrasadosNaoPerdemOFimDoEstagioENemContamDuasVezes) {
  ExameSimulado x;
  x.fins = {300, 600, 900};
  for (int e = 1; e <= 178; ++e) x.Tick(e);
  // The GUI thread was blocked three seconds across the end: the ticks arrive together.
  for (int e : {179, 180, 181}) x.Tick(e);
  EXPECT_EQ(x.registros, QList<int>{180});
  EXPECT_EQ(x.indice, 1);
  // A tick made before a zero counts nothing.
  x.Tick(400, false);
  EXPECT_EQ(x.registros, QList<int>{180});
  EXPECT_EQ(x.indice, 1);
}

TEST(Cronometro, RegistrosDaRecuperacaoPorIntervalo) {
  struct Caso {
    int intervalo;
    QList<int> esperados;
    int ate;
  };
  // The first recovery record comes at 60 s whatever the interval, then at its multiples in
  // minutes: interval 2 gives 120, 240 and 360. Interval 0 behaves as 1, and interval 12 gives its
  // second record at 540 s.
  for (const Caso& caso : {Caso{2, {60, 120, 240, 360}, 400}, Caso{1, {60, 120, 180}, 200},
                           Caso{0, {60, 120, 180}, 200}, Caso{12, {60, 540}, 600}}) {
    ExameSimulado x;
    x.fase = 40;
    x.intervaloRecuperacao = caso.intervalo;
    for (int e = 1; e <= caso.ate; ++e) x.Tick(e);
    EXPECT_EQ(x.registros, caso.esperados) << caso.intervalo;
  }
}

TEST(Cronometro, RampaRegistraPorIntervaloEZeroNunca) {
  // The interval is mmss too: 100 is one minute. Starting from second 0 shows that the start
  // itself makes no record.
  for (const auto& [intervalo, esperados] : {std::pair{100, QList<int>{60, 120, 180}}, std::pair{0, QList<int>{}}}) {
    ExameSimulado x;
    x.rampa = true;
    x.intervaloRampa = intervalo;
    for (int e = 0; e <= 200; ++e) x.Tick(e);
    EXPECT_EQ(x.registros, esperados);
  }
}

TEST(Cronometro, TendenciaDistanciaEForaDoExame) {
  ExameSimulado x;
  x.rampa = true;
  x.velocidade = 10;
  for (int e = 1; e <= 45; ++e) x.Tick(e);
  EXPECT_EQ(x.pontos, (QList<int>{15, 30, 45}));
  EXPECT_EQ(x.primeiros, QList<int>{15});
  for (int e = 46; e <= 360; ++e) x.Tick(e);
  // Speed 10 over 360 ticks of one second is 10 * 360 / 3600 = 1.0; the tolerance absorbs the
  // rounding of the float sum.
  EXPECT_NEAR(x.distancia, 1.0, 0.0005);

  EstadoTick ocioso;
  ocioso.Modo = 0;
  ocioso.Fase = 30;
  // 180 s is exactly the stage end 300 (3:00), so mode 0 alone keeps the actions off.
  ocioso.Segundos = 180;
  ocioso.FimDoEstagio = 300;
  const AcoesTick a = AvaliaTick(ocioso);
  EXPECT_FALSE(a.Registro || a.ContaTendencia || a.FimDoEstagio);
}

TEST(Cronometro, StreamsDeTendenciaLittleEndian) {
  QByteArray fc, st;
  AnexaInt32(fc, 0x01020304);
  AnexaFloat32(st, 1.0f);
  // The explicit length matters for streams like the next one, whose leading zero bytes would
  // otherwise end the string at once.
  EXPECT_EQ(fc, QByteArray("\x04\x03\x02\x01", 4));
  EXPECT_EQ(st, QByteArray("\x00\x00\x80\x3f", 4));
}

TEST(Cronometro, TempoMMSS) {
  int n = 0;
  EXPECT_TRUE(NumeroMMSS("12:30", n));
  EXPECT_EQ(n, 1230);
  // 1230 splits into 12 and 30: 12 * 60 + 30 = 750.
  EXPECT_EQ(SegundosMMSS(n), 750);
  for (const char* ruim : {"", "1:30", "12-30", "ab:cd", "12:3 ", "012:30"}) EXPECT_FALSE(NumeroMMSS(ruim, n)) << ruim;
  EXPECT_EQ(DuracaoDaProva(725), "00:12:05");
  EXPECT_EQ(DuracaoDaProva(9), "00:00:09");
}
