/*
 * Feeds oximeter lines to ProtocoloOximetro and checks the events it posts, the SpO2 it keeps and
 * its time-outs. Most tests hand the bytes straight to Recebe; the last one sends them from
 * SimOximetro through a real port opened by AbrePortaOximetro. The parser listens only after
 * Reinicia(true), and time passes for it only through Tick.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <vector>

#include "EsperaEventos.h"
#include "ProtocoloOximetro.h"
#include "SimOximetro.h"
#include "TestEnv.h"
#include "VaComm.h"

namespace {
// What one run of the parser leaves behind: the events in the order posted and the final SpO2, -1
// when there is no value.
struct LeituraOximetro {
  std::vector<int> eventos;
  float spo2;
};

LeituraOximetro LeOximetro(int tipo, const QByteArray& bytes) {
  ProtocoloOximetro p(tipo);
  p.Reinicia(true);
  LeituraOximetro l;
  p.PostaEvento = [&](int e) { l.eventos.push_back(e); };
  p.Recebe(bytes);
  l.spo2 = p.SpO2Atual;
  return l;
}
}  // namespace

TEST(ProtocoloOximetro, Linhas) {
  using V = std::vector<int>;
  struct Caso {
    int tipo;
    QByteArray bytes;
    V eventos;
    float spo2;
  };
  // Each complete line posts two events, first the signal state and then the value. A state other
  // than normal discards the number, so 97 with a probe or low-signal code reads -1. Type 0 finds
  // its two-letter code six characters after the digits and ignores what follows it; types 1 and 2
  // put the message after "*P".
  const Caso casos[] = {
      {1, ":=97 x\n", V{30, 50}, 97},
      {2, ":=100 x\n", V{30, 50}, 100},
      {2, ":=99 x\n", V{30, 50}, 99},
      {2, ":=995x\n", V{30, 50}, 99},  // a third digit only while the value stays within 100
      {1, ":=-", V{}, -1},
      {1, ":=-- x\n", V{30, 50}, -1},
      {1, ":=97 x*PLOW \n", V{20, 50}, -1},
      {1, ":=97 x*PINTERFERENCE \n", V{20, 50}, -1},
      {2, ":=97 x*PPROBE \n", V{10, 50}, -1},
      {1, ":=9? x\n", V{30, 50}, -1},  // not a number: no value
      {0, ":97xxxxxxNA\r", V{30, 50}, 97},
      {0, ":100xxxxxxNA\r", V{30, 50}, 100},
      {0, ": 98xxxxxxNA\r", V{30, 50}, 98},
      {0, ":97xxxxxxSP\r", V{20, 50}, -1},
      {0, ":97xxxxxxLQ\r", V{20, 50}, -1},
      {0, ":97xxxxxxPS\r", V{10, 50}, -1},
      {0, ":97xxxxxxNAXY\r", V{30, 50}, 97},
  };
  for (const Caso& c : casos) {
    const LeituraOximetro l = LeOximetro(c.tipo, c.bytes);
    EXPECT_EQ(l.eventos, c.eventos) << c.bytes.constData();
    EXPECT_EQ(l.spo2, c.spo2) << c.bytes.constData();
  }
}

TEST(ProtocoloOximetro, ParadoIgnoraTudo) {
  ProtocoloOximetro p(1);
  std::vector<int> eventos;
  p.PostaEvento = [&](int e) { eventos.push_back(e); };
  // Reinicia(true) was not called, so even a well-formed line must leave no event and no value.
  p.Recebe(QByteArray(":=97 x\n"));
  EXPECT_TRUE(eventos.empty());
  EXPECT_EQ(p.SpO2Atual, -1.0f);
}

// Time-outs: 1 s within a line, 1.5 s after the value (family A), 2.5 s between lines.
TEST(ProtocoloOximetro, TemposDeEspera) {
  struct Caso {
    int tipo;
    QByteArray bytes;
    int ticks;
  };
  // A tick stands for 100 ms, so 10 ticks are 1 s. The limit follows the position in the line: for
  // type 0 it is 15 just after the value and back to 10 six characters on.
  const Caso casos[] = {
      {1, ":", 10}, {1, ":=97 x\n", 25}, {0, ":97x", 15}, {0, ":97xxxxxx", 10}, {1, ":=97 x*PL", 15}};
  for (const Caso& c : casos) {
    ProtocoloOximetro p(c.tipo);
    p.Reinicia(true);
    std::vector<int> eventos;
    p.Recebe(c.bytes);
    // Connected only after the bytes went in, so the events of the line itself are not recorded
    // and only the time-out can appear.
    p.PostaEvento = [&](int e) { eventos.push_back(e); };
    for (int i = 1; i < c.ticks; ++i) p.Tick();
    EXPECT_TRUE(eventos.empty()) << c.bytes.constData();
    p.Tick();
    EXPECT_EQ(eventos, std::vector<int>{EV_OXIMETRO_TIMEOUT}) << c.bytes.constData();
    // The time-out is posted once; further silence must not repeat it.
    p.Tick();
    EXPECT_EQ(eventos.size(), 1u);
    p.Reinicia(false);
    EXPECT_EQ(p.Estado, 0);
    EXPECT_EQ(p.Timeout, -1);
  }
}

TEST(ProtocoloOximetro, TabelaDeModelos) {
  EXPECT_STREQ(ModeloDoOximetro(0).Nome, "OxiScan");
  EXPECT_STREQ(ModeloDoOximetro(1).Nome, "3700");
  EXPECT_STREQ(ModeloDoOximetro(2).Nome, "3800");
}

// Each type opens with its line settings, read back from the terminal, and a real stream
// comes through the port.
TEST(PortaOximetro, LinhaDeCadaTipoELeitura) {
  // The port names are looked up in this folder, so it must be set before the simulator links port
  // 5; a new folder keeps other runs out.
  qputenv("VORAN_PORTAS", TestEnv::NovaPasta().toLocal8Bit());
  struct Caso {
    int tipo;
    speed_t velocidade;
    int bits;
    TParidade paridade;
  };
  const Caso casos[] = {
      {0, B4800, 8, TParidade::Impar}, {1, B1200, 7, TParidade::Impar}, {2, B9600, 8, TParidade::Nenhuma}};
  for (const Caso& c : casos) {
    SimOximetro sim;
    ASSERT_TRUE(sim.LigaPorta(5));
    TVaComm porta;
    ASSERT_TRUE(AbrePortaOximetro(porta, c.tipo, 5));
    EXPECT_EQ(porta.ReadBufSize(), 100);
    // A pseudo-terminal keeps the speed; the character format is the type's, from the table.
    const termios t = sim.Termios();
    EXPECT_EQ(cfgetospeed(&t), c.velocidade) << c.tipo;
    const ModeloOximetro& modelo = ModeloDoOximetro(c.tipo);
    EXPECT_EQ(modelo.BitsDados, c.bits) << c.tipo;
    EXPECT_EQ(modelo.Paridade, c.paridade) << c.tipo;
    EXPECT_EQ(modelo.BitsParada, 1) << c.tipo;

    ProtocoloOximetro p(c.tipo);
    p.Reinicia(true);
    std::vector<int> eventos;
    p.PostaEvento = [&](int e) { eventos.push_back(e); };
    porta.OnRxChar = [&](TVaComm* origem, int) { p.Recebe(origem->ReadAll()); };
    // The two families use different line formats, so the simulator has to speak the one this
    // type's parser expects.
    if (ModeloDoOximetro(c.tipo).FamiliaB)
      sim.LinhaB("96");
    else
      sim.LinhaA("96", "NA");
    // The bytes arrive through the event loop and may come in pieces, so the test waits up to 3 s
    // for both events.
    EsperaProcessandoEventos(3000, [&] { return eventos.size() >= 2; });
    EXPECT_EQ(eventos, (std::vector<int>{EV_OXIMETRO_NORMAL, EV_OXIMETRO_VALOR})) << c.tipo;
    EXPECT_EQ(p.SpO2Atual, 96.0f) << c.tipo;
  }
}
