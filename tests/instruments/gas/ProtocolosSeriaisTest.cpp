#include <gtest/gtest.h>
#include <termios.h>

#include <QLocale>
#include <QStringList>
#include <array>
#include <vector>

#include "ApoioGas.h"
#include "EsperaEventos.h"
#include "Numbers.h"
#include "ProtocoloTeem.h"
#include "ProtocoloVO2000.h"
#include "SimTeem.h"
#include "SimVO2000.h"
#include "TestEnv.h"
#include "VaComm.h"

// A parser wired as the console wires it: its commands go out on the port, the port's bytes
// come in, its events are recorded.
template <class Parser>
struct ParserNaPorta {
  template <class... Args>
  explicit ParserNaPorta(int numero, int baud, Args... args) : parser(args...) {
    porta.SetPortNum(numero);
    porta.SetBaudrate(baud);
    porta.SetReadBufSize(80);
    porta.OnRxChar = [this](TVaComm* p, int) { parser.Recebe(p->ReadAll()); };
    parser.Envia = [this](char c) { porta.WriteBuf(&c, 1); };
    parser.PostaEvento = [this](int e) { eventos.push_back(e); };
    parser.MarcaAmostra = [this] { ++marcas; };
  }
  bool Espera(int evento) {
    return EsperaProcessandoEventos(
        3000, [&] { return std::find(eventos.begin(), eventos.end(), evento) != eventos.end(); });
  }
  Parser parser;
  TVaComm porta;
  std::vector<int> eventos;
  int marcas = 0;
};

class ProtocolosSeriais : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("VORAN_PORTAS", TestEnv::NovaPasta().toLocal8Bit()); }
};

TEST(ProtocoloVO2000, LinhaDeDadosIndependeDoSeparadorDoSistema) {
  const QLocale anterior;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  FormatoLocal formato = Formato();
  formato.SeparadorDecimal = ',';
  DefineFormato(formato);
  struct Caso {
    bool comFR;
    QString linha;
    float vo2, vco2, ve, fr;
  };
  const Caso casos[] = {
      {false, "a;b;0.512;0.478;12.3;x;y;z", 0.512f, 0.478f, 12.3f, -1},
      {true, "a;b;0.512;0.478;12.3;x;y;21.5;z", 0.512f, 0.478f, 12.3f, 21.5f},
      {false, "a;b;1.234567;2.5;33.45;", 1.234f, 2.5f, 33.45f, -1},
      // A field that does not convert ends the parse; earlier values stay.
      {false, "a;b;0.600;x.y;40.0;", 0.6f, 9.0f, 9.0f, 7.0f},
  };
  for (const Caso& c : casos) {
    ProtocoloVO2000 p(c.comFR);
    p.VO2 = p.VCO2 = p.VE = 9.0f;
    p.FR = 7.0f;
    p.InterpretaLinha(c.linha);
    EXPECT_FLOAT_EQ(p.VO2, c.vo2) << c.linha.toStdString();
    EXPECT_FLOAT_EQ(p.VCO2, c.vco2) << c.linha.toStdString();
    EXPECT_FLOAT_EQ(p.VE, c.ve) << c.linha.toStdString();
    EXPECT_FLOAT_EQ(p.FR, c.fr) << c.linha.toStdString();
  }
  EXPECT_EQ(Formato().SeparadorDecimal, ',');
  QLocale::setDefault(anterior);
}

