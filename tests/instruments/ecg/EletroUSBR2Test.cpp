#include <gtest/gtest.h>

#include "ApoioEletro.h"
#include "ProgressoVisto.h"
#include "SimModuloUSBR2.h"
#include "TCommEletroUSBR2Express.h"
#include "TEletroUSBR2.h"

namespace {
// The module's bytes go in turn by turn on the test's thread; the acquisition thread sleeps after its first
// empty turn. What the object writes is in the link.
class R2Sincrono : public TEletroUSBR2 {
 public:
  explicit R2Sincrono(std::unique_ptr<TransporteMemoriaEletro> t, int derivacoes = 13)
      : TEletroUSBR2(Config(), std::move(t)) {
    SetTempos(0, 0);
    NumeroDeCanais = derivacoes;
  }
  static TConfiguracaoEletro Config() {
    TConfiguracaoEletro c = ConfigEletro(600);
    c.IntervaloLeitura = 1 << 30;
    return c;
  }
  void Turno(const QByteArray& b) {
    std::lock_guard<std::recursive_mutex> trava(turno_);
    fifo_.Escreve(b.constData(), static_cast<int>(b.size()));
    ProcessaPacotes();
  }
};

struct R2ComLink {
  explicit R2ComLink(int derivacoes = 13) {
    auto t = std::make_unique<TransporteMemoriaEletro>();
    link = t.get();
    e = std::make_unique<R2Sincrono>(std::move(t), derivacoes);
    e->SetJanelaNotificada(&janela);
  }
  TransporteMemoriaEletro* link;
  ColetorEventos janela;
  std::unique_ptr<R2Sincrono> e;
};

QByteArray QuadrosComStatus(int status, int n) {
  QByteArray q;
  for (int k = 0; k < n; ++k) q += SimModuloUSBR2::Quadro(status, {});
  return q;
}
}  // namespace

// The status word of the 1200th frame is evaluated: what is posted, the flags and the command to the module.
TEST(EletroUSBR2, AvaliacaoDoStatus) {
  struct Caso {
    int status, derivacoes, postado;
    bool todos, saturacao;
    const char* comando;
  };
  const Caso casos[] = {
      {0x1234, 13, 0x8234, false, true, "J"},  {0x0FF0, 12, 0x0FF0, true, true, ""},
      {0x8000, 13, 0x8000, false, false, "J"}, {0x8000, 12, 0x0000, false, false, ""},
      {0x8000, 3, 0x0000, false, false, ""},   {0x1000, 13, 0x8000, false, false, "J"},
      {0x1000, 12, 0x8000, false, false, "J"}, {0x1000, 3, 0x8000, false, false, "J"},
      {0x1000, 1, 0x8000, false, false, "J"},  {0x2000, 1, 0x0000, false, false, ""},
      {0x0008, 13, 0x0008, false, false, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status << " " << std::dec << c.derivacoes);
    R2ComLink r(c.derivacoes);
    r.e->Comando(ComandoIniciar);
    r.link->PegaEscritos();
    r.e->Turno(QuadrosComStatus(c.status, 1200));
    EXPECT_EQ(r.janela.Valores(EventoEletrodos), std::vector<int>{c.postado});
    EXPECT_EQ(r.e->StatusEletrodos, c.postado);
    EXPECT_EQ(r.e->TodosEletrodosSoltos != 0, c.todos);
    EXPECT_EQ(r.e->Saturacao != 0, c.saturacao);
    EXPECT_EQ(r.link->PegaEscritos().toStdString(), c.comando);
  }
}

// First evaluation after 1200 frames, then every 300; 'J' and 'K' only when the lead-off state changes.
TEST(EletroUSBR2, StatusACada300QuadrosEJKSoNaMudanca) {
  R2ComLink r;
  r.e->Comando(ComandoIniciar);
  r.link->PegaEscritos();
  r.e->Turno(QuadrosComStatus(0x1000, 1199));
  EXPECT_EQ(r.janela.Conta(EventoEletrodos), 0);
  r.e->Turno(QuadrosComStatus(0x1000, 1));
  EXPECT_EQ(r.janela.Conta(EventoEletrodos), 1);
  r.e->Turno(QuadrosComStatus(0x1000, 299));
  EXPECT_EQ(r.janela.Conta(EventoEletrodos), 1);
  r.e->Turno(QuadrosComStatus(0x1000, 1));
  EXPECT_EQ(r.janela.Conta(EventoEletrodos), 2);
  EXPECT_EQ(r.link->PegaEscritos(), "J");
  r.e->Turno(QuadrosComStatus(0, 300));
  EXPECT_EQ(r.janela.Valores(EventoEletrodos), (std::vector<int>{0x8000, 0x8000, 0}));
  EXPECT_EQ(r.link->PegaEscritos(), "K");
  // A frame split across turns anywhere counts once.
  const QByteArray q = QuadrosComStatus(0x1000, 300);
  for (int p = 0; p < q.size(); p += 7) r.e->Turno(q.mid(p, 7));
  r.e->Turno(QuadrosComStatus(0x1000, 1));
  EXPECT_EQ(r.janela.Valores(EventoEletrodos).back(), 0x8000);
  EXPECT_EQ(r.link->PegaEscritos(), "J");
  EXPECT_EQ(r.e->AmostrasProcessadas(), 1200 + 300 + 300 + 300 + 1);
}

