/*
 * Builds rhythm files on disk, cuts records and rhythm-channel samples out of them, and inserts
 * such records into a database table in time order. The cutting tests write strips through
 * ArquivoRitmo, read them back with a TRitmoOffLine on its descriptor and compare the blobs with
 * values recomputed from strip, channel and index. The insertion tests share a fixture whose
 * dataset starts with four rows; Salva applies the changes to the database, and the tests query
 * REGISTROS by SQL after it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTime>
#include <fcntl.h>
#include <unistd.h>

#include "../../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "MontadorRegistroRitmo.h"
#include "Numbers.h"
#include "TRitmo.h"
#include "TestEnv.h"

namespace {

constexpr int SCorte = 4400, MCorte = 480;

// At one index the values of different strips and channels never meet: channel 12 adds 12 * 211 =
// 2532, less than the 3001 of a strip. The largest, strip 3, channel 12, index 4399, is 15934 and
// fits in int16_t.
int16_t AmostraCorte(int registro, int canal, int i) { return static_cast<int16_t>(registro * 3001 + canal * 211 + i); }

// A rhythm file of strips whose samples tell strip, channel and index apart.
class ArquivoRitmo {
 public:
  explicit ArquivoRitmo(int strips, std::function<void(int, TFaixaRitmo&)> ajusta = {}) {
    UsaTaxa(600);
    nome_ = TestEnv::NovaPasta() + "/ritmo.tmp";
    QFile f(nome_);
    f.open(QIODevice::WriteOnly);
    const int32_t exame = 999;  // the header's number, not the exam's
    f.write(reinterpret_cast<const char*>(&exame), 4);
    QByteArray registro(TamanhoRegistroRitmo(SCorte, MCorte), '\0');
    for (int k = 0; k < strips; ++k) {
      TFaixaRitmo faixa;
      faixa.Aloca(SCorte, MCorte);
      for (int c = 0; c < 13; ++c) {
        for (int i = 0; i < SCorte; ++i) faixa.Amostras[c][i] = AmostraCorte(k, c, i);
        for (int i = 0; i < MCorte; ++i) faixa.Medias[c][i] = static_cast<int16_t>(c * 1000 + k);
        faixa.NivelST[c] = static_cast<float>(k + c * 0.5);
        faixa.InclinacaoST[c] = static_cast<float>(c);
        faixa.NivelPTJ[c] = static_cast<float>(-c);
        faixa.AmplitudeR[c] = static_cast<float>(c * 2);
        faixa.Sensibilidades[c] = 10 + c;
      }
      faixa.Minutos = 1;
      faixa.Segundos = 10 + k * 7;
      faixa.SegundosTotal = 100 + k * 7;
      faixa.Fase = 30;
      faixa.Estagio = k;
      faixa.Velocidade = 5;
      faixa.Elevacao = 10;
      faixa.FC = 90 + k;
      faixa.CanalRitmo = 1;
      faixa.Filtro60Hz = 1;
      // Runs after the defaults and before Serializa, so what a test changes reaches the file.
      if (ajusta) ajusta(k, faixa);
      faixa.Serializa(registro.data());
      f.write(registro);
    }
    f.close();
    // The close above flushes the strips before the file is opened again for its raw descriptor,
    // which this object closes when destroyed. Tests declare it ahead of the reader, so it is
    // still open while the reader exists.
    fd_ = ::open(nome_.toLocal8Bit().constData(), O_RDONLY);
  }
  ~ArquivoRitmo() { ::close(fd_); }
  int Handle() const { return fd_; }

 private:
  QString nome_;
  int fd_ = -1;
};

ParametrosCorte Parametros(int derivacoes) {
  ParametrosCorte p;
  p.NumeroExame = 7;
  p.Derivacoes = derivacoes;
  p.CanalRitmoRegistro = 4;
  p.AmostrasPorSegundo = 600;
  p.AmostrasRegistro = SCorte;
  p.AmostrasMedia = MCorte;
  // Value that ends a mean beat early; ColunasDoRegistro puts it at index 100.
  p.FimDaMedia = 32767;
  for (int c = 0; c < 13; ++c) p.Cores[c] = 0x10000 * c + 5;
  return p;
}

// Copies block number bloco of n samples out of a blob, starting at byte bloco * n * 2. Nothing
// here checks the range, so the blob must be known to hold that block.
std::vector<int16_t> Bloco(const QByteArray& blob, int bloco, int n) {
  std::vector<int16_t> v(static_cast<std::size_t>(n));
  std::memcpy(v.data(), blob.constData() + static_cast<qsizetype>(bloco) * n * 2, static_cast<std::size_t>(n) * 2);
  return v;
}

TEST(MontadorRegistroRitmo, JuntaOsTrechosComOsBlocosDasDerivacoes) {
  ArquivoRitmo arquivo(4);
  struct Caso {
    int derivacoes;
    std::vector<int> amostras, medias;
  };
  // With 3 leads the blocks are channels 0, 1 and 6. With 12 the means get a thirteenth block,
  // from channel 4, which is CanalRitmoRegistro in Parametros, while the samples stay at 12
  // blocks.
  const Caso casos[] = {
      {1, {0}, {0}},
      {3, {0, 1, 6}, {0, 1, 6}},
      {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4}},
      {13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  // One strip length over strips 1 (its last 1084 samples) and 2.
  const std::vector<TrechoFaixa> trechos = {{1, 3216, 100, 1084}, {2, 0, 0, SCorte - 1084}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.derivacoes);
    TRitmoOffLine leitor(arquivo.Handle(), 4);
    RegistroCortado r;
    ASSERT_TRUE(MontaRegistroDoRitmo(leitor, trechos, Parametros(c.derivacoes), r));
    ASSERT_EQ(r.Amostras.size(), static_cast<qsizetype>(c.amostras.size()) * SCorte * 2);
    ASSERT_EQ(r.Medias.size(), static_cast<qsizetype>(c.medias.size()) * MCorte * 2);
    for (std::size_t b = 0; b < c.amostras.size(); ++b) {
      const std::vector<int16_t> bloco = Bloco(r.Amostras, static_cast<int>(b), SCorte);
      const int canal = c.amostras[b];
      // The first piece starts at 3216 + 100 = 3316 and its 1084 samples fill places 0 to 1083,
      // ending at 4399. Strip 2 follows at place 1084 from its sample 0, so the last place holds
      // its sample 3315.
      ASSERT_EQ(bloco[0], AmostraCorte(1, canal, 3316));
      ASSERT_EQ(bloco[1083], AmostraCorte(1, canal, 4399));
      ASSERT_EQ(bloco[1084], AmostraCorte(2, canal, 0));
      ASSERT_EQ(bloco[SCorte - 1], AmostraCorte(2, canal, SCorte - 1085));
    }
    for (std::size_t b = 0; b < c.medias.size(); ++b)
      EXPECT_EQ(Bloco(r.Medias, static_cast<int>(b), MCorte)[0], c.medias[b] * 1000 + 2);  // strip read last
  }
}

TEST(MontadorRegistroRitmo, ColunasDoRegistro) {
  ArquivoRitmo arquivo(3, [](int k, TFaixaRitmo& f) {
    if (k == 2) {
      f.FC = 250;
      f.Minutos = 61;
      f.Segundos = 20;
      f.CanalRitmo = 2;
      f.FiltroMuscular = 1;
      f.Filtro60Hz = 0;
      f.Medias[0][100] = 32767;
    }
  });
  TRitmoOffLine leitor(arquivo.Handle(), 3);
  RegistroCortado r;
  ParametrosCorte p = Parametros(13);
  p.Nota = "nota";
  p.TipoRegistro = 1;
  ASSERT_TRUE(MontaRegistroDoRitmo(leitor, {{2, 0, 0, SCorte}}, p, r));
  EXPECT_EQ(r.NumeroExame, 7);
  EXPECT_EQ(r.TipoRegistro, 1);
  EXPECT_EQ(r.FC, 240);
  EXPECT_EQ(r.Minutos, 61);
  EXPECT_EQ(r.Segundos, 20);
  EXPECT_EQ(r.SegundosTotal, 114);
  EXPECT_EQ(r.Estagio, 2);
  EXPECT_EQ(r.CanalRitmo, 2);
  // The single values come from the strip's own CanalRitmo, 2, not from the 4 in the parameters:
  // NivelST is 2 + 2 * 0.5 = 3, where channel 4 would give 4.
  EXPECT_FLOAT_EQ(r.NivelSTRitmo, 3.0);
  EXPECT_FLOAT_EQ(r.AmplRRitmo, 4.0);
  EXPECT_FLOAT_EQ(r.NivelPTJRitmo, -2.0);
  EXPECT_FLOAT_EQ(r.InclSTRitmo, 2.0);
  EXPECT_EQ(r.NivelST.size(), 52);
  float nivel[13];
  std::memcpy(nivel, r.NivelST.constData(), 52);
  EXPECT_FLOAT_EQ(nivel[12], 8.0f);
  EXPECT_EQ(r.Sensibilidade.size(), 13);
  EXPECT_EQ(r.Sensibilidade[12], 22);
  EXPECT_EQ(r.Cores.size(), 52);
  EXPECT_EQ(r.FiltroMuscular, 1);
  EXPECT_EQ(r.Filtro60Hz, 0);
  // Length up to the end value that the lambda put at index 100 of channel 0.
  EXPECT_EQ(r.ComprimentoMedias, 100);
  EXPECT_EQ(r.Nota, "nota");
  EXPECT_EQ(r.EstagioNome, "5,0 km/h  10,0%");
  // No end value in the beat: its whole length.
  ASSERT_TRUE(MontaRegistroDoRitmo(leitor, {{1, 0, 0, SCorte}}, p, r));
  EXPECT_EQ(r.ComprimentoMedias, MCorte);
  EXPECT_EQ(r.FC, 91);
}

TEST(MontadorRegistroRitmo, DepoisDoFimDoRitmoZerosEFalhaDeLeituraNaoMonta) {
  ArquivoRitmo arquivo(2);
  TRitmoOffLine leitor(arquivo.Handle(), 2);
  RegistroCortado r;
  ASSERT_TRUE(MontaRegistroDoRitmo(leitor, {{1, 0, 1000, 3400}}, Parametros(1), r));
  const std::vector<int16_t> bloco = Bloco(r.Amostras, 0, SCorte);
  EXPECT_EQ(bloco[3399], AmostraCorte(1, 0, 4399));
  EXPECT_EQ(bloco[3400], 0);
  EXPECT_EQ(bloco[SCorte - 1], 0);
  // Pieces reaching past a strip never read past its end.
  ASSERT_TRUE(MontaRegistroDoRitmo(leitor, {{0, 4000, 300, 900}}, Parametros(1), r));
  // The piece starts at 4000 + 300 = 4300 and asks for 900 samples, but just 100 are left in the
  // strip, so places 0 to 99 are filled and the rest is zero.
  EXPECT_EQ(Bloco(r.Amostras, 0, SCorte)[99], AmostraCorte(0, 0, 4399));
  EXPECT_EQ(Bloco(r.Amostras, 0, SCorte)[100], 0);
  RegistroCortado intacto;
  intacto.FC = -5;
  // Strip 2 does not exist in this two-strip file. The first piece is readable, yet the failed
  // call must leave the caller's record untouched, so FC keeps its marker -5.
  EXPECT_FALSE(MontaRegistroDoRitmo(leitor, {{1, 0, 0, 100}, {2, 0, 0, 4300}}, Parametros(1), intacto));
  EXPECT_EQ(intacto.FC, -5);
}

TEST(MontadorRegistroRitmo, TrechoDoCanalDeRitmo) {
  ArquivoRitmo arquivo(3, [](int k, TFaixaRitmo& f) {
    f.CanalRitmo = 3;
    if (k == 2) {
      f.Minutos = 0;
      f.Segundos = 2;
    }
  });
  TRitmoOffLine leitor(arquivo.Handle(), 3);
  std::vector<int16_t> amostra;
  TempoDestaque tempo;
  int fc = 0, canal = 0, sensibilidade = 0, rede = 0, musc = 0;
  // Over strips 1 and 2: the phase clock restarted inside strip 2.
  ASSERT_TRUE(MontaAmostraRitmo(leitor, {{1, 0, 2400, 2000}, {2, 0, 0, 2400}}, SCorte, 600, amostra, tempo, fc, canal,
                                sensibilidade, rede, musc));
  ASSERT_EQ(amostra.size(), static_cast<std::size_t>(SCorte));
  EXPECT_EQ(amostra[0], AmostraCorte(1, 3, 2400));
  EXPECT_EQ(amostra[2000], AmostraCorte(2, 3, 0));
  EXPECT_TRUE(tempo.DoPrimeiro);
  // Strip 2 reads 0:02, earlier than strip 1's 1:17, so the time comes from the first piece:
  // second 17 plus 2400 / 600 = 4 seconds.
  EXPECT_EQ(tempo.Segundos, 17 + 4);
  EXPECT_EQ(canal, 3);
  EXPECT_EQ(sensibilidade, 13);
  EXPECT_EQ(fc, 92);
  EXPECT_EQ(rede, 1);
}

TEST(MontadorRegistroRitmo, NomeDoEstagio) {
  struct Caso {
    int estagio;
    double velocidade, elevacao;
    bool esteira;
    int unidade;
    const char* nome;
  };
  // Negative stages have fixed names, empty for -1. From 0 up the text is speed and slope, with
  // unit 0 turning 5 km/h into 3,1 mph; without a treadmill velocidade is shown as watts.
  const Caso casos[] = {
      {-8, 0, 0, true, 1, "Recuperação"}, {-7, 0, 0, true, 1, "Pré-esforço"}, {-6, 0, 0, true, 1, "Hiperpnéia"},
      {-5, 0, 0, true, 1, "Apnéia Exp."}, {-4, 0, 0, true, 1, "Apnéia Insp."}, {-3, 0, 0, true, 1, "Em Pé"},
      {-2, 0, 0, true, 1, "Deitado"},     {-1, 0, 0, true, 1, ""},            {2, 5, 10, true, 0, "3,1 mph  10,0%"},
      {0, 5, 10, true, 1, "5,0 km/h  10,0%"}, {3, 125, 0, false, 1, "125 W"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(NomeEstagioRegistro(c.estagio, c.velocidade, c.elevacao, c.esteira, c.unidade), c.nome) << c.nome;
}

class InsercaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    dm.pDatabaseTolvex->ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', '1970-01-02', 1)");
    dm.pDatabaseTolvex->ExecSQL(
        "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (7, 'ERGOMETRIA', 1)");
    for (int k = 1; k <= 4; ++k)
      dm.pDatabaseTolvex->ExecSQL(
          "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, SEGUNDOSTOTAL) VALUES (7, ?, 0, ?)",
          {k, k * 10});
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableRegistros.Open();
    ASSERT_EQ(dm.pTableRegistros.RecordCount(), 4);
  }
  // NUMEROREGISTRO by SEGUNDOSTOTAL of the dataset.
  std::map<int, int> Numeros() {
    std::map<int, int> m;
    for (int i = 0; i < dm.pTableRegistros.RecordCount(); ++i)
      m[dm.pTableRegistros.ValorNaLinha(i, "SEGUNDOSTOTAL").toInt()] =
          dm.pTableRegistros.ValorNaLinha(i, "NUMEROREGISTRO").toInt();
    return m;
  }
  RegistroCortado Novo(int segundosTotal) {
    RegistroCortado r;
    r.NumeroExame = 7;
    r.SegundosTotal = segundosTotal;
    r.Minutos = 61;
    r.Segundos = 5;
    r.FC = 100;
    return r;
  }
  // Applies the pending rows in one transaction with no errors tolerated; needed before a query on
  // the database can be relied on to see them.
  void Salva() {
    dm.pDatabaseTolvex->StartTransaction();
    dm.pTableRegistros.ApplyUpdates(0);
    dm.pDatabaseTolvex->Commit();
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  int erros = 0;
  std::function<void(const std::exception&)> conta = [this](const std::exception&) { ++erros; };
};

TEST_F(InsercaoTest, OrdemNoTempo) {
  ASSERT_TRUE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(25), conta));
  EXPECT_EQ(Numeros(), (std::map<int, int>{{10, 1}, {20, 2}, {25, 3}, {30, 4}, {40, 5}}));
  // An equal time goes in front of the existing one: the new 20 takes number 2 and the old row
  // moves to 3. Six rows then exist, so 50 is appended as 7.
  ASSERT_TRUE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(20), conta));
  EXPECT_EQ(dm.pTableRegistros.FieldByName("NUMEROREGISTRO").AsInteger(), 2);
  ASSERT_TRUE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(50), conta));
  EXPECT_EQ(dm.pTableRegistros.FieldByName("NUMEROREGISTRO").AsInteger(), 7);
  EXPECT_EQ(erros, 0);
  Salva();
  const auto linhas = dm.pDatabaseTolvex->Consulta(
      "SELECT NUMEROREGISTRO, SEGUNDOSTOTAL FROM REGISTROS WHERE NUMEROEXAME = 7 ORDER BY NUMEROREGISTRO");
  ASSERT_EQ(linhas.size(), 7);
  const int esperado[] = {10, 20, 20, 25, 30, 40, 50};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(linhas[i][0].toInt(), i + 1);
    EXPECT_EQ(linhas[i][1].toInt(), esperado[i]);
  }
  // TEMPO carries the minutes past 59 into hours.
  const auto tempo = dm.pDatabaseTolvex->Consulta("SELECT TEMPO, VELOCIDADE, IMPRIME FROM REGISTROS WHERE "
                                                  "NUMEROEXAME = 7 AND SEGUNDOSTOTAL = 50");
  EXPECT_EQ(tempo[0][0].toTime(), QTime(1, 1, 5));
  EXPECT_EQ(tempo[0][1].toInt(), 25);
  EXPECT_EQ(tempo[0][2].toInt(), 1);
}

TEST_F(InsercaoTest, TabelaVaziaDaUm) {
  while (!dm.pTableRegistros.IsEmpty()) dm.pTableRegistros.Delete();
  ASSERT_TRUE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(5), conta));
  EXPECT_EQ(dm.pTableRegistros.FieldByName("NUMEROREGISTRO").AsInteger(), 1);
}

TEST_F(InsercaoTest, FalhaDevolveOsNumeros) {
  auto antes = dm.pTableRegistros.BeforePost;
  int posts = 0;
  dm.pTableRegistros.BeforePost = [&](TClientDataSet& ds) {
    // A record at 15 s makes rows 20, 30 and 40 move up by one. The count equals 2 just once, so
    // one post fails midway and the posts that restore the numbers go through.
    if (++posts == 2) throw EDatabaseError("falha forçada");
    if (antes) antes(ds);
  };
  EXPECT_FALSE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(15), conta));
  EXPECT_EQ(erros, 1);
  EXPECT_EQ(Numeros(), (std::map<int, int>{{10, 1}, {20, 2}, {30, 3}, {40, 4}}));
  dm.pTableRegistros.BeforePost = antes;
  // A failing append puts the moved rows back too.
  dm.pTableRegistros.BeforePost = [&](TClientDataSet& ds) {
    // Moved rows are posted as edits, so this hits the new row alone, after row 40 has already
    // moved from 4 to 5.
    if (ds.State() == TDataSetState::dsInsert) throw EDatabaseError("falha forçada");
    if (antes) antes(ds);
  };
  EXPECT_FALSE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(35), conta));
  EXPECT_EQ(Numeros(), (std::map<int, int>{{10, 1}, {20, 2}, {30, 3}, {40, 4}}));
  dm.pTableRegistros.BeforePost = antes;
  ASSERT_TRUE(InsereRegistroEmOrdem(dm.pTableRegistros, Novo(15), conta));
  Salva();
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM REGISTROS WHERE NUMEROEXAME = 7")[0][0].toInt(), 5);
}

}  // namespace