TEST(ProtocoloVO2000, LinhasDoDisplay) {
  const auto linhas = LinhasDisplayVO2000("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(linhas[0], "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(linhas[2], "UVWXYZ");
  EXPECT_EQ(linhas[1], "");
  EXPECT_EQ(linhas[3], "");
  const QString oitenta = QString(20, 'a') + QString(20, 'b') + QString(20, 'c') + QString(20, 'd');
  const auto cheias = LinhasDisplayVO2000(oitenta);
  EXPECT_EQ(cheias[0], QString(20, 'a'));
  EXPECT_EQ(cheias[2], QString(20, 'b'));
  EXPECT_EQ(cheias[1], QString(20, 'c'));
  EXPECT_EQ(cheias[3], QString(20, 'd'));
}

TEST(ProtocoloVO2000, TextoDoDisplayPulaOQueVemAposTil) {
  ProtocoloVO2000 p(false);
  int displays = 0;
  p.PostaEvento = [&](int e) { displays += e == EV_ANALISADOR_DISPLAY; };
  p.Recebe(QByteArray("{AB~CD\rEF}"));
  EXPECT_EQ(p.TextoStatus, "ABEF");  // a carriage return in state 0 ends the skipping
  EXPECT_EQ(displays, 1);
  p.Recebe(QByteArray("{X\xFF\xFF\xFF\xFF\xFFY}"));
  EXPECT_EQ(p.TextoStatus, "XY");
}

// Start, measure, a data line, stop: the state table's dialogue with the analyzer.
TEST_F(ProtocolosSeriais, DialogoDoVO2000) {
  SimVO2000 sim;
  ASSERT_TRUE(sim.LigaPorta(4));
  ParserNaPorta<ProtocoloVO2000> a(4, 9600, true);
  ASSERT_TRUE(a.porta.Open());
  const termios t = sim.Termios();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  a.parser.ComandoInicia();
  EXPECT_EQ(a.parser.Timeout, 20);
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_MEDINDO));
  // The measuring event may come before the simulator has read the last byte written.
  EsperaProcessandoEventos(3000, [&] { return sim.Recebidos().size() >= 3; });
  EXPECT_EQ(sim.Recebidos(), "D0B");
  EsperaProcessandoEventos(3000, [&] { return a.parser.Estado == 130; });
  ASSERT_EQ(a.parser.Estado, 130);
  EXPECT_EQ(a.parser.Timeout, -1);
  sim.EnviaLinha("12:00;x;1.500;1.350;45.0;a;b;30.0;c");
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
  EXPECT_FLOAT_EQ(a.parser.VO2, 1.5f);
  EXPECT_FLOAT_EQ(a.parser.VCO2, 1.35f);
  EXPECT_FLOAT_EQ(a.parser.VE, 45.0f);
  EXPECT_FLOAT_EQ(a.parser.FR, 30.0f);
  EXPECT_EQ(a.marcas, 1);
  a.parser.ComandoTermina();
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_PARADO));
  // The second 'E' goes out with the stop event; the simulator may read it a moment later.
  EsperaProcessandoEventos(3000, [&] { return sim.Recebidos() == "D0BEE"; });
  EXPECT_EQ(sim.Recebidos(), "D0BEE");
  EXPECT_EQ(a.parser.Estado, 20);
}

TEST_F(ProtocolosSeriais, CalibracaoDoVO2000) {
  SimVO2000 sim;
  ASSERT_TRUE(sim.LigaPorta(4));
  ParserNaPorta<ProtocoloVO2000> a(4, 9600, false);
  ASSERT_TRUE(a.porta.Open());
  a.parser.ComandoCalibra();
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_BOTOES_ON));
  EsperaProcessandoEventos(3000, [&] { return sim.Recebidos().size() >= 4; });
  EXPECT_EQ(sim.Recebidos(), "EEB1");
  std::vector<int> botoes;
  for (int e : a.eventos)
    if (e == EV_ANALISADOR_BOTOES_OFF || e == EV_ANALISADOR_BOTOES_ON) botoes.push_back(e);
  EXPECT_EQ(botoes, (std::vector<int>{EV_ANALISADOR_BOTOES_OFF, EV_ANALISADOR_BOTOES_ON}));
  EXPECT_EQ(a.parser.Estado, 0);
}