// In simulator or baseline mode the evaluation posts 0 and clears a lead-off state with one 'K'.
TEST(EletroUSBR2, SimuladorOuBasePostaZeroEUmK) {
  for (int modo : {ComandoSimulador, ComandoBaseLigada}) {
    R2ComLink r;
    r.e->Comando(ComandoIniciar);
    r.e->Turno(QuadrosComStatus(0x1000, 1200));
    r.e->Comando(modo);
    r.link->PegaEscritos();
    r.e->Turno(QuadrosComStatus(0x1FF4, 600));
    EXPECT_EQ(r.janela.Valores(EventoEletrodos), (std::vector<int>{0x8000, 0, 0})) << modo;
    EXPECT_EQ(r.link->PegaEscritos(), "K") << modo;
    EXPECT_EQ(r.e->TodosEletrodosSoltos, 0);
    EXPECT_EQ(r.e->Saturacao, 0);
  }
}

// The calibration reply in one read or split into reads of any size gives the same offsets and gains.
TEST(EletroUSBR2, RespostaDeCalibracaoEmLeiturasDeQualquerTamanho) {
  const std::array<int, 9> offsets{1, -2, 3, -4, 5, -6, 7, -8, 300};
  const std::array<int, 9> ganhos{328, 164, 656, 328, 100, 328, 329, 1, 65535};
  for (unsigned tamanho : {0u, 1u, 17u, 18u, 35u}) {
    SCOPED_TRACE(tamanho);
    R2ComLink r;
    r.link->LimitaLeitura(tamanho);
    r.link->Empurra(SimModuloUSBR2::RespostaCalibracao(offsets, ganhos));
    ProgressoVisto progresso;
    r.e->Calibra();
    EXPECT_EQ(r.e->CodigoErro(), 0);
    EXPECT_EQ(r.link->PegaEscritos(), "T");
    for (int i = 0; i < 9; ++i) {
      const int canal = CanaisRecebidos[i];
      EXPECT_EQ(r.e->Offset(canal), offsets[static_cast<std::size_t>(i)]) << canal;
      EXPECT_EQ(r.e->Ganho(canal), 21495808 / ganhos[static_cast<std::size_t>(i)]) << canal;
    }
    EXPECT_EQ(r.e->Ganho(0), 65536);
    EXPECT_EQ(r.e->Ganho(1), 131072);
    // Two gauge steps per word.
    ASSERT_FALSE(progresso.Posicoes.empty());
    EXPECT_EQ(progresso.Posicoes.back(), 30 + 2 * 18);
  }
}

TEST(EletroUSBR2, PalavraDeGanhoZeroDaCodigo8) {
  R2ComLink r;
  r.link->Empurra(SimModuloUSBR2::RespostaCalibracao({}, {328, 328, 0, 328, 328, 328, 328, 328, 328}));
  r.e->Calibra();
  EXPECT_EQ(r.e->CodigoErro(), ErroCalibracao);
  EXPECT_EQ(r.e->Ganho(1), 65536);
}

