#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"
#include "TermiosSerial.h"
#include "TestEnv.h"
#include "VaComm.h"

namespace {

// Each test gets its own ports folder.
class VaCommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = TestEnv::NovaPasta() + "/portas";
    qputenv("VORAN_PORTAS", QFile::encodeName(pasta_));
  }
  void TearDown() override { qunsetenv("VORAN_PORTAS"); }
  QString pasta_;
};

// Runs the event loop until pred holds, without the sleeps of QTest::qWaitFor between turns.
template <typename Pred>
bool EsperaAte(Pred pred, int timeoutMs) {
  QElapsedTimer relogio;
  relogio.start();
  QTimer batida;  // wakes the loop so the deadline is seen
  batida.start(20);
  while (!pred()) {
    if (relogio.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

QByteArray DadosAleatorios(std::size_t n, unsigned semente) {
  std::mt19937 gerador(semente);
  QByteArray dados(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (auto& c : dados) c = static_cast<char>(gerador());
  return dados;
}

struct CasoRecepcao {
  int tamanhoFila;  // input queue of the port
  int porLeitura;   // bytes the handler takes per ReadBuf call
};

class VaCommRecepcao : public VaCommTest, public ::testing::WithParamInterface<CasoRecepcao> {};

}  // namespace

TEST_P(VaCommRecepcao, OneMegabyteInRandomChunksArrivesCompleteAndInOrderOnTheOwnerThread) {
  const CasoRecepcao caso = GetParam();
  PseudoTerminal linha(3);
  ASSERT_TRUE(linha.Valido());
  TVaComm porta;
  porta.SetPortNum(3);
  porta.SetBaudrate(460800);
  porta.SetReadBufSize(caso.tamanhoFila);
  ASSERT_TRUE(porta.Open()) << porta.TextoErro().toStdString();

  QByteArray recebido;
  int eventos = 0;
  bool foraDaThread = false;
  bool contagemErrada = false;
  porta.OnRxChar = [&](TVaComm* origem, int contagem) {
    ++eventos;
    foraDaThread |= QThread::currentThread() != origem->thread();
    contagemErrada |= contagem <= 0 || contagem > caso.tamanhoFila;
    std::vector<char> pedaco(static_cast<std::size_t>(caso.porLeitura));
    while (const int n = origem->ReadBuf(pedaco.data(), caso.porLeitura)) recebido.append(pedaco.data(), n);
  };
  QSignalSpy sinais(&porta, &TVaComm::RxChar);

  const QByteArray enviado = DadosAleatorios(1 << 20, 7);
  std::atomic<bool> escreveu{true};
  std::thread simulador([&] {
    std::mt19937 gerador(11);
    std::uniform_int_distribution<int> tamanho(1, 5000);
    for (qsizetype feito = 0; feito < enviado.size();) {
      const qsizetype n = std::min<qsizetype>(tamanho(gerador), enviado.size() - feito);
      if (!linha.EscreveBytes(enviado.constData() + feito, static_cast<std::size_t>(n))) {
        escreveu = false;
        return;
      }
      feito += n;
    }
  });
  const bool completo = EsperaAte([&] { return recebido.size() >= enviado.size(); }, 60000);
  simulador.join();
  ASSERT_TRUE(escreveu);
  ASSERT_TRUE(completo) << recebido.size() << " of " << enviado.size();
  EXPECT_TRUE(recebido == enviado);
  EXPECT_FALSE(foraDaThread);
  EXPECT_FALSE(contagemErrada);
  EXPECT_EQ(sinais.count(), eventos);
  EXPECT_GT(eventos, 0);
}

INSTANTIATE_TEST_SUITE_P(Filas, VaCommRecepcao,
                         ::testing::Values(CasoRecepcao{4096, 1 << 20}, CasoRecepcao{64, 7},
                                           CasoRecepcao{32768, 100}));

TEST_F(VaCommTest, WritesFromSeveralThreadsNeverInterleaveWithinOneCall) {
  PseudoTerminal linha(2);
  TVaComm porta;
  porta.SetPortNum(2);
  porta.SetBaudrate(460800);
  ASSERT_TRUE(porta.Open());

  constexpr int kThreads = 4, kBlocos = 40, kTamanho = 3000;
  constexpr std::size_t kTotal = std::size_t{kThreads} * kBlocos * kTamanho;
  QByteArray lido;
  std::thread leitor([&] { lido = linha.LeExato(kTotal, 60000); });
  std::atomic<int> falhas{0};
  std::vector<std::thread> escritores;
  for (int t = 0; t < kThreads; ++t)
    escritores.emplace_back([&, t] {
      for (int b = 0; b < kBlocos; ++b) {
        const QByteArray bloco(kTamanho, static_cast<char>('A' + t * kBlocos + b));
        if (porta.WriteBuf(bloco.constData(), kTamanho) != kTamanho) ++falhas;
      }
    });
  for (auto& e : escritores) e.join();
  leitor.join();
  EXPECT_EQ(falhas, 0);
  ASSERT_EQ(static_cast<std::size_t>(lido.size()), kTotal);
  std::vector<bool> visto(kThreads * kBlocos, false);
  for (qsizetype i = 0; i < lido.size(); i += kTamanho) {
    const QByteArray bloco = lido.mid(i, kTamanho);
    ASSERT_EQ(bloco.count(bloco.front()), kTamanho) << "block at " << i << " is mixed";
    const int id = static_cast<unsigned char>(bloco.front()) - 'A';
    ASSERT_FALSE(visto[id]);
    visto[id] = true;
  }
}

TEST_F(VaCommTest, TextAndBytesReachTheDeviceUnchanged) {
  PseudoTerminal linha(4);
  TVaComm porta;
  porta.SetPortNum(4);
  ASSERT_TRUE(porta.Open());
  // Bytes a cooked line would translate or swallow.
  const QByteArray bytes("\x02R\r\n\x00\x11\x13\x7f\xff", 9);
  EXPECT_EQ(porta.WriteText(bytes), bytes.size());
  EXPECT_EQ(linha.LeExato(9, 2000), bytes);
  ASSERT_TRUE(linha.Escreve(bytes));
  ASSERT_TRUE(EsperaAte([&] { return porta.ReadBufUsed() == bytes.size(); }, 5000));
  EXPECT_EQ(porta.ReadAll(), bytes);
}

TEST_F(VaCommTest, OpeningWhatIsNotAUsablePortFailsWithItsCode) {
  PseudoTerminal ocupada(6);
  TVaComm primeira;
  primeira.SetPortNum(6);
  ASSERT_TRUE(primeira.Open());
  QDir().mkpath(pasta_);
  ASSERT_EQ(::symlink("/nonexistent/ttyUSB9", QFile::encodeName(pasta_ + "/COM7").constData()), 0);
  QFile comum(pasta_ + "/COM8");
  ASSERT_TRUE(comum.open(QIODevice::WriteOnly));
  comum.close();

  struct Caso {
    const char* nome;
    int porta;
    QString dispositivo;
    int erro;
  };
  const Caso casos[] = {
      {"port zero", 0, {}, ERRO_SERIAL_PORTA_INVALIDA},
      {"negative port", -3, {}, ERRO_SERIAL_PORTA_INVALIDA},
      {"link to a missing device", 7, {}, ERRO_SERIAL_NAO_EXISTE},
      {"no link and no ttyS", 250, {}, ERRO_SERIAL_NAO_EXISTE},
      {"missing explicit device", 1, "/dev/nonexistent-tty", ERRO_SERIAL_NAO_EXISTE},
      {"not a terminal", 8, {}, ERRO_SERIAL_CONFIGURACAO},
      {"port in use", 6, {}, ERRO_SERIAL_ACESSO},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TVaComm porta;
    porta.SetPortNum(caso.porta);
    if (!caso.dispositivo.isEmpty()) porta.SetDeviceName(caso.dispositivo);
    EXPECT_FALSE(porta.Open());
    EXPECT_FALSE(porta.Active());
    EXPECT_EQ(porta.Handle(), -1);
    EXPECT_EQ(porta.UltimoErro(), caso.erro);
    EXPECT_FALSE(porta.TextoErro().isEmpty());
    EXPECT_EQ(porta.WriteBuf("x", 1), -1);
    EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_FECHADA);
    EXPECT_FALSE(porta.PurgeRead());
    EXPECT_FALSE(porta.PurgeWrite());
    EXPECT_EQ(porta.ReadBufUsed(), 0);
    porta.Close();
  }
  primeira.Close();
  TVaComm depois;
  depois.SetPortNum(6);
  EXPECT_TRUE(depois.Open()) << "closing frees the port";
  EXPECT_EQ(depois.UltimoErro(), ERRO_SERIAL_NENHUM);
}

TEST(TermiosSerial, BuildsARawLineWithTheRequestedFormat) {
  struct Caso {
    TLinhaSerial linha;
    speed_t velocidade;
    tcflag_t tamanho;
    bool paridade, impar, duasParadas;
  };
  const Caso casos[] = {
      {{9600, 8, TParidade::Nenhuma, 1}, B9600, CS8, false, false, false},
      {{4800, 8, TParidade::Par, 1}, B4800, CS8, true, false, false},
      {{4800, 8, TParidade::Impar, 1}, B4800, CS8, true, true, false},
      {{1200, 7, TParidade::Impar, 1}, B1200, CS7, true, true, false},
      {{38400, 7, TParidade::Par, 2}, B38400, CS7, true, false, true},
      {{460800, 8, TParidade::Nenhuma, 2}, B460800, CS8, false, false, true},
      {{230400, 8, TParidade::Nenhuma, 1}, B230400, CS8, false, false, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.linha.baud);
    termios t{};
    t.c_lflag = ECHO | ICANON | ISIG;
    t.c_iflag = ICRNL | IXON;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CRTSCTS | PARODD;
    ASSERT_TRUE(MontaTermios(caso.linha, t));
    EXPECT_EQ(cfgetispeed(&t), caso.velocidade);
    EXPECT_EQ(cfgetospeed(&t), caso.velocidade);
    EXPECT_EQ(t.c_cflag & CSIZE, caso.tamanho);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, caso.paridade);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, caso.impar);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, caso.duasParadas);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  for (const TLinhaSerial recusada :
       {TLinhaSerial{12345, 8, TParidade::Nenhuma, 1}, TLinhaSerial{921600, 8, TParidade::Nenhuma, 1},
        TLinhaSerial{9600, 6, TParidade::Nenhuma, 1}, TLinhaSerial{9600, 8, TParidade::Nenhuma, 3}}) {
    termios t{};
    t.c_cflag = CS5;
    EXPECT_FALSE(MontaTermios(recusada, t)) << recusada.baud;
    EXPECT_EQ(t.c_cflag, tcflag_t{CS5}) << "untouched";
  }
}

