#include <gtest/gtest.h>

#include <thread>

#include "ApoioEletro.h"
#include "ProgressoVisto.h"
#include "SimModuloSemFio.h"
#include "SimModuloUSBR2.h"
#include "TEletroBluetooth.h"
#include "TEletroUSBR2.h"

namespace {
// The module's bytes go in turn by turn on the test's thread (the acquisition thread sleeps after its first
// empty turn); what the object writes is in the link.
class SemFioSincrono : public TEletroBluetooth {
 public:
  explicit SemFioSincrono(std::unique_ptr<TransporteMemoriaEletro> t)
      : TEletroBluetooth(Config(), std::move(t)) {}
  static TConfiguracaoEletro Config() {
    TConfiguracaoEletro c = ConfigEletro(600);
    c.IntervaloLeitura = 1 << 30;
    return c;
  }
  void Turno(const QByteArray& b = {}) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    fifo_.Escreve(b.constData(), static_cast<int>(b.size()));
    turnoDoTeste_ = true;
    ProcessaPacotes();
    turnoDoTeste_ = false;
  }
  // An empty turn that first runs antes() holding the turn.
  void TurnoApos(const std::function<void()>& antes) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    antes();
    Turno();
  }
  // Another thread waits for the turn (glibc marks a contended lock 2 before it sleeps).
  bool TurnoDisputado() { return turno_.native_handle()->__data.__lock == 2; }
  // Only the test's turns parse: the acquisition thread's first turn comes whenever the machine lets
  // it, and an idle turn of its own would move the polls the tests count.
  void ProcessaPacotes() override {
    if (turnoDoTeste_) TEletroBluetooth::ProcessaPacotes();
  }

 private:
  bool turnoDoTeste_ = false;  // under turno_
};

// Counts the acquisition thread's asks for waiting bytes, one a turn.
class TransporteContado : public TransporteMemoriaEletro {
 public:
  int BytesDisponiveis(unsigned& n, unsigned& status) override {
    ++Consultas;
    return TransporteMemoriaEletro::BytesDisponiveis(n, status);
  }
  std::atomic<int> Consultas{0};
};

struct SemFioComLink {
  SemFioComLink() {
    auto t = std::make_unique<TransporteContado>();
    link = t.get();
    e = std::make_unique<SemFioSincrono>(std::move(t));
    e->SetJanelaNotificada(&janela);
    e->SetFiltroRede(false);
    e->SetFiltroMuscular(false);
  }
  // Started, with the writes of the start taken.
  void Inicia() {
    e->Comando(ComandoIniciar);
    link->PegaEscritos();
  }
  TransporteContado* link;
  ColetorEventos janela;
  std::unique_ptr<SemFioSincrono> e;
};

// Ramp samples ((n mod 2000) - 1000 on every channel) from sample n on, in blocks of 25 numbered from numero.
struct Rampa {
  long long n = 0;
  QByteArray Bloco(int numero, int amostras = 25) {
    std::vector<std::array<int, 9>> v(static_cast<std::size_t>(amostras));
    for (auto& a : v) a.fill(static_cast<int>(n++ % 2000) - 1000);
    return SimModuloSemFio::Bloco(numero, v);
  }
  // Blocks of 25 in this order.
  QByteArray Blocos(std::initializer_list<int> numeros) {
    QByteArray b;
    for (int n : numeros) b += Bloco(n);
    return b;
  }
};

constexpr int Inicial = TEletroBluetooth::BlocoInicial;

// DI as stored in the ring (filters off: delayed by the mains filter), from the first non-zero value on.
std::vector<std::int16_t> DINoAnel(TEletro& e) {
  std::vector<std::int16_t> v(e.Anel(0), e.Anel(0) + e.PosicaoEscrita());
  const auto inicio = std::find_if(v.begin(), v.end(), [](std::int16_t x) { return x != 0; });
  return {inicio, v.end()};
}

bool RampaContinua(const std::vector<std::int16_t>& v) {
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i] - v[i - 1] != 1 && v[i] - v[i - 1] != -1999) return false;
  return true;
}
}  // namespace