// With no filters (the mains filter still delays) a frame's samples reach the rings as they came (scaled by
// the gains), in channel order.
TEST(EletroUSBR2, QuadroArmazenadoComGanhoUnitario) {
  R2ComLink r;
  r.link->Empurra(SimModuloUSBR2::RespostaCalibracao({}, {328, 328, 328, 328, 328, 328, 328, 328, 164}));
  r.e->Calibra();
  ASSERT_EQ(r.e->CodigoErro(), 0);
  r.e->SetFiltroRede(false);
  r.e->SetFiltroMuscular(false);
  r.e->Comando(ComandoIniciar);
  const auto valoresNoAnel = [&r](int canal) {
    std::vector<int> v;
    for (int i = 0; i < r.e->PosicaoEscrita(); ++i)
      if (r.e->Anel(canal)[i] != 0) v.push_back(r.e->Anel(canal)[i]);
    return v;
  };
  r.e->Turno(QByteArray::fromHex("55AA34128001") + QByteArray(16, '\0') + QuadrosComStatus(0, 600));
  EXPECT_EQ(valoresNoAnel(0), std::vector<int>{384});
  EXPECT_EQ(valoresNoAnel(6), std::vector<int>{});
  r.e->Turno(SimModuloUSBR2::Quadro(0, {1, 2, 3, 4, 5, 6, 7, 8, 20000}) + QuadrosComStatus(0, 600));
  const int esperado[13] = {1, 2, 0, 0, 0, 0, 3, 4, 5, 6, 7, 8, 32767};
  for (int c : CanaisRecebidos) EXPECT_EQ(valoresNoAnel(c).back(), esperado[c]) << c;
  const int antes = r.e->PosicaoEscrita();
  r.e->Comando(ComandoBaseLigada);
  r.e->Turno(SimModuloUSBR2::Quadro(0, {100, 100, 100, 100, 100, 100, 100, 100, 100}) +
             QuadrosComStatus(0, 600));
  for (int c : CanaisRecebidos)
    for (int i = antes; i < r.e->PosicaoEscrita(); ++i) ASSERT_EQ(r.e->Anel(c)[i], 0) << c;
  EXPECT_EQ(r.e->AmostrasProcessadas(), 1803);
}

// A failed connect step leaves the object refusing every command: nothing reaches the module.
TEST(EletroUSBR2, ComandoComErroNaoEscreveNada) {
  R2ComLink r;
  r.e->Sincroniza();
  ASSERT_EQ(r.e->CodigoErro(), ErroSincronizacao);
  r.link->PegaEscritos();
  for (int c : {ComandoIniciar, ComandoSinalNormal, ComandoBaseLigada, ComandoEletrodoSolto, ComandoSimulador,
                ComandoAposSincronia, ComandoParar})
    r.e->Comando(c);
  EXPECT_EQ(r.e->CodigoErro(), ErroSincronizacao);
  EXPECT_TRUE(r.link->PegaEscritos().isEmpty());
  EXPECT_FALSE(r.e->AquisicaoRodando());
}

// The handshake counts 'i' echoes; the version is the reply up to its zero byte; 'M' must be answered 'm'.
TEST(EletroUSBR2, SincroniaVersaoEInformacoes) {
  R2ComLink r;
  r.link->Empurra(QByteArray(20, 'i') + QByteArray("V2.05\0xyz", 9));
  r.e->Sincroniza();
  EXPECT_EQ(r.e->CodigoErro(), 0);
  EXPECT_EQ(r.e->GetFWVersion(), "V2.05");
  EXPECT_EQ(r.link->PegaEscritos(), QByteArray(20, 'I') + "V");
  r.link->Empurra("x");
  r.e->LeInformacoes();
  EXPECT_EQ(r.e->CodigoErro(), ErroTempoInformacoes);
}

// The link pulses latch bit 0 at open and on a reconnect; when the module is gone it reopens, then has the
// device restarted and opens again. No module: 255.
TEST(EletroUSBR2, LinkComPulsoDeLatchEReinicio) {
  auto sim = std::make_unique<SimModuloUSBR2>();
  int reinicios = 0;
  TCommEletroUSBR2Express link(
      [&](const QString& v, const QString& p) {
        EXPECT_EQ(v, "3f2a");
        EXPECT_EQ(p, "0006");
        ++reinicios;
        sim = std::make_unique<SimModuloUSBR2>();
        return true;
      },
      10);
  ASSERT_EQ(link.Abre(), 0);
  EXPECT_EQ(link.NumeroDeSerie(), "DVW USBR2 2001");
  EXPECT_EQ(sim->Reinicios(), 1);
  EXPECT_EQ(link.Reconecta(), 0);
  EXPECT_EQ(sim->Reinicios(), 2);
  EXPECT_EQ(reinicios, 0);
  sim.reset();
  EXPECT_EQ(link.Reconecta(), 0);
  EXPECT_EQ(reinicios, 1);
  EXPECT_EQ(sim->Reinicios(), 1);
  ASSERT_EQ(link.EscreveByte('M'), 0);
  std::uint8_t b = 0;
  unsigned lidos = 0;
  link.LeComPrazo(&b, 1, lidos, 1000);
  EXPECT_EQ(b, 'm');
  sim.reset();
  link.Fecha();
  EXPECT_EQ(link.Abre(), 255);
}