TEST_F(VaCommTest, LineSettingsReachTheDeviceAtOpenAndAtOnceWhileOpen) {
  PseudoTerminal linha(5);
  TVaComm porta;
  porta.SetPortNum(5);
  porta.SetBaudrate(4800);
  porta.SetParity(TParidade::Impar);
  porta.SetStopbits(2);
  porta.SetDatabits(7);
  ASSERT_TRUE(porta.Open());
  // A pseudo-terminal keeps the speed, the stop bits and the parity sense (it forces 8N).
  termios t = linha.TermiosEscravo();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & PARODD, 0u);
  EXPECT_EQ(t.c_lflag & ECHO, 0u);

  porta.SetBaudrate(460800);
  porta.SetParity(TParidade::Par);
  porta.SetStopbits(1);
  t = linha.TermiosEscravo();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B460800});
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_cflag & PARODD, 0u);
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_NENHUM);

  porta.SetBaudrate(12345);
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_CONFIGURACAO);
  EXPECT_TRUE(porta.Active());
  t = linha.TermiosEscravo();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B460800}) << "a refused rate leaves the line as it was";

  porta.Close();
  EXPECT_FALSE(porta.Open()) << "the refused rate is still set";
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_CONFIGURACAO);
  EXPECT_FALSE(porta.Active());
}