// A silent analyzer: 20 ticks after 'D' the failure event goes out, once.
TEST_F(ProtocolosSeriais, VO2000MudoFalhaPorTempo) {
  SimVO2000 sim;
  sim.Silencia(true);
  ASSERT_TRUE(sim.LigaPorta(4));
  ParserNaPorta<ProtocoloVO2000> a(4, 9600, false);
  ASSERT_TRUE(a.porta.Open());
  a.parser.ComandoInicia();
  for (int i = 0; i < 19; ++i) a.parser.Tick();
  EXPECT_TRUE(a.eventos.empty());
  a.parser.Tick();
  EXPECT_EQ(a.eventos, (std::vector<int>{EV_ANALISADOR_FALHA}));
  for (int i = 0; i < 5; ++i) a.parser.Tick();
  EXPECT_EQ(a.eventos.size(), 1u);
}

TEST_F(ProtocolosSeriais, QuadrosDoTeemEDoKB1C) {
  for (const bool kb1c : {false, true}) {
    SimTeem sim(kb1c);
    ASSERT_TRUE(sim.LigaPorta(5));
    ParserNaPorta<ProtocoloTeem> a(5, 2400, kb1c);
    ASSERT_TRUE(a.porta.Open());
    sim.Comeca();
    ASSERT_TRUE(a.Espera(EV_ANALISADOR_MEDINDO));
    EXPECT_EQ(a.parser.Estado, 150);
    sim.EnviaQuadro(120, 108, 3600);
    ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
    EXPECT_FLOAT_EQ(a.parser.VO2, 1.2f);
    EXPECT_FLOAT_EQ(a.parser.VCO2, 1.08f);
    EXPECT_FLOAT_EQ(a.parser.VE, 36.0f);
    EXPECT_FLOAT_EQ(a.parser.FR, -1.0f);
    EXPECT_EQ(a.parser.Timeout, 220);
    // A negative VO2 keeps the previous one.
    a.eventos.clear();
    sim.EnviaQuadro(-5, 110, 3700);
    ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
    EXPECT_FLOAT_EQ(a.parser.VO2, 1.2f);
    EXPECT_FLOAT_EQ(a.parser.VCO2, 1.1f);
    EXPECT_EQ(a.marcas, 2);
    // Seven 0xFF: stopped, no result.
    a.eventos.clear();
    sim.EnviaParada();
    ASSERT_TRUE(a.Espera(EV_ANALISADOR_PARADO));
    EXPECT_EQ(a.eventos, (std::vector<int>{EV_ANALISADOR_PARADO}));
    EXPECT_EQ(a.parser.Timeout, -1);
    EXPECT_EQ(a.parser.Estado, 210);
  }
}

// The simulated TEEM 100 of voran-sim, driven by the belt: silent while the belt stands, it announces
// measuring when the belt starts and sends a frame per call whose VO2, VCO2 and VE rise with the load;
// the belt stopping stops it, and the next start announces again.
TEST_F(ProtocolosSeriais, TeemSimuladoMedeComACorreia) {
  SimTeem sim(false);
  ASSERT_TRUE(sim.LigaPorta(5));
  ParserNaPorta<ProtocoloTeem> a(5, 2400, false);
  ASSERT_TRUE(a.porta.Open());
  sim.Mede(0, 0);
  sim.Mede(4, 2);
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
  EXPECT_EQ(a.eventos, (std::vector<int>{EV_ANALISADOR_MEDINDO, EV_ANALISADOR_RESULTADO}));
  const struct {
    float velocidade, inclinacao;
  } cargas[] = {{6, 6}, {8, 8}, {10, 10}, {12, 12}};
  float vo2 = a.parser.VO2, vco2 = a.parser.VCO2, ve = a.parser.VE;
  EXPECT_GT(vo2, 0.26f);
  for (const auto& c : cargas) {
    a.eventos.clear();
    sim.Mede(c.velocidade, c.inclinacao);
    ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
    EXPECT_GT(a.parser.VO2, vo2) << c.velocidade;
    EXPECT_GT(a.parser.VCO2, vco2) << c.velocidade;
    EXPECT_GT(a.parser.VE, ve) << c.velocidade;
    EXPECT_GT(a.parser.VE / a.parser.VO2, 20.0f);
    vo2 = a.parser.VO2, vco2 = a.parser.VCO2, ve = a.parser.VE;
  }
  a.eventos.clear();
  sim.Mede(0, 0);
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_PARADO));
  a.parser.Estado = 100;  // the console awaits the next start
  a.eventos.clear();
  sim.Mede(5, 2);
  ASSERT_TRUE(a.Espera(EV_ANALISADOR_RESULTADO));
  EXPECT_EQ(a.eventos, (std::vector<int>{EV_ANALISADOR_MEDINDO, EV_ANALISADOR_RESULTADO}));
}

