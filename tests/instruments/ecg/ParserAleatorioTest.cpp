#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <random>

#include "ApoioEletro.h"
#include "SimModuloUSB.h"
#include "TEletroUSB.h"

namespace {
// Waits until the acquisition thread has taken every byte of the link and a whole turn of its own,
// begun after that, processed no sample: what was pushed is then counted, whatever the machine's load.
void Escoa(TransporteMemoriaEletro& t, const TEletro& e) {
  QElapsedTimer relogio;
  relogio.start();
  while (relogio.elapsed() < 60000) {
    if (t.Pendentes() > 0) {
      QThread::msleep(2);
      continue;
    }
    const unsigned long long turno = t.Consultas();
    const long long amostras = e.AmostrasProcessadas();
    while (t.Consultas() < turno + 2 && relogio.elapsed() < 60000) QThread::msleep(1);
    if (t.Pendentes() == 0 && e.AmostrasProcessadas() == amostras) return;
  }
  ADD_FAILURE() << "the acquisition thread did not drain the link within 60 s";
}
}  // namespace

// Random bytes, then frames with random damage, then a clean stream: the parser never crashes, garbage gives
// no heart rate and the clean stream gives the right one.
TEST(ParserAleatorio, LixoEQuadrosDanificados) {
  TConfiguracaoEletro cfg = ConfigEletro(600);
  cfg.IntervaloLeitura = 1;
  auto transporte = std::make_unique<TransporteMemoriaEletro>();
  TransporteMemoriaEletro& t = *transporte;
  TEletroUSB e(cfg, std::move(transporte));
  ColetorEventos janela;
  e.SetJanelaNotificada(&janela);
  e.Comando(ComandoIniciar);
  std::mt19937 gerador(12345);
  for (int bloco = 0; bloco < 64; ++bloco) {
    QByteArray lixo(16384, 0);
    for (char& c : lixo) c = static_cast<char>(gerador());
    t.Empurra(lixo);
  }
  Escoa(t, e);
  EXPECT_EQ(janela.Conta(EventoFC), 0);

  TParametrosEcg p;
  p.Bpm = 75;
  SimEcgSintetico ecg(p);
  for (int segundo = 0; segundo < 60; ++segundo) {
    QByteArray q = SimModuloUSB::Quadros(ecg, 600);
    for (int dano = 0; dano < 20; ++dano) {
      const int pos = static_cast<int>(gerador() % static_cast<unsigned>(q.size()));
      switch (gerador() % 3) {
        case 0:
          q[pos] = static_cast<char>(gerador());
          break;
        case 1:
          q.remove(pos, static_cast<int>(gerador() % 25));
          break;
        default:
          q.insert(pos, QByteArray(static_cast<int>(gerador() % 25), static_cast<char>(gerador())));
      }
    }
    t.Empurra(q);
  }
  Escoa(t, e);
  const long long antes = e.AmostrasProcessadas();
  EXPECT_GT(antes, 600 * 50);
  janela.Limpa();
  t.Empurra(SimModuloUSB::Quadros(ecg, 600 * 20));
  Escoa(t, e);
  EXPECT_EQ(e.AmostrasProcessadas() - antes, 600 * 20);
  const auto fcs = janela.Valores(EventoFC);
  ASSERT_FALSE(fcs.empty());
  EXPECT_NEAR(fcs.back(), 75, 1);
  e.Comando(ComandoParar);
}

// The fuzzer's corpus replayed through the acquisition thread: options byte and turn size as the fuzz target
// reads them, the stream in one piece. Nothing crashes and no input gives more samples than it has frames.
TEST(ParserAleatorio, CorpusDoFuzzer) {
  const QStringList arquivos = QDir(VORAN_CORPUS_FUZZ).entryList(QDir::Files, QDir::Name);
  ASSERT_GE(arquivos.size(), 4);
  for (const QString& nome : arquivos) {
    SCOPED_TRACE(nome.toStdString());
    QFile f(QString(VORAN_CORPUS_FUZZ) + "/" + nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dados = f.readAll();
    ASSERT_GE(dados.size(), 2);
    const int opcoes = static_cast<std::uint8_t>(dados[0]);
    TConfiguracaoEletro cfg = ConfigEletro(opcoes & 1 ? 300 : 600);
    cfg.FrequenciaRede = opcoes & 2 ? 50 : 60;
    cfg.IntervaloLeitura = 1;
    auto transporte = std::make_unique<TransporteMemoriaEletro>();
    TransporteMemoriaEletro& t = *transporte;
    TEletroUSB e(cfg, std::move(transporte));
    e.SetFiltroMuscular(opcoes & 4);
    e.SetFiltroRede(opcoes & 8);
    e.SetGanho(opcoes >> 5, (opcoes & 16) ? 20 : 5);
    if ((opcoes & 96) == 96) e.Comando(ComandoBaseLigada);
    e.Comando(ComandoIniciar);
    if (opcoes & 128) e.DisparaPulsoCalibracao();
    t.Empurra(dados.mid(2));
    Escoa(t, e);
    EXPECT_LE(e.AmostrasProcessadas(), (dados.size() - 2) / 4);
    e.Comando(ComandoParar);
  }
}