// A pseudo-terminal refuses a parity that would change nothing else (it keeps none): a port
// reopened with the parity it already had, or given it while open, stays usable.
TEST_F(VaCommTest, AParityThePseudoTerminalCannotHoldDoesNotFailTheLine) {
  PseudoTerminal linha(5);
  TVaComm porta;
  porta.SetPortNum(5);
  porta.SetParity(TParidade::Par);
  ASSERT_TRUE(porta.Open());
  porta.Close();
  ASSERT_TRUE(porta.Open()) << porta.TextoErro().toStdString();
  porta.SetParity(TParidade::Nenhuma);
  porta.SetParity(TParidade::Par);
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_NENHUM);
  EXPECT_EQ(porta.WriteBuf("ok", 2), 2);
  porta.Close();
}

TEST(TermiosSerial, ALineKeptButForItsCharacterFormatIsTheRequestedOne) {
  termios pedida{};
  ASSERT_TRUE(MontaTermios({9600, 7, TParidade::Par, 1}, pedida));
  termios atual = pedida;
  atual.c_cflag = (atual.c_cflag & ~(CSIZE | PARENB)) | CS8;
  EXPECT_TRUE(LinhaMantidaSemFormato(pedida, atual));
  termios outra = atual;
  cfsetospeed(&outra, B4800);
  EXPECT_FALSE(LinhaMantidaSemFormato(pedida, outra)) << "speed";
  outra = atual;
  outra.c_cflag |= CSTOPB;
  EXPECT_FALSE(LinhaMantidaSemFormato(pedida, outra)) << "stop bits";
  outra = atual;
  outra.c_lflag |= ECHO;
  EXPECT_FALSE(LinhaMantidaSemFormato(pedida, outra)) << "echo";
}

