/*
 * Checks the beat detector of TSinalEletro: heart rate, irregular rhythm, loss of beats, the R-R
 * interval log and the beep. Most tests build a train of R waves with Posicoes and TremDePicos,
 * feed it through Alimenta and read the rates that a ColetorEventos gathered. Each feed runs about
 * 400 samples past the last peak, because detection lags the input. Requests to the log take
 * effect only in AplicaPedidos, so the tests call it after asking to open or close the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

#include "ApoioEletro.h"
#include "TestEnv.h"

namespace {
// Narrow R waves (1 mV in every lead) at the given sample positions.
class TremDePicos {
 public:
  explicit TremDePicos(std::vector<long long> picos) : picos_(std::move(picos)) {}
  int operator()(int, long long k) const {
    double v = 0;
    // The wave is a Gaussian with a standard deviation of 6 samples and a height of 200 counts. At
    // 40 samples it is far below one count, so the cut-off saves work without changing the integer
    // result.
    for (long long p : picos_)
      if (std::llabs(k - p) < 40) v += 200 * std::exp(-0.5 * (k - p) * (k - p) / 36.0);
    return static_cast<int>(v);
  }

 private:
  std::vector<long long> picos_;
};

// Turns intervals into absolute positions: {600, 600} gives 300, 900 and 1500, one peak more than
// there are intervals.
std::vector<long long> Posicoes(std::initializer_list<int> intervalos, long long primeiro = 300) {
  std::vector<long long> p{primeiro};
  for (int rr : intervalos) p.push_back(p.back() + rr);
  return p;
}
}  // namespace

TEST(QRS, FrequenciaDoEcgSinteticoExata) {
  for (int taxa : {300, 600}) {
    for (int bpm : {60, 75, 120, 180}) {
      for (double ruido : {0.0, 0.03}) {
        SCOPED_TRACE(std::to_string(taxa) + " " + std::to_string(bpm) + " " + std::to_string(ruido));
        TSinalEletro s(ConfigEletro(taxa), 200);
        ColetorEventos janela;
        s.SetJanelaNotificada(&janela);
        TParametrosEcg p;
        p.Bpm = bpm;
        p.Taxa = taxa;
        p.RuidoMv = ruido;
        SimEcgSintetico ecg(p);
        // The first 8 s let the detector settle, and their events are dropped. The next 20 s hold
        // bpm / 3 beats, 25 at 75 bpm, give or take those at the edges.
        AlimentaEcg(s, ecg, 8LL * taxa);
        janela.Limpa();
        AlimentaEcg(s, ecg, 20LL * taxa);
        const auto fcs = janela.Valores(EventoFC);
        ASSERT_NEAR(static_cast<double>(fcs.size()), bpm / 3.0, 1.5) << ::testing::PrintToString(fcs);
        // Without noise the tolerance is 0, so each rate must match exactly.
        for (int fc : fcs) ASSERT_NEAR(fc, bpm, ruido > 0 ? 1 : 0);
        EXPECT_FALSE(s.RRIrregular());
      }
    }
  }
}

// A last interval 200 samples longer than the steady 800 counts as irregular, one 100 shorter does
// not. In the third case 900 and 700 are each only 100 away from 800 but 200 from each other, and
// that is irregular.
TEST(QRS, IrregularidadeDoIntervalo) {
  struct Caso {
    std::initializer_list<int> rr;
    bool irregular;
  } casos[] = {
      {{800, 800, 800, 800, 800, 800, 800, 800, 800, 1000}, true},
      {{800, 800, 800, 800, 800, 800, 800, 800, 800, 700}, false},
      {{800, 800, 800, 800, 800, 800, 800, 800, 800, 900, 700}, true},
      {{800, 800, 800, 800, 800, 800, 800, 800, 800, 780}, false},
  };
  for (const Caso& c : casos) {
    TSinalEletro s(ConfigEletro(600), 200);
    const auto picos = Posicoes(c.rr);
    Alimenta(s, picos.back() + 400, TremDePicos(picos));
    EXPECT_EQ(s.RRIrregular(), c.irregular) << *(c.rr.end() - 1);
  }
}

TEST(QRS, SemBatimentoPor3sZeraAFrequenciaEAsMedias) {
  TSinalEletro s(ConfigEletro(600), 200);
  ColetorEventos janela;
  s.SetJanelaNotificada(&janela);
  const auto picos = Posicoes({600, 600, 600, 600, 600, 600, 600, 600, 600, 600});
  Alimenta(s, picos.back() + 400, TremDePicos(picos));
  EXPECT_EQ(janela.Valores(EventoFC).back(), 60);
  janela.Limpa();
  // This ends 1900 samples after the last peak. That is over 3 s (1800 samples), but no zero is
  // expected yet, since the wait is not measured from the input peak itself.
  Alimenta(s, 1500, [](int, long long) { return 0; });
  EXPECT_EQ(janela.Conta(EventoFC), 0);
  Alimenta(s, 400, [](int, long long) { return 0; });
  EXPECT_EQ(janela.Valores(EventoFC), std::vector<int>{0});
  EXPECT_EQ(janela.Conta(EventoMedias), 1);
  EXPECT_TRUE(s.SemQRS());
  EXPECT_EQ(s.FCAtual(), 0);
  // While no beat comes the zero is sent again, once per further 3 s.
  Alimenta(s, 1801, [](int, long long) { return 0; });
  EXPECT_EQ(janela.Valores(EventoFC), (std::vector<int>{0, 0}));
}

TEST(QRS, LogRRGravaUmaLinhaPorBatimentoNoEsforco) {
  TSinalEletro s(ConfigEletro(600), 200);
  const QString pasta = TestEnv::NovaPasta();
  s.LogRR().PedeAbertura(pasta, "../José/Silva");
  s.AplicaPedidos();
  TEstadoConsoleEletro estado;
  estado.Fase = 30;
  s.PublicaEstadoConsole(estado);
  const auto picos = Posicoes({700, 700});
  // Three peaks make two intervals of 700 samples. 700 * 1000 / 600 is truncated to 1166 ms, and
  // the phase, 30, is the second field.
  Alimenta(s, picos.back() + 400, TremDePicos(picos));
  s.LogRR().PedeFechamento();
  s.AplicaPedidos();
  EXPECT_FALSE(s.LogRR().Aberto());
  const QStringList arquivos = QDir(pasta).entryList(QDir::Files);
  ASSERT_EQ(arquivos, QStringList{"Intervalos R-R - __José_Silva.txt"});
  QFile f(QDir(pasta).filePath(arquivos[0]));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> linhas = f.readAll().split('\n');
  // Splitting at line breaks gives a first line, the two intervals and the empty rest after the
  // last break.
  ASSERT_EQ(linhas.size(), 4);
  EXPECT_EQ(linhas[1], "1166;30;");
  EXPECT_EQ(linhas[2], "1166;30;");
}

TEST(QRS, LogRRComErroDeEscritaNaoDerrubaODetector) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP();
  TSinalEletro s(ConfigEletro(600), 200);
  ColetorEventos janela;
  s.SetJanelaNotificada(&janela);
  s.LogRR().PedeAbertura("/dev", "full");
  TEstadoConsoleEletro estado;
  estado.Fase = 30;
  s.PublicaEstadoConsole(estado);
  s.AplicaPedidos();
  const auto picos = Posicoes({600, 600, 600, 600, 600, 600, 600, 600, 600, 600});
  Alimenta(s, picos.back() + 400, TremDePicos(picos));
  EXPECT_EQ(janela.Valores(EventoFC).back(), 60);
}

// A pair of dots becomes one underscore and so does each slash or backslash, which is why "../../"
// turns into four underscores.
TEST(QRS, NomeDoLogRRNaoSaiDaPasta) {
  EXPECT_EQ(TLogRR::NomeArquivo("Ana"), "Intervalos R-R - Ana.txt");
  EXPECT_EQ(TLogRR::NomeArquivo("../../etc/x"), "Intervalos R-R - ____etc_x.txt");
  EXPECT_EQ(TLogRR::NomeArquivo("a\\b..c"), "Intervalos R-R - a_b_c.txt");
}

TEST(QRS, BipaACadaBatimentoQuandoLigado) {
  struct SomContado : TSomBeep {
    std::atomic<int>* n;
    void Toca(int hz, int) override {
      EXPECT_EQ(hz, 300);
      ++*n;
    }
  };
  // Declared outside the block because the sound object keeps a pointer to it and is destroyed
  // with the signal.
  std::atomic<int> bipes{0};
  {
    TSinalEletro s(ConfigEletro(600), 200);
    auto som = std::make_unique<SomContado>();
    som->n = &bipes;
    s.CriaBeep(std::move(som), 300, false);
    const auto picos = Posicoes({600, 600, 600, 600});
    Alimenta(s, 1000, TremDePicos(picos));
    s.LigaBeep();
    // The sample index starts again at 0 in each call, so 1000 is added to carry the train on. The
    // peaks at 1500, 2100 and 2700 are still to come, and the limit of 4 leaves room for the one
    // at 900 being detected late.
    Alimenta(s, 3000, [&](int c, long long k) { return TremDePicos(picos)(c, k + 1000); });
    // Samples are fed much faster than real time, so the test waits up to 2 s for the first beep.
    for (int i = 0; i < 200 && bipes.load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(bipes.load(), 1);
  EXPECT_LE(bipes.load(), 4);
}

// A pause longer than the sample ring: the beats after it start a new run, the
// log keeps the pause's true length and the rate comes back without it.
TEST(QRS, PausaMaiorQueOAnelNaoEntraNaMedia) {
  TSinalEletro s(ConfigEletro(600), 200);
  const QString pasta = TestEnv::NovaPasta();
  s.LogRR().PedeAbertura(pasta, "Pausa");
  s.AplicaPedidos();
  TEstadoConsoleEletro estado;
  estado.Fase = 30;
  s.PublicaEstadoConsole(estado);
  ColetorEventos janela;
  s.SetJanelaNotificada(&janela);
  const long long pausa = 303LL * 600;
  std::vector<long long> picos = Posicoes({480, 480, 480, 480, 480});
  picos.push_back(picos.back() + pausa);
  for (int i = 0; i < 6; ++i) picos.push_back(picos.back() + 480);
  Alimenta(s, picos.back() + 400, TremDePicos(picos));
  s.LogRR().PedeFechamento();
  s.AplicaPedidos();
  // After the pause's zero rates, every rate is the rhythm's own.
  std::vector<int> fcs = janela.Valores(EventoFC);
  const auto zero = std::find(fcs.rbegin(), fcs.rend(), 0);
  ASSERT_NE(zero, fcs.rend());
  // Counting from the back, zero - rbegin is the number of rates after the last zero, so this
  // copies just those.
  const std::vector<int> depois(fcs.end() - (zero - fcs.rbegin()), fcs.end());
  // Seven beats follow the pause, 480 samples (75 bpm) apart. Of their six intervals five give a
  // rate.
  EXPECT_EQ(depois, std::vector<int>(5, 75));
  QFile f(QDir(pasta).filePath("Intervalos R-R - Pausa.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The log must hold the whole pause, 303000 ms.
  EXPECT_TRUE(f.readAll().split('\n').contains(QByteArray::number((pausa * 1000) / 600) + ";30;"));
}