TEST(ProtocoloTeem, TemposDeEsperaDoQuadro) {
  ProtocoloTeem kb(true);
  kb.Recebe(QByteArray("\x02\r\x02\x78\x00\x6C\x00\x10\x0E", 9));
  EXPECT_EQ(kb.Estado, 220);
  EXPECT_EQ(kb.Timeout, 5);
  kb.Recebe(QByteArray(3, '\0'));
  EXPECT_EQ(kb.Estado, 220);
  kb.Recebe(QByteArray(1, '\0'));
  EXPECT_EQ(kb.Estado, 150);
  EXPECT_EQ(kb.Timeout, 220);
  kb.Recebe(QByteArray(1, '\x02'));
  EXPECT_EQ(kb.Timeout, 10);
}

namespace {
QByteArray QuadroTeem(bool kb1c, int vo2, int vco2, int ve) {
  QByteArray q(1, '\x02');
  for (int v : {vo2, vco2, ve}) q.append(BytesGas({v & 0xFF, (v >> 8) & 0xFF}));
  if (kb1c) q.append(QByteArray(4, '\0'));
  return q;
}
}  // namespace

// Back after a loss of the line, three bytes into a frame: the bytes come in bursts, each ended by a
// tick without bytes; only the start announcement and whole frames are read, nothing else makes a result.
TEST(ProtocoloTeem, AposPerdaSoQuadrosInteiros) {
  struct Caso {
    const char* nome;
    bool kb1c;
    std::vector<QByteArray> rajadas;
    int medindo;
  };
  const auto quadro = [](bool kb1c) { return QuadroTeem(kb1c, 120, 100, 3000); };
  const Caso casos[] = {
      {"resto do quadro cortado", false, {BytesGas({0x64, 0x00, 0xB8, 0x0B}), quadro(false)}, 0},
      {"resto do quadro cortado, KB1-C", true, {BytesGas({0x64, 0x00, 0xB8, 0x0B, 0, 0, 0, 0}), quadro(true)}, 0},
      {"anuncio do inicio", false, {BytesGas({0x02, '\r'}), quadro(false)}, 1},
      {"anuncio do inicio, KB1-C", true, {BytesGas({0xFF, '\r'}), quadro(true)}, 1},
      {"anuncio e quadro sem pausa", false, {BytesGas({0x02, '\r'}) + quadro(false), quadro(false)}, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ProtocoloTeem p(c.kb1c);
    std::vector<std::array<float, 3>> resultados;
    int medindo = 0;
    p.PostaEvento = [&](int e) {
      if (e == EV_ANALISADOR_RESULTADO) resultados.push_back({p.VO2, p.VCO2, p.VE});
      medindo += e == EV_ANALISADOR_MEDINDO;
    };
    p.Recebe(BytesGas({0x02, '\r', 0x02, 0x78, 0x00}));
    ASSERT_EQ(p.Estado, 180);
    medindo = 0;
    p.Retoma();
    EXPECT_EQ(p.Timeout, 220);
    for (const QByteArray& rajada : c.rajadas) {
      p.Recebe(rajada);
      p.Tick();
      p.Tick();
    }
    EXPECT_EQ(medindo, c.medindo);
    ASSERT_EQ(resultados.size(), 1u);
    EXPECT_FLOAT_EQ(resultados[0][0], 1.2f);
    EXPECT_FLOAT_EQ(resultados[0][1], 1.0f);
    EXPECT_FLOAT_EQ(resultados[0][2], 30.0f);
    // Then the frames are read as they come.
    p.Recebe(QuadroTeem(c.kb1c, 130, 110, 3100));
    ASSERT_EQ(resultados.size(), 2u);
    EXPECT_FLOAT_EQ(resultados[1][0], 1.3f);
    EXPECT_EQ(p.Estado, 150);
  }
}

// A second loss while the parser awaits a whole frame after a return, at each byte of a frame: the bytes
// before it never join those after it, so every result is one frame sent, and none comes twice.
TEST(ProtocoloTeem, SegundaPerdaNaEsperaRecomecaARajada) {
  using Valores = std::array<int, 3>;
  const Valores a{150, 130, 4000}, b{160, 140, 4200}, c{170, 150, 4400}, d{180, 160, 4600};
  const auto quadro = [](bool kb1c, const Valores& v) { return QuadroTeem(kb1c, v[0], v[1], v[2]); };
  const auto lido = [](const Valores& v) {
    return std::array<float, 3>{static_cast<float>(v[0] * 0.01), static_cast<float>(v[1] * 0.01),
                                static_cast<float>(v[2] * 0.01)};
  };
  for (const bool kb1c : {false, true}) {
    const qsizetype tamanho = quadro(kb1c, a).size();
    for (qsizetype corte = 1; corte < tamanho; ++corte) {
      SCOPED_TRACE(
          QString("%1, segunda perda depois de %2 bytes").arg(kb1c ? "KB1-C" : "TEEM 100").arg(corte).toStdString());
      ProtocoloTeem p(kb1c);
      std::vector<std::array<float, 3>> resultados;
      p.PostaEvento = [&](int e) {
        if (e == EV_ANALISADOR_RESULTADO) resultados.push_back({p.VO2, p.VCO2, p.VE});
      };
      p.Recebe(BytesGas({0x02, '\r', 0x02, 0x78, 0x00}));
      p.Retoma();
      // The head of one frame, a tick that hears it, the line lost again and back with the tail of the next.
      p.Recebe(quadro(kb1c, a).left(corte));
      p.Tick();
      p.Retoma();
      EXPECT_EQ(p.Estado, 120);
      EXPECT_EQ(p.Timeout, 220);
      p.Recebe(quadro(kb1c, b).mid(corte));
      p.Tick();
      p.Tick();
      p.Recebe(quadro(kb1c, c));
      p.Tick();
      p.Tick();
      p.Recebe(quadro(kb1c, d));
      EXPECT_EQ(resultados, (std::vector<std::array<float, 3>>{lido(c), lido(d)}));
    }
  }
}

// A data line or display text cut by a loss of the line is dropped; the next is read whole.
TEST(ProtocoloVO2000, AposPerdaALinhaCortadaNaoEntra) {
  ProtocoloVO2000 p(false);
  p.Estado = 130;
  std::vector<std::array<float, 3>> resultados;
  QStringList displays;
  p.PostaEvento = [&](int e) {
    if (e == EV_ANALISADOR_RESULTADO) resultados.push_back({p.VO2, p.VCO2, p.VE});
    if (e == EV_ANALISADOR_DISPLAY) displays << p.TextoStatus;
  };
  p.Recebe(QByteArray("\xFF" "12:00;x;1.500;1.350;45.0;\r"));
  p.Recebe(QByteArray("\xFF" "12:01;x;2.000;1"));
  p.Retoma();
  EXPECT_EQ(p.Timeout, -1);
  p.Recebe(QByteArray("\xFF" "12:02;x;1.000;0.900;30.0;\r{MEDIN"));
  p.Retoma();
  p.Recebe(QByteArray("NTO}{PRONTO}"));
  ASSERT_EQ(resultados.size(), 2u);
  EXPECT_FLOAT_EQ(resultados[1][0], 1.0f);
  EXPECT_FLOAT_EQ(resultados[1][1], 0.9f);
  EXPECT_FLOAT_EQ(resultados[1][2], 30.0f);
  EXPECT_EQ(displays.join("|").toStdString(), "|PRONTO");
}