TEST_F(VaCommTest, ModemLinesRefusedByAPseudoTerminalDoNotFailTheOpen) {
  PseudoTerminal linha(9);
  TVaComm porta;
  porta.SetPortNum(9);
  porta.SetDTR(true);
  porta.SetRTS(false);
  ASSERT_TRUE(porta.Open()) << porta.TextoErro().toStdString();
  porta.SetDTR(false);
  porta.SetRTS(true);
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_NENHUM);
  EXPECT_EQ(porta.WriteText("ok"), 2);
  EXPECT_EQ(linha.LeExato(2, 2000), "ok");
}

TEST_F(VaCommTest, PurgeReadDropsQueuedAndPendingInput) {
  PseudoTerminal linha(3);
  TVaComm porta;
  porta.SetPortNum(3);
  porta.SetReadBufSize(8);
  ASSERT_TRUE(porta.Open());
  int eventos = 0;
  porta.OnRxChar = [&](TVaComm*, int) { ++eventos; };
  // 8 bytes fill the queue, the rest waits in the line.
  ASSERT_TRUE(linha.Escreve(QByteArray(100, 'v')));
  ASSERT_TRUE(EsperaAte([&] { return porta.ReadBufUsed() == 8; }, 5000));
  EXPECT_TRUE(porta.PurgeRead());
  EXPECT_EQ(porta.ReadBufUsed(), 0);
  QCoreApplication::processEvents();
  const int antes = eventos;
  ASSERT_TRUE(linha.Escreve("novo"));
  ASSERT_TRUE(EsperaAte([&] { return eventos > antes; }, 5000));
  EXPECT_EQ(porta.ReadAll(), "novo");
  EXPECT_TRUE(porta.PurgeWrite());
}

TEST_F(VaCommTest, AVanishedDeviceIsReportedAndWritesFail) {
  PseudoTerminal linha(3);
  TVaComm porta;
  porta.SetPortNum(3);
  ASSERT_TRUE(porta.Open());
  ASSERT_TRUE(linha.Escreve("ab"));
  ASSERT_TRUE(EsperaAte([&] { return porta.ReadBufUsed() == 2; }, 5000));
  EXPECT_FALSE(porta.LinhaPerdida());
  linha.Desliga();
  ASSERT_TRUE(EsperaAte([&] { return porta.LinhaPerdida(); }, 5000));
  EXPECT_EQ(porta.ReadAll(), "ab") << "what arrived before stays readable";
  EXPECT_EQ(porta.WriteText("x"), -1);
  EXPECT_EQ(porta.UltimoErro(), ERRO_SERIAL_ES);
  EXPECT_FALSE(porta.PurgeWrite());
  EXPECT_TRUE(porta.Active());
  porta.Close();
  EXPECT_FALSE(porta.Active());
  EXPECT_FALSE(porta.LinhaPerdida());
}