TEST(EletroSemFio, NumerosDeBloco) {
  EXPECT_EQ(TEletroBluetooth::NumeroDoBloco(0x81, 0x85, 0x82), 4229);
  EXPECT_EQ(TEletroBluetooth::BytesDoPedido(1225), (std::array<std::uint8_t, 3>{0x80, 0x89, 0x93}));
  EXPECT_EQ(TEletroBluetooth::BytesDoPedido(Inicial), (std::array<std::uint8_t, 3>{0xBF, 0x80, 0xBF}));
  // The module's number bytes A, X, B, C: X is not used.
  SemFioComLink s;
  s.Inicia();
  s.e->Turno(QByteArray::fromHex("55AA1200") + QByteArray::fromHex("81998582") + QByteArray(16, '\0'));
  EXPECT_EQ(s.e->NumeroBloco(), (std::array<std::uint8_t, 3>{0x81, 0x85, 0x82}));
}

// Status reports: battery time or charge, the status word evaluated and posted, samples between reports.
TEST(EletroSemFio, RelatosDeStatus) {
  SemFioComLink s;
  s.Inicia();
  Rampa r;
  s.e->Turno(r.Bloco(Inicial) + QByteArray::fromHex("55AA2D913412"));
  EXPECT_EQ(s.e->BateriaHoras, 5);
  EXPECT_EQ(s.e->BateriaMinutos, 1);
  EXPECT_EQ(s.e->AmostrasEntreStatus, 25);
  EXPECT_EQ(s.e->RelatoSaturacao, 1);
  EXPECT_EQ(s.janela.Valores(EventoEletrodos), std::vector<int>{0x8234});
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());  // no 'J' from the wireless module's reports
  s.e->Turno(QByteArray::fromHex("55AAB280F00F") + r.Bloco(225));
  EXPECT_EQ(s.e->CargaBateria, 50);
  EXPECT_EQ(s.e->ProblemaBateria, 1);
  EXPECT_EQ(s.e->AmostrasEntreStatus, 0);
  EXPECT_EQ(s.e->TodosEletrodosSoltos, 1);
  EXPECT_EQ(s.janela.Valores(EventoEletrodos).back(), 0x0FF0);
  EXPECT_EQ(s.e->RelatoSaturacao.exchange(0), 1);
  // While every electrode is off the samples store 0; with saturation only the precordial channels do.
  QByteArray q = QByteArray::fromHex("55AA50802000");
  q += r.Bloco(450);
  q += SimModuloSemFio::Relato(80, 0, 0);
  q += r.Bloco(675);
  s.e->Turno(q);
  for (int b = 900; b < 900 + 20 * 225; b += 225) s.e->Turno(r.Bloco(b));
  const int atraso = static_cast<int>(
      std::find_if(s.e->Anel(0), s.e->Anel(0) + 600, [](std::int16_t x) { return x != 0; }) - s.e->Anel(0));
  for (int k = 25; k < 100; ++k) {
    const int rampa = k - 1000;
    EXPECT_EQ(s.e->Anel(0)[atraso + k], k < 50 ? 0 : rampa) << k;
    EXPECT_EQ(s.e->Anel(6)[atraso + k], k < 75 ? 0 : rampa) << k;
  }
}

// A block of 450 bytes at 1000 makes 1225 the next; a missing 1225 is asked for once at the next turn and
// later blocks wait for it; the resend is stored once and the ramp goes on without a gap.
TEST(EletroSemFio, BlocoPerdidoPedidoUmaVez) {
  SemFioComLink s;
  s.Inicia();
  Rampa r;
  // A first block of 2000 data bytes (ending with the 112th sample) puts the next at 1000.
  QByteArray q = r.Bloco(Inicial, 112);
  q[2] = static_cast<char>(2000 & 0xFF);
  q[3] = static_cast<char>(2000 >> 8);
  s.e->Turno(q + r.Bloco(1000));
  EXPECT_EQ(s.e->TamanhoBloco(), 450);
  const QByteArray perdido = r.Bloco(1225);
  const QByteArray seguintes = r.Blocos({1450, 1675});
  s.e->Turno(seguintes);
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  EXPECT_EQ(s.e->AmostrasEntreStatus, 1);
  s.e->Turno();
  EXPECT_EQ(s.link->PegaEscritos().toHex(), "4e808993");
  s.e->Turno(r.Bloco(1900));
  s.e->Turno();
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  EXPECT_EQ(s.e->AmostrasProcessadas(), 137);
  // The module resends from 1225 on, then goes on.
  s.e->Turno(SimModuloSemFio::Relato(80, 0x40, 0) + perdido + seguintes + SimModuloSemFio::Relato(80, 0, 0));
  r.n -= 25;  // 1900's samples are sent again after the resend
  s.e->Turno(r.Blocos({1900, 2125}));
  EXPECT_EQ(s.e->AmostrasProcessadas(), 137 + 5 * 25);
  EXPECT_TRUE(RampaContinua(DINoAnel(*s.e)));
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
}

