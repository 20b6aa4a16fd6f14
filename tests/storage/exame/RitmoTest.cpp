/*
 * Follows rhythm strips from raw samples to the temporary file, into the RITMO table and back.
 * TRitmoOnLine collects samples through AdicionaAmostra; a completed strip gets its measurements,
 * is handed over by PublicaFaixa and is written by GravaRegistro. TRitmoOffLine reads the records
 * through the recorder's handle or from the table. Recording needs GravaCabecalho and then
 * IniciaGravacao before samples count. Samples and measurements are formulas of the strip number,
 * so a record can be checked by computing it again. The sampling rate set by UsaTaxa is shared by
 * the tests, so those that raise it to 600 put 300 back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"

namespace {

// The last term runs from -20 to 19, less than the step of 50 between leads, and the leads
// together span less than the 1000 between strips, so a misplaced sample shows up as a wrong
// value. Strip 2, lead 1, sample 45 gives 2000 + 50 + 5 - 20 = 2035.
int16_t Amostra(int faixa, int canal, int i) {
  return static_cast<int16_t>(faixa * 1000 + canal * 50 + i % 40 - 20);
}

// The measurements the acquisition thread gives strip k.
void Mede(TRitmoOnLine& r, int k) {
  // Everything depends on k alone, which lets ConfereFaixa rebuild the expected values by calling
  // this on a scratch recorder.
  r.FC = 60 + k;
  r.CanalRitmo = k % 13;
  r.Minutos = k;
  r.Segundos = 7 * k % 60;
  r.SegundosTotal = 7 * k;
  r.Fase = 30;
  // Negative for the first eight strips, so the sign has to survive storage.
  r.Estagio = k - 8;
  // The fractions used here and below are multiples of 1/8, which float holds exactly, so the
  // comparisons can ask for equality.
  r.Velocidade = 1.5f + static_cast<float>(k);
  r.Elevacao = 0.25f * static_cast<float>(k);
  r.Filtro60Hz = k % 2;
  r.FiltroMuscular = 1 - k % 2;
  for (int c = 0; c < CanaisRitmo; ++c) {
    r.Sensibilidades[c] = c % 3;
    r.AmplitudeR[c] = 1.25f * static_cast<float>(c + k);
    r.NivelPTJ[c] = -0.5f * static_cast<float>(c);
    r.NivelST[c] = 0.125f * static_cast<float>(k - c);
    r.InclinacaoST[c] = static_cast<float>(c * k) / 8;
    // i is unsigned, so a negative sum wraps before the cast brings it back: strip 0, lead 1, i 0
    // ends as -7.
    for (std::size_t i = 0; i < r.Medias[c].size(); ++i)
      r.Medias[c][i] = static_cast<int16_t>(k * 100 - c * 7 + i);
  }
}

// Feeds n samples of strip numbering starting at *faixa; on each completed
// strip fills its measurements and hands it over. Returns strips completed.
int Alimenta(TRitmoOnLine& r, int n, int& faixa, int& i) {
  // One slot per lead is enough, because each sample is handed over at index 0 before the next
  // overwrites it.
  std::array<std::vector<int16_t>, CanaisRitmo> anel;
  const int s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
  for (auto& canal : anel) canal.resize(1);
  std::array<const int16_t*, CanaisRitmo> ponteiros{};
  int completas = 0;
  for (int j = 0; j < n; ++j) {
    for (int c = 0; c < CanaisRitmo; ++c) {
      anel[c][0] = Amostra(faixa, c, i);
      ponteiros[c] = anel[c].data();
    }
    // True means this sample completed the strip. The measurements must be in r before
    // PublicaFaixa, since that call hands the strip over together with them.
    if (r.AdicionaAmostra(ponteiros.data(), 0)) {
      Mede(r, faixa);
      r.PublicaFaixa();
      ++completas;
      ++faixa;
      i = 0;
    } else if (r.FaixaAtiva) {
      // Samples offered while no strip is being filled do not advance i, so the first recorded
      // sample has index 0. As faixa and i belong to the caller, a strip can be fed over several
      // calls.
      i = (i + 1) % s;
    }
  }
  return completas;
}

// Must run at the sampling rate of the recording, because the size of Medias follows it. The
// scratch recorder gets a folder of its own, since a starting recorder removes the rhythm file it
// finds in its folder. The exam number is not compared here, as it comes from the header or the
// table row and not from k.
void ConfereFaixa(const TRitmoOffLine& l, int k) {
  TRitmoOnLine esperado(TestEnv::NovaPasta() + "/");
  Mede(esperado, k);
  EXPECT_EQ(l.FC, esperado.FC);
  EXPECT_EQ(l.CanalRitmo, esperado.CanalRitmo);
  EXPECT_EQ(l.Minutos, esperado.Minutos);
  EXPECT_EQ(l.Segundos, esperado.Segundos);
  EXPECT_EQ(l.SegundosTotal, esperado.SegundosTotal);
  EXPECT_EQ(l.Fase, esperado.Fase);
  EXPECT_EQ(l.Estagio, esperado.Estagio);
  EXPECT_EQ(l.Velocidade, esperado.Velocidade);
  EXPECT_EQ(l.Elevacao, esperado.Elevacao);
  EXPECT_EQ(l.Filtro60Hz, esperado.Filtro60Hz);
  EXPECT_EQ(l.FiltroMuscular, esperado.FiltroMuscular);
  EXPECT_EQ(l.Sensibilidades, esperado.Sensibilidades);
  EXPECT_EQ(l.AmplitudeR, esperado.AmplitudeR);
  EXPECT_EQ(l.NivelPTJ, esperado.NivelPTJ);
  EXPECT_EQ(l.NivelST, esperado.NivelST);
  EXPECT_EQ(l.InclinacaoST, esperado.InclinacaoST);
  EXPECT_EQ(l.Medias, esperado.Medias);
  // The ASSERT leaves the helper at the first wrong sample instead of reporting thousands of them.
  for (int c = 0; c < CanaisRitmo; ++c)
    for (std::size_t i = 0; i < l.AmostrasCompletas[c].size(); ++i)
      ASSERT_EQ(l.AmostrasCompletas[c][i], Amostra(k, c, static_cast<int>(i)))
          << "faixa " << k << " canal " << c;
}

QByteArray Conteudo(const QString& nome) {
  QFile arquivo(nome);
  arquivo.open(QIODevice::ReadOnly);
  return arquivo.readAll();
}

TEST(RitmoArquivoTest, LeiauteExatoEIdaEVoltaEmCadaTaxa) {
  struct Caso {
    int taxa, s, m, r;
  };
  // A record holds two bytes for each strip sample and averaged sample of 13 leads, plus 298 bytes
  // of other measurements: 2 * 13 * (2200 + 240) + 298 = 63738, and 2 * 13 * (4400 + 480) + 298 =
  // 127178.
  for (const Caso& caso : {Caso{300, 2200, 240, 63738}, Caso{600, 4400, 480, 127178}}) {
    SCOPED_TRACE(caso.taxa);
    UsaTaxa(caso.taxa);
    const QString pasta = TestEnv::NovaPasta() + "/";
    TRitmoOnLine r(pasta);
    ASSERT_EQ(r.TamanhoRegistro(), caso.r);
    ASSERT_EQ(TamanhoRegistroRitmo(caso.s, caso.m), caso.r);
    r.GravaCabecalho(4711);
    ASSERT_TRUE(r.ArquivoAberto);
    r.IniciaGravacao();
    int faixa = 0, i = 0;
    ASSERT_EQ(Alimenta(r, 3 * caso.s, faixa, i), 3);
    // A single call writes all the strips waiting, here three.
    ASSERT_TRUE(r.GravaRegistro());
    EXPECT_EQ(r.NumeroRegistros, 3);

    const QByteArray bytes = Conteudo(r.NomeArquivo());
    ASSERT_EQ(bytes.size(), 4 + 3 * caso.r);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData()), 4711);
    // The 4 bytes skipped are the exam number. Inside a record the samples lie lead after lead,
    // two bytes each, so at 300 samples/s lead 1 begins 4400 bytes in.
    const char* registro2 = bytes.constData() + 4 + 2 * caso.r;
    EXPECT_EQ(qFromLittleEndian<int16_t>(registro2), Amostra(2, 0, 0));
    EXPECT_EQ(qFromLittleEndian<int16_t>(registro2 + 2 * caso.s), Amostra(2, 1, 0));
    const char* cauda = registro2 + caso.r - 10;  // FC, the two filters, the rhythm channel
    // Mede(r, 2) gives these: 60 + 2, an even strip with Filtro60Hz 0 and FiltroMuscular 1, and
    // lead 2. They take 4 + 1 + 1 + 4 = 10 bytes.
    EXPECT_EQ(qFromLittleEndian<int32_t>(cauda), 62);
    EXPECT_EQ(cauda[4], 0);
    EXPECT_EQ(cauda[5], 1);
    EXPECT_EQ(qFromLittleEndian<int32_t>(cauda + 6), 2);

    // The reader works on the recorder's own handle, so r has to stay alive and keep its file
    // while records are read.
    TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
    ASSERT_TRUE(leitor.RegistroValido);
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(leitor.LeRegistro(k));
      EXPECT_EQ(leitor.NumeroExame, 4711);
      ConfereFaixa(leitor, k);
    }
    EXPECT_FALSE(leitor.LeRegistro(leitor.NumeroRegistros));
  }
  UsaTaxa(300);
}

TEST(RitmoArquivoTest, PastaPrivadaEArquivoSoDoUsuario) {
  UsaTaxa(300);
  const QString pasta = TestEnv::NovaPasta() + "/";
  TRitmoOnLine r(pasta);
  r.GravaCabecalho(1);
  ASSERT_TRUE(r.ArquivoAberto);
  const QFileInfo arquivo(r.NomeArquivo());
  EXPECT_EQ(arquivo.fileName(), "RITQZN.TMP");
  EXPECT_NE(arquivo.absolutePath() + "/", pasta);
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(arquivo.absolutePath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(QFile::encodeName(r.NomeArquivo()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A folder of that name open to others is not used.
  const QString outra = TestEnv::NovaPasta() + "/";
  const QString privada = outra + QString("voran-%1").arg(getuid());
  ASSERT_EQ(mkdir(QFile::encodeName(privada).constData(), 0777), 0);
  // mkdir has its mode cut down by the process umask, for example to 0755, so the open permissions
  // are set again explicitly.
  chmod(QFile::encodeName(privada).constData(), 0777);
  TRitmoOnLine aberta(outra);
  aberta.GravaCabecalho(1);
  EXPECT_FALSE(aberta.ArquivoAberto);
  // Without an open file, arming must have no effect, so no strip is begun that could not be
  // written.
  aberta.IniciaGravacao();
  EXPECT_FALSE(aberta.FaixaAtiva);

  r.ApagaArquivo();
  EXPECT_FALSE(QFile::exists(r.NomeArquivo()));
  EXPECT_EQ(r.GetHandle(), 0);
}

// Messages of the program seen by a test while it lives.
class MensagensCapturadas {
 public:
  MensagensCapturadas() {
    // Set before the handler is installed, because the handler reaches the object through this
    // pointer.
    atual_ = this;
    // Qt takes a plain function pointer, so the lambda cannot capture this. That is why atual_ is
    // static and why one capture at a time may exist.
    anterior_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& texto) {
      atual_->textos << texto;
    });
  }
  ~MensagensCapturadas() {
    // The previous handler goes back first; clearing atual_ before that would leave a message
    // arriving in between with a null pointer.
    qInstallMessageHandler(anterior_);
    atual_ = nullptr;
  }
  QStringList textos;

 private:
  static inline MensagensCapturadas* atual_ = nullptr;
  QtMessageHandler anterior_;
};

// The rhythm file of an exam lost with its program goes at the next start, and one log line
// names it; the recorder's own file, deleted as it starts over, is not reported.
TEST(RitmoArquivoTest, ArquivoDeUmExamePerdidoRemovidoComUmaLinhaNoLog) {
  UsaTaxa(300);
  const QString pasta = TestEnv::NovaPasta() + "/";
  QString perdido;
  {
    // Lives just long enough to tell the path. Its private folder has to remain afterwards, since
    // the leftover file is then written there by hand.
    TRitmoOnLine anterior(pasta);
    perdido = anterior.NomeArquivo();
  }
  QFile sobra(perdido);
  ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
  sobra.write(QByteArray(1234, 'r'));
  sobra.close();

  // Installed just before the second recorder is built, so the one line counted comes from that
  // constructor, which removes the leftover file.
  MensagensCapturadas log;
  TRitmoOnLine r(pasta);
  EXPECT_FALSE(QFile::exists(perdido));
  ASSERT_EQ(log.textos.size(), 1) << log.textos.join('\n').toStdString();
  EXPECT_TRUE(log.textos[0].contains(perdido)) << log.textos[0].toStdString();
  EXPECT_TRUE(log.textos[0].contains("1234 bytes")) << log.textos[0].toStdString();

  r.GravaCabecalho(5);
  ASSERT_TRUE(QFile::exists(r.NomeArquivo()));
  r.Reinicia();
  EXPECT_FALSE(QFile::exists(r.NomeArquivo()));
  EXPECT_EQ(log.textos.size(), 1) << log.textos.join('\n').toStdString();
}

TEST(RitmoArquivoTest, ArmarEDesarmar) {
  UsaTaxa(300);
  const int s = 2200;
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(3);
  int faixa = 0, i = 0;
  EXPECT_EQ(Alimenta(r, 3 * s, faixa, i), 0) << "never armed";
  EXPECT_EQ(r.IndiceAmostra, 0);

  r.IniciaGravacao();
  EXPECT_EQ(Alimenta(r, s / 2, faixa, i), 0);
  // Stopping does not cut the strip short. Of the 6600 samples fed next, the first 1100 complete
  // it and the other 5500 are ignored.
  r.PararGravacao();
  EXPECT_EQ(Alimenta(r, 3 * s, faixa, i), 1) << "the strip being filled completes, the next is not recorded";
  EXPECT_TRUE(r.GravaRegistro());
  EXPECT_EQ(r.NumeroRegistros, 1);
  EXPECT_EQ(QFileInfo(r.NomeArquivo()).size(), 4 + r.TamanhoRegistro());

  // A new header starts the file over.
  r.GravaCabecalho(9);
  // The new header discards the earlier record too: what is left is the 4 bytes of the exam
  // number.
  EXPECT_EQ(r.NumeroRegistros, 0);
  EXPECT_EQ(QFileInfo(r.NomeArquivo()).size(), 4);
}

TEST(RitmoArquivoTest, EscritaQueFalhaNaoDeslocaOsRegistrosSeguintes) {
  UsaTaxa(300);
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(5);
  r.IniciaGravacao();
  int faixa = 0, i = 0;
  ASSERT_EQ(Alimenta(r, 2200, faixa, i), 1);
  ASSERT_TRUE(r.GravaRegistro());

  // File size limit: the next record is written only in part.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit antes{};
  getrlimit(RLIMIT_FSIZE, &antes);
  rlimit limite = antes;
  // Leaves room for the header, the first record and half of the second: 4 + 63738 + 31869 = 95611
  // bytes. With SIGXFSZ ignored, writing past the limit fails with EFBIG instead of ending the
  // process.
  limite.rlim_cur = 4 + r.TamanhoRegistro() + r.TamanhoRegistro() / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  ASSERT_EQ(Alimenta(r, 2200, faixa, i), 1);
  const bool gravou = r.GravaRegistro();
  // Lifted before any check, so that the limit does not affect other files the test program
  // writes.
  setrlimit(RLIMIT_FSIZE, &antes);
  EXPECT_FALSE(gravou);
  EXPECT_EQ(r.ErroGravacao(), QString::fromLocal8Bit(std::strerror(EFBIG)));
  EXPECT_EQ(r.NumeroRegistros, 1);
  // The half record must be gone, otherwise the next one would start at the wrong offset.
  EXPECT_EQ(QFileInfo(r.NomeArquivo()).size(), 4 + r.TamanhoRegistro());

  ASSERT_EQ(Alimenta(r, 2200, faixa, i), 1);
  ASSERT_TRUE(r.GravaRegistro());
  EXPECT_TRUE(r.ErroGravacao().isEmpty());
  ASSERT_EQ(r.NumeroRegistros, 2);
  EXPECT_EQ(QFileInfo(r.NomeArquivo()).size(), 4 + 2 * r.TamanhoRegistro());
  TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
  ASSERT_TRUE(leitor.LeRegistro(1));
  // The strip that failed to be written is dropped, not tried again, so record 1 holds strip 2.
  // The success also cleared the error text.
  ConfereFaixa(leitor, 2);
}

// The acquisition thread at 600 samples/s (run ten times faster) while the
// GUI thread stalls for the equivalent of 10 s: no strip lost or repeated.
TEST(RitmoArquivoTest, ConsumidorLentoNaoPerdeNemDuplicaFaixas) {
  UsaTaxa(600);
  const int s = 4400;
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(8);
  r.IniciaGravacao();
  constexpr int Faixas = 6;
  std::atomic<bool> fim{false};
  std::thread aquisicao([&] {
    int faixa = 0, i = 0;
    // 6 * 4400 / 6 = 4400 blocks of 6 samples, exactly six strips. The strip counters live inside
    // the thread, so the recorder and fim are all it shares with the consumer.
    for (int bloco = 0; bloco < Faixas * s / 6; ++bloco) {
      Alimenta(r, 6, faixa, i);  // 10 ms of samples per millisecond
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fim = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  while (!fim) {
    r.GravaRegistro();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  aquisicao.join();
  // Collects strips completed after the last poll; once the thread is joined, no more can arrive.
  r.GravaRegistro();
  EXPECT_EQ(r.Sobrecargas(), 0u);
  ASSERT_EQ(r.NumeroRegistros, Faixas);
  TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
  for (int k = 0; k < Faixas; ++k) {
    ASSERT_TRUE(leitor.LeRegistro(k));
    ConfereFaixa(leitor, k);
  }
  UsaTaxa(300);
}

TEST(RitmoArquivoTest, FilaCheiaGuardaAsFaixasSeguintesEmOrdem) {
  UsaTaxa(300);
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(8);
  r.IniciaGravacao();
  int faixa = 0, i = 0;
  // More than twice what the queue holds, with no GravaRegistro in between. The strips beyond its
  // capacity must be kept and written after the queued ones, without counting as an overload.
  const int n = 2 * TRitmoOnLine::CapacidadeFila + 3;
  ASSERT_EQ(Alimenta(r, n * 2200, faixa, i), n);
  EXPECT_EQ(r.Sobrecargas(), 0u);
  ASSERT_TRUE(r.GravaRegistro());
  // The ring took new strips again once drained.
  ASSERT_EQ(Alimenta(r, 2 * 2200, faixa, i), 2);
  ASSERT_TRUE(r.GravaRegistro());
  ASSERT_EQ(r.NumeroRegistros, n + 2);
  TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
  // Record k must be strip k, including the two fed after draining, which proves that the order
  // was kept.
  for (int k = 0; k < n + 2; ++k) {
    ASSERT_TRUE(leitor.LeRegistro(k));
    ConfereFaixa(leitor, k);
  }
}

TEST(RitmoArquivoTest, ReiniciaEnquantoAAquisicaoEscreve) {
  UsaTaxa(300);
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(1);
  r.IniciaGravacao();
  std::atomic<bool> parar{false};
  std::thread aquisicao([&] {
    int faixa = 0, i = 0;
    while (!parar) Alimenta(r, 500, faixa, i);
  });
  // Each round restarts the recorder in the middle of whatever strip the other thread is feeding,
  // then leaves it 5 ms to go on.
  for (int n = 0; n < 20; ++n) {
    r.Reinicia();
    r.GravaCabecalho(n);
    r.IniciaGravacao();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r.GravaRegistro();
  }
  parar = true;
  aquisicao.join();
  // Contents are not compared, because the feeding thread keeps its own strip count across
  // restarts. What must hold is that the file has its header and whole records, as many as
  // NumeroRegistros says.
  EXPECT_EQ(QFileInfo(r.NomeArquivo()).size(),
            4 + r.NumeroRegistros * static_cast<qint64>(r.TamanhoRegistro()));
}

// Gives the strips a patient and an exam to belong to. The exam is left as the current row of
// pTableExames, and its number 5 is what saved strips must carry.
class RitmoBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsaTaxa(300);
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Ritmo");
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
    dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(41);
    dm.pTablePacientes.Post();
    dm.pTablePacientes.ApplyUpdates(0);
    dm.pTableExames.Append();
    dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(5);
    dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
    dm.pTableExames.Post();
    dm.pTableExames.ApplyUpdates(0);
    dm.pTableRitmo.Open();
  }
  // Records n strips of the exam and stores them in RITMO, read back as a saved exam's.
  void GuardaNaTabela(TRitmoOnLine& r, int n) {
    // The ASSERTs below return from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    r.GravaCabecalho(5);
    r.IniciaGravacao();
    int faixa = 0, i = 0;
    ASSERT_EQ(Alimenta(r, n * 2200, faixa, i), n);
    ASSERT_TRUE(r.GravaRegistro());
    TRitmoOffLine(r.GetHandle(), r.NumeroRegistros).SalvaRitmo();
    // The rows are sent to the database and the table is reopened, so later reads get stored data
    // and not the rows still held from saving.
    dm.pTableRitmo.ApplyUpdates(0);
    dm.pTableRitmo.Close();
    dm.pTableRitmo.Open();
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(RitmoBaseTest, SalvaNoExameAtualContinuaANumeracaoEVoltaDaTabela) {
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  r.GravaCabecalho(999);  // a stale header number must not reach the rows
  r.IniciaGravacao();
  int faixa = 0, i = 0;
  ASSERT_EQ(Alimenta(r, 3 * 2200, faixa, i), 3);
  ASSERT_TRUE(r.GravaRegistro());
  // Saving the same three strips twice must add rows, not replace them: the second pass continues
  // with numbers 4 to 6.
  for (int vez = 0; vez < 2; ++vez) {
    TRitmoOffLine leitor(r.GetHandle(), r.NumeroRegistros);
    leitor.SalvaRitmo();
  }
  EXPECT_EQ(dm.pTableRitmo.RecordCount(), 6);
  dm.pTableRitmo.ApplyUpdates(0);

  auto conta = dm.pDatabaseTolvex->Consulta(
      "SELECT COUNT(*), MIN(NUMEROAMOSTRA), MAX(NUMEROAMOSTRA) FROM RITMO WHERE NUMEROEXAME = 5", {});
  EXPECT_EQ(conta.value(0).value(0).toInt(), 6);
  EXPECT_EQ(conta.value(0).value(1).toInt(), 1);
  EXPECT_EQ(conta.value(0).value(2).toInt(), 6);

  dm.pTableRitmo.Close();
  dm.pTableRitmo.Open();
  // Given a record count and no handle, the reader takes its records from pTableRitmo.
  TRitmoOffLine tabela(dm.pTableRitmo.RecordCount());
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(tabela.LeRegistro(k));
    EXPECT_EQ(tabela.NumeroExame, 5);
    // Rows 3 to 5 repeat strips 0 to 2, so record 4 is compared with strip 1.
    ConfereFaixa(tabela, k % 3);
  }
  EXPECT_FALSE(tabela.LeRegistro(6));

  tabela.ApagaRitmo();
  EXPECT_EQ(tabela.NumeroRegistros, 0);
  EXPECT_TRUE(dm.pTableRitmo.IsEmpty());
  // The deletion is applied before the SQL count, which looks at the database and not at the
  // dataset.
  dm.pTableRitmo.ApplyUpdates(0);
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM RITMO", {}).value(0).value(0).toInt(), 0);
}

// A record gives the parts asked for, each as stored, and leaves the others as they were, read
// from the temporary file as from RITMO: the strip of its rhythm lead, then other leads and the
// averaged beats when asked; CanaisLidos names the strips just read.
TEST_F(RitmoBaseTest, LeSoAsPartesPedidas) {
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  ASSERT_NO_FATAL_FAILURE(GuardaNaTabela(r, 3));

  const auto gravado = [](int k, int c) {
    std::vector<int16_t> a(2200);
    for (int j = 0; j < 2200; ++j) a[static_cast<std::size_t>(j)] = Amostra(k, c, j);
    return a;
  };
  const std::vector<int16_t> vazio(2200, 0);
  for (const bool daTabela : {false, true}) {
    SCOPED_TRACE(daTabela ? "RITMO" : "arquivo");
    const auto leitor = daTabela ? std::make_unique<TRitmoOffLine>(dm.pTableRitmo.RecordCount())
                                 : std::make_unique<TRitmoOffLine>(r.GetHandle(), r.NumeroRegistros);
    const auto canal = [&](int c) { return leitor->AmostrasCompletas[static_cast<std::size_t>(c)]; };
    for (int k = 0; k < 3; ++k) {  // the rhythm lead of strip k is lead k
      SCOPED_TRACE(k);
      ASSERT_TRUE(leitor->LeRegistro(k, ParteCanalRitmo));
      EXPECT_EQ(leitor->CanalRitmo, k);
      EXPECT_EQ(leitor->CanaisLidos, 1u << k);
      EXPECT_EQ(canal(k), gravado(k, k));
      // Lead 12 has not been asked for yet, so it must still hold the zeros it started with, and
      // so must the averages.
      EXPECT_EQ(canal(12), vazio);
      EXPECT_EQ(leitor->Medias[0], std::vector<int16_t>(leitor->Medias[0].size(), 0));
    }
    // Leads are chosen by bit, and ParteMedias adds the averaged beats; CanaisLidos reports the
    // lead bits without it.
    ASSERT_TRUE(leitor->LeRegistro(1, 1u << 12 | ParteMedias));
    EXPECT_EQ(leitor->CanaisLidos, 1u << 12);
    EXPECT_EQ(canal(12), gravado(1, 12));
    // Lead 2 still belongs to strip 2, the last one read in the loop, although the current record
    // is 1. The arrays can mix strips, so CanaisLidos has to be consulted before using a lead.
    EXPECT_EQ(canal(2), gravado(2, 2));  // kept from the read before
    TRitmoOnLine esperado(TestEnv::NovaPasta() + "/");
    Mede(esperado, 1);
    EXPECT_EQ(leitor->Medias, esperado.Medias);
    ASSERT_TRUE(leitor->LeRegistro(2));
    // Without a mask all 13 leads are read: (1 << 13) - 1 = 8191.
    EXPECT_EQ(leitor->CanaisLidos, (1u << CanaisRitmo) - 1);
    ConfereFaixa(*leitor, 2);
    EXPECT_FALSE(leitor->LeRegistro(3));
    // A failed read clears the mask, so leads left from before are not taken for the requested
    // record.
    EXPECT_EQ(leitor->CanaisLidos, 0u);
  }
}

// Reading RITMO, the same parts of the records that follow come along in the same query: up to
// the record named, else as many as one read brings.
TEST_F(RitmoBaseTest, DaTabelaLeJuntoAsFaixasSeguintes) {
  TRitmoOnLine r(TestEnv::NovaPasta() + "/");
  ASSERT_NO_FATAL_FAILURE(GuardaNaTabela(r, 6));

  TRitmoOffLine tabela(dm.pTableRitmo.RecordCount());
  const auto canal5 = [&] { return tabela.AmostrasCompletas[5]; };
  // Rewrites lead 5 of all rows directly in the database, unseen by the reader. Whether a later
  // read shows old or new values then tells which query brought them. Columns count from 1, so
  // lead 5 is RITMO_6.
  const auto depois = [&](int16_t valor) {
    std::vector<int16_t> a(2200, valor);
    QByteArray blob(2 * 2200, Qt::Uninitialized);
    qToLittleEndian<int16_t>(a.data(), 2200, blob.data());
    dm.pDatabaseTolvex->ExecSQL("UPDATE RITMO SET RITMO_6 = ?", {blob});
    return a;
  };
  // The last argument names record 1 as the end of the read, so strips 0 and 1 come together and
  // strip 2 does not.
  ASSERT_TRUE(tabela.LeRegistro(0, 1u << 5, 1));
  const std::vector<int16_t> zeros = depois(0);
  ASSERT_TRUE(tabela.LeRegistro(1, 1u << 5));
  std::vector<int16_t> gravado(2200);
  for (int j = 0; j < 2200; ++j) gravado[static_cast<std::size_t>(j)] = Amostra(1, 5, j);
  EXPECT_EQ(canal5(), gravado) << "read along with strip 0";
  // No end is named this time, so the remaining strips 3 to 5 come along, all holding zeros.
  ASSERT_TRUE(tabela.LeRegistro(2, 1u << 5));
  EXPECT_EQ(canal5(), zeros) << "past the record named, read when asked";
  depois(7);
  // The database now holds sevens; zeros here mean the strip came from the earlier read and no new
  // query was made.
  ASSERT_TRUE(tabela.LeRegistro(5, 1u << 5));
  EXPECT_EQ(canal5(), zeros) << "read along with strip 2";
}

}  // namespace