TEST_F(VaCommTest, CloseInsideTheHandlerAndDestructionWithEventsQueuedAreSafe) {
  PseudoTerminal linha(3);
  {
    TVaComm porta;
    porta.SetPortNum(3);
    ASSERT_TRUE(porta.Open());
    int chamadas = 0;
    porta.OnRxChar = [&](TVaComm* origem, int) {
      ++chamadas;
      origem->Close();
    };
    ASSERT_TRUE(linha.Escreve("abc"));
    ASSERT_TRUE(EsperaAte([&] { return chamadas > 0; }, 5000));
    EXPECT_FALSE(porta.Active());
    ASSERT_TRUE(porta.Open()) << "reopens after closing in its handler";
    porta.OnRxChar = nullptr;
  }
  auto porta = std::make_unique<TVaComm>();
  porta->SetPortNum(3);
  ASSERT_TRUE(porta->Open());
  bool chamado = false;
  porta->OnRxChar = [&](TVaComm*, int) { chamado = true; };
  ASSERT_TRUE(linha.Escreve("abc"));
  // Wait without running the event loop, so the receive event stays queued.
  for (int i = 0; i < 500 && porta->ReadBufUsed() < 3; ++i) ::usleep(2000);
  ASSERT_EQ(porta->ReadBufUsed(), 3);
  porta.reset();
  QCoreApplication::processEvents();
  EXPECT_FALSE(chamado);
}

TEST_F(VaCommTest, PortNumbersMapThroughThePortsFolder) {
  QDir().mkpath(pasta_);
  ASSERT_EQ(::symlink("/dev/ttyUSB0", QFile::encodeName(pasta_ + "/COM3").constData()), 0);
  ASSERT_EQ(::symlink("/dev/ttyACM1", QFile::encodeName(pasta_ + "/com12").constData()), 0);
  EXPECT_EQ(PastaPortas(), pasta_);
  EXPECT_EQ(DispositivoDaPorta(3), pasta_ + "/COM3");
  EXPECT_EQ(DispositivoDaPorta(12), pasta_ + "/com12");
  EXPECT_EQ(DispositivoDaPorta(1), "/dev/ttyS0");
  EXPECT_EQ(DispositivoDaPorta(16), "/dev/ttyS15");
  EXPECT_EQ(DispositivoDaPorta(0), QString());
  EXPECT_EQ(DispositivoDaPorta(-1), QString());
  QStringList presentes = PortasPresentes();
  presentes.sort();
  EXPECT_EQ(presentes, QStringList({"COM3", "com12"}));

  qunsetenv("VORAN_PORTAS");
  EXPECT_EQ(PastaPortas(),
            QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Dravolen/Voran FB/portas"));
}

TEST_F(VaCommTest, PurgeReadFromAnotherThreadWhileDataStreamsInKeepsTheLine) {
  PseudoTerminal linha(3);
  TVaComm porta;
  porta.SetPortNum(3);
  porta.SetBaudrate(460800);
  ASSERT_TRUE(porta.Open());
  std::atomic<bool> parar{false};
  std::thread fonte([&] {
    const QByteArray bloco(64, 'd');
    while (!parar) linha.Escreve(bloco, 200);
  });
  std::atomic<int> recusas{0};
  std::thread limpador([&] {
    for (int i = 0; i < 20000 && !porta.LinhaPerdida(); ++i)
      if (!porta.PurgeRead()) ++recusas;
  });
  limpador.join();
  parar = true;
  fonte.join();
  EXPECT_FALSE(porta.LinhaPerdida());
  EXPECT_EQ(recusas, 0);
  EXPECT_EQ(porta.WriteText("ok"), 2);
  EXPECT_EQ(linha.LeExato(2, 2000), "ok");
}

TEST_F(VaCommTest, AWriteLargerThanTheLineBufferWaitsForRoomAndCompletes) {
  PseudoTerminal linha(3);
  TVaComm porta;
  porta.SetPortNum(3);
  ASSERT_TRUE(porta.Open());
  const QByteArray dados = DadosAleatorios(1 << 20, 7);
  QByteArray recebido;
  std::thread leitor([&] {
    // Nobody reads at first: the writer meets a full line (EAGAIN, partial writes).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recebido = linha.LeExato(static_cast<std::size_t>(dados.size()), 20000);
  });
  EXPECT_EQ(porta.WriteText(dados), dados.size());
  leitor.join();
  EXPECT_EQ(recebido, dados);
  EXPECT_FALSE(porta.LinhaPerdida());
}