// A damaged block never reaches the ring: one 'N' with its own number bytes, a resend stored once (a copy
// of it coming again is dropped), a damaged resend only counted.
TEST(EletroSemFio, BlocoDanificadoReenviado) {
  SemFioComLink s;
  s.Inicia();
  Rampa r;
  s.e->Turno(r.Blocos({Inicial, 225}));
  const QByteArray bom = r.Bloco(450);
  QByteArray danificado = bom;
  danificado[20] = static_cast<char>(danificado[20] ^ 0x10);
  const QByteArray seguinte = r.Bloco(675);
  s.e->Turno(danificado + seguinte);
  EXPECT_EQ(s.e->AmostrasProcessadas(), 50);
  EXPECT_EQ(s.e->AmostrasEntreStatus, 1);
  s.e->Turno();
  EXPECT_EQ(s.link->PegaEscritos().toHex(), "4e" + bom.mid(4, 1).toHex() + bom.mid(6, 2).toHex());
  // A damaged resend: dropped and counted, not asked for again.
  s.e->Turno(SimModuloSemFio::Relato(80, 0x40, 0) + danificado);
  s.e->Turno();
  EXPECT_EQ(s.e->AmostrasEntreStatus, 50 + 1);
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  EXPECT_EQ(s.e->AmostrasProcessadas(), 50);
  s.e->Turno(SimModuloSemFio::Relato(80, 0x40, 0) + bom + bom + seguinte + SimModuloSemFio::Relato(80, 0, 0));
  s.e->Turno(r.Bloco(900));
  EXPECT_EQ(s.e->AmostrasProcessadas(), 125);
  EXPECT_TRUE(RampaContinua(DINoAnel(*s.e)));
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
}

// Block 0x3FFC0 after a restart is the new base, whatever was pending: after the console's pause and start,
// and after the module's pause request ('P', then 'O' after 21 idle turns).
TEST(EletroSemFio, ReinicioAposPausa) {
  for (bool pedidoDoModulo : {false, true}) {
    SCOPED_TRACE(pedidoDoModulo);
    SemFioComLink s;
    s.Inicia();
    Rampa r;
    s.e->Turno(r.Blocos({Inicial, 225, 450}));
    if (pedidoDoModulo) {
      s.e->Turno(SimModuloSemFio::Relato(80, 0x20, 0) + QByteArray(20, '\0'));
      EXPECT_EQ(s.link->PegaEscritos(), "P");
      // 'O' after 21 idle turns; the reading thread's own first turn, when it comes late, is one of them.
      int turnos = 0;
      QByteArray escritos;
      while (turnos < 30 && escritos.isEmpty()) {
        s.e->Turno();
        ++turnos;
        escritos = s.link->PegaEscritos();
      }
      EXPECT_EQ(escritos, "O");
      EXPECT_GE(turnos, 20);
      EXPECT_LE(turnos, 21);
    } else {
      s.e->Turno(r.Bloco(675).left(100));
      s.e->Comando(ComandoPausar);
      s.e->Comando(ComandoIniciar);
      EXPECT_EQ(s.link->PegaEscritos(), "PEO");
    }
    // Blocks still on their way from before the restart are dropped.
    if (pedidoDoModulo) s.e->Turno(r.Bloco(675));
    s.e->Turno(r.Bloco(1125));
    const long long antes = s.e->AmostrasProcessadas();
    EXPECT_EQ(antes, 75);
    s.e->Turno(r.Blocos({Inicial, 225, 450}));
    s.e->Turno();
    EXPECT_EQ(s.e->AmostrasProcessadas(), antes + 75);
    EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  }
}

// While data has come: 'R' after 21 idle turns, code 7 at the 21st such decision.
TEST(EletroSemFio, SilencioPollsECodigo7) {
  SemFioComLink s;
  s.Inicia();
  Rampa r;
  s.e->Turno(r.Bloco(Inicial));
  for (int t = 0; t < 20; ++t) s.e->Turno();
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  s.e->Turno();
  EXPECT_EQ(s.link->PegaEscritos(), "R");
  for (int t = 0; t < 19 * 21; ++t) s.e->Turno();
  EXPECT_EQ(s.link->PegaEscritos(), QByteArray(19, 'R'));
  EXPECT_EQ(s.e->CodigoErro(), 0);
  for (int t = 0; t < 21; ++t) s.e->Turno();
  EXPECT_EQ(s.e->CodigoErro(), ErroLeituraDados);
  EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
}

// A command from another thread waits for the turn in which the last unanswered poll ends the link
// (code 7): whatever the command, it sends nothing and the error stays for the console's watchdog.
TEST(EletroSemFio, ErroDeLeituraSobreviveAoComandoQueEsperavaOTurno) {
  for (const int comando :
       {ComandoIniciar, ComandoParar, ComandoBaseLigada, ComandoBaseDesligada, ComandoSinalNormal,
        ComandoCalibracaoU, ComandoMedeOffset, ComandoPausar, ComandoReconectar, ComandoCalibracaoOk,
        ComandoEletrodoSolto, ComandoSimulador, ComandoAposSincronia, ComandoD}) {
    SCOPED_TRACE(comando);
    SemFioComLink s;
    s.Inicia();
    Rampa r;
    s.e->Turno(r.Bloco(Inicial));
    for (int t = 0; t < 20 * 21 + 20; ++t) s.e->Turno();  // one idle turn short of code 7
    ASSERT_EQ(s.e->CodigoErro(), 0);
    s.link->PegaEscritos();
    // The acquisition thread had its turn and sleeps: only the command will wait for the next.
    while (s.link->Consultas == 0) std::this_thread::yield();
    std::thread outro;
    s.e->TurnoApos([&] {
      outro = std::thread([&] { s.e->Comando(comando); });
      while (!s.e->TurnoDisputado()) std::this_thread::yield();
    });
    outro.join();
    EXPECT_EQ(s.e->CodigoErro(), ErroLeituraDados);
    EXPECT_TRUE(s.link->PegaEscritos().isEmpty());
  }
}

// Handshake: 'i' counts up, 'n' down, below 0 the module is on its charger.
TEST(EletroSemFio, SincroniaECarregador) {
  {
    SemFioComLink s;
    s.link->Empurra(QByteArray("iiin") + QByteArray(18, 'i') + "iii12345Xabc" + QByteArray("SF2.1\0z", 7));
    s.e->Sincroniza();
    EXPECT_EQ(s.e->CodigoErro(), 0);
    EXPECT_EQ(s.link->PegaEscritos(), QByteArray(22, 'I') + "WV");
    EXPECT_EQ(s.e->GetNroDeSerie(), "12345");
    EXPECT_EQ(s.e->GetFWVersion(), "SF2.1");
    s.link->Empurra("m");
    s.e->LeInformacoes();
    EXPECT_EQ(s.e->CodigoErro(), 0);
  }
  SemFioComLink s;
  s.link->Empurra("n");
  s.e->Sincroniza();
  EXPECT_EQ(s.e->CodigoErro(), ErroCarregador);
  EXPECT_EQ(s.e->GetMensagemErro(),
            "O Eletrocardiógrafo está sendo recarregado.\n\nRetire-o do carregador para iniciar um exame.");
}

// The calibration reply split at an odd point: same gains; ten gauge steps per read that brought bytes.
TEST(EletroSemFio, CalibracaoEmLeiturasImpares) {
  SemFioComLink s;
  s.link->LimitaLeitura(17);
  const std::array<int, 9> ganhos{328, 164, 328, 328, 328, 328, 328, 328, 656};
  s.link->Empurra(SimModuloUSBR2::RespostaCalibracao({9, 8, 7, 6, 5, 4, 3, 2, 1}, ganhos));
  ProgressoVisto progresso;
  s.e->Calibra();
  EXPECT_EQ(s.e->CodigoErro(), 0);
  EXPECT_EQ(s.e->Ganho(1), 131072);
  EXPECT_EQ(s.e->Ganho(12), 32768);
  EXPECT_EQ(s.e->Offset(12), 1);
  EXPECT_EQ(progresso.Posicoes, (std::vector<int>{40, 50, 60}));
}

// The signed-sample modules work at 384 units per mV with the filler 32767, whatever the settings held.
TEST(EletroSemFio, EscalaEPreenchimentoDosModulos384) {
  TConfiguracaoEletro c = ConfigEletro(600);
  c.LimiteAmostra = 10000;
  const std::unique_ptr<TEletro> objetos[] = {
      std::make_unique<TEletroUSBR2>(c, std::make_unique<TransporteMemoriaEletro>()),
      std::make_unique<TEletroBluetooth>(c, std::make_unique<TransporteMemoriaEletro>())};
  for (const auto& e : objetos) {
    EXPECT_EQ(e->Amplitude1mV(), 384);
    EXPECT_EQ(e->Config().LimiteAmostra, 32767);
    EXPECT_EQ(e->CodigoErro(), 0);
  }
}
