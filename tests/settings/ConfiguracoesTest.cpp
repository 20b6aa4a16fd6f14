/*
 * Checks that the settings object loads, adjusts, saves and reports its configuration against a
 * real store on disk. Each fixture test works on a store under a fresh random key: it writes raw
 * text through its own handle, lets the object load, then compares the fields, or saves and reads
 * the text back. A fake screen of fixed size makes the pixel scales predictable, a fake database
 * records what the load hands over, and a queue of prepared answers stands in for the user at
 * message boxes. The sampling rate sits in one shared instance outside the settings object, so the
 * scale tests set or check it as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <map>

#include "Dialogs.h"
#include "TClientDataSet.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"

namespace {
// A 1920 x 1080 screen whose physical size the test picks. The usual 510 x 287 mm gives 1920 /
// 51.0 = 37.647 px/cm across and 1080 / 28.7 = 37.63 px/cm down, the figures behind the scale
// expectations below; 0 x 0 leads to the 96 dpi fallback.
class TelaFixa : public TTelaMonitor {
 public:
  TelaFixa(double larguraMm, double alturaMm) {
    medidas.LarguraPx = 1920;
    medidas.AlturaPx = 1080;
    medidas.LarguraMm = larguraMm;
    medidas.AlturaMm = alturaMm;
    medidas.AreaDeTrabalho = QRect(0, 0, 1920, 1040);
  }
  TMedidasTela Medidas() const override { return medidas; }
  TMedidasTela medidas;
};

// Records the values the settings object passes to the database and answers with fixed data, so a
// test can check both directions without a real database.
class BaseFalsa : public TServicosBaseDeDados {
 public:
  void DefineContadorExames(int proximo) override { contador = proximo; }
  void DefineNumeroDerivacoes(int n) override { derivacoes = n; }
  void DefineErgometro(const QString& e) override { ergometro = e; }
  void DefineProtocolosAtivos(int esteira, int bicicleta) override { ativos = {esteira, bicicleta}; }
  // A positive number is accepted as it is; anything else is answered with 5, so a test can see
  // that the settings object adopts the returned protocol instead of keeping its own -1.
  int DefineProtocoloAtivo(int tipo, int numero) override {
    pedido = {tipo, numero};
    return numero > 0 ? numero : 5;
  }
  std::optional<int> NumeroUsuarioAtual() override { return usuario; }
  // Masks 11 and 60 have a dead space; every other id gets an empty optional, which the settings
  // object must turn into 0.
  std::optional<double> EspacoMortoDaMascara(int id) override {
    if (id == 11 || id == 60) return 100.0;
    return std::nullopt;
  }
  QStringList ItensMascaras(int) override { return {}; }
  void FiltraProtocolos(int) override {}
  void RemoveFiltrosProtocolos() override {}
  void RestauraProtocolosDeFabrica(int) override {}
  TClientDataSet& TabelaProtocolos() override { return protocolos; }
  TClientDataSet& TabelaEstagios() override { return estagios; }
  TClientDataSet& TabelaUsuarios() override { return usuarios; }
  std::optional<std::pair<int, int>> ResolucaoImpressora() override { return resolucao; }
  std::optional<std::pair<int, int>> resolucao;
  void MostraErroBD(const std::exception&, const TClientDataSet*, const QString&, int) override {}
  TClientDataSet protocolos{"protocolos"}, estagios{"estagios"}, usuarios{"usuarios"};
  int contador = 0, derivacoes = 0;
  QString ergometro;
  // The start value -9 is a pair no test asks for, so a request that was never made cannot pass
  // for a real one.
  std::pair<int, int> ativos{0, 0}, pedido{-9, -9};
  std::optional<int> usuario;
};

// The random part keeps tests, and repeated runs, from reading each other's stores. Id128 gives
// bare hex digits, without braces or hyphens.
QString NovaChave() { return "Teste " + QUuid::createUuid().toString(QUuid::Id128); }

// Builds the object without loading it, for tests that must fill the store, set the database or
// set treadmill limits before the first load.
std::unique_ptr<TpFrmDialogoConfigGerais> NovaConfiguracao(const QString& chave, double larguraMm = 510,
                                                           double alturaMm = 287) {
  return std::make_unique<TpFrmDialogoConfigGerais>(nullptr, chave,
                                                    std::make_shared<TelaFixa>(larguraMm, alturaMm));
}

// Keys the loader itself adjusts after reading them from an empty store.
const std::map<QString, QString> AjustadasNaCarga = {{"NumeroCanalRitmo", "12"},
                                                     {"NumeroCanalFCMedia", "12"},
                                                     {"Canal Grafico 1", "1"},
                                                     {"Canal Grafico 2", "7"},
                                                     {"Canal Grafico 3", "12"}};

// A valid value other than the default, as stored text.
QString OutroValor(const TChaveConfiguracao& c) {
  // The two measurements are fixed to a pair that manual calibration accepts, so a load with these
  // values puts no question to the user.
  if (c.Chave == "CalibracaoMonitorLargura") return "270";
  if (c.Chave == "CalibracaoMonitorAltura") return "160";
  const int padrao = c.Padrao.toInt();
  switch (c.Tipo) {
    case TTipoChave::Texto:
      // The accented ending makes the round trip cover characters outside ASCII too.
      return c.Padrao + "ção";
    case TTipoChave::Texto8:
      return "MR";
    case TTipoChave::Booleano:
      return padrao ? "0" : "1";
    case TTipoChave::Cor:
      // The remainder keeps the colour within 24 bits: 16777215 + 4242 wraps round to 4241.
      return QString::number((padrao + 4242) % 16777216);
    case TTipoChave::Milesimos:
      // Steps down by 1234 thousandths, or up when that would pass below the minimum: 40000
      // becomes 38766. The uneven step leaves digits in the last places, so a loss of precision on
      // the way through the float field would show.
      return QString::number(padrao - 1234 >= c.Minimo ? padrao - 1234 : padrao + 1234);
    case TTipoChave::Inteiro:
      break;
  }
  // With a list of permitted values a neighbour of the default might be refused, so the value
  // comes from one end of the list, the other end if the first is the default itself.
  if (!c.Permitidos.isEmpty())
    return QString::number(c.Permitidos.front() == padrao ? c.Permitidos.back() : c.Permitidos.front());
  // A default already at its maximum steps down instead of up, which keeps the value in range.
  return QString::number(padrao < c.Maximo ? padrao + 1 : padrao - 1);
}
// The warning lines written while it lives.
class AvisosCapturados {
 public:
  // Takes over Qt's process-wide message handler. The handler is a plain function pointer, so the
  // lambda can capture nothing and reaches the list through a static pointer; hence one instance
  // at a time. Messages of other levels are dropped while it is installed.
  AvisosCapturados() {
    linhas_ = &linhas;
    anterior_ = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& m) {
      if (tipo == QtWarningMsg) linhas_->push_back(m);
    });
  }
  // The old handler returns before the members are destroyed, so no message can reach a list that
  // is gone.
  ~AvisosCapturados() { qInstallMessageHandler(anterior_); }
  QStringList linhas;

 private:
  static inline QStringList* linhas_ = nullptr;
  QtMessageHandler anterior_;
};
}  // namespace

// Gives each test its own key and a second handle on the same store, through which it plants text
// before a load and inspects it after a save.
class Configuracoes : public ::testing::Test {
 protected:
  void SetUp() override {
    chave = NovaChave();
    loja = std::make_unique<TSettingsStore>(chave);
  }
  // Each call builds a new object over the same store, like another start of the program, so text
  // planted between two calls is seen by the second.
  std::unique_ptr<TpFrmDialogoConfigGerais> Carrega(double larguraMm = 510, double alturaMm = 287) {
    auto c = NovaConfiguracao(chave, larguraMm, alturaMm);
    c->CarregaConfiguracoes();
    return c;
  }
  QString chave;
  std::unique_ptr<TSettingsStore> loja;
  RespondedorFila respostas;
};

TEST_F(Configuracoes, EmptyStoreLoadsEveryDefault) {
  auto c = Carrega();
  for (const auto& k : c->Chaves()) {
    SCOPED_TRACE((k.Secao + "\\" + k.Chave).toStdString());
    const auto ajuste = AjustadasNaCarga.find(k.Chave);
    // Compares through the text form of the field, so one loop covers all key types; the few keys
    // the loader adjusts for 13 leads are checked against their adjusted value.
    EXPECT_EQ(k.TextoDoCampo(), ajuste == AjustadasNaCarga.end() ? k.Padrao : ajuste->second);
  }
  // The load itself writes the module type back, so the store is no longer empty at this point.
  EXPECT_EQ(loja->ReadString("Geral", "Versao Eletro"), "0");
  EXPECT_EQ(c->IdMascaraDefault, 11);
  // The field is the inverse of its stored key RegistroAutomaticoCurto: the default text 1 loads
  // as 0, and a stored 0 loads as 1.
  EXPECT_EQ(c->TipoRegistroAutomatico, 0);
  EXPECT_FALSE(c->AlteracoesPendentes);
  EXPECT_EQ(c->NumeroDerivacoesEscolhido, 13);
  EXPECT_EQ(c->CanalGraficoEscolhido[2], 12);
  EXPECT_EQ(TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem(), 600);
  EXPECT_FLOAT_EQ(c->Amplitude1mV, 200.0f);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(Configuracoes, TableDefaultsMatchTheKeyLists) {
  auto c = NovaConfiguracao(chave);
  std::map<std::pair<QString, QString>, QString> padroes;
  // emplace reports false for a section and key already inserted, so this also proves that no pair
  // is listed twice, which would make two fields share one stored value.
  for (const auto& k : c->Chaves())
    EXPECT_TRUE(padroes.emplace(std::pair(k.Secao, k.Chave), k.Padrao).second);
  // A hand-written sample, kept apart from the key table so that an accidental change of a default
  // there fails here.
  const std::tuple<const char*, const char*, QString> esperados[] = {
      {"Geral", "QualidadeJPG", "75"},
      {"Geral", "Nome Canal 4 13 Derivacoes", "aVR"},
      {"Geral", "Nome Canal 13 13 Derivacoes", "CM5"},
      {"Geral", "Nome Canal 2 3 Derivacoes", "D2M"},
      {"Geral", "Nome Marcador 1", "Limiar Anaeróbio"},
      {"Geral", "Tipo Analisador", "7"},
      {"Geral", "Porta Oximetro", "5"},
      {"Geral", "PrioridadeTracado", "7"},
      {"Geral", "FrequenciaRede", "60"},
      {"Geral", "SecaoMediasVisivel", "0"},
      {"Geral", "NumeroDerivacoes", "13"},
      {"Geral", "EspessuraTracoPapel", "10"},
      {"Geral", "TermoVO2MaxAASexo", "-8140"},
      {"Geral", "TermoVO2MaxAAAtividadeFisica", "6781"},
      {"Cores", "Minor Grid", "12632256"},
      {"Cores", "GridMenorPA", "8421504"},
      {"Cores", "TracoTelaPA", "16776960"},
      {"Cores", "TracoPapelST", "32768"},
      {"Cores", "CanalTela2", "16777215"},
      {"Cores", "CanalTela5", "65535"},
      {"Cores", "CanalTela9", "16776960"},
      {"Cores", "CanalTela12", "65280"},
      {"Cores", "CanalPapel7", "0"},
      {"Marcadores", "Cor Tela MVV", "16711935"},
      {"Marcadores", "Cor Impressao CI", "16711680"},
      {"ProgressoFC", "CorFonteBarraFCMax", "16777215"},
      {"Registro", "RegistroCurtoCanal2", "8"},
      {"Registro", "RegistroAutomaticoCurto", "1"},
      {"MedidasEmTela", "Medida1", "1"},
      {"Medidas", "TempoAposY_MedidaST", "2"},
      {"Ergometro", "Modelo", "9"},
      {"Ergometro", "LubrificacaoAutomatica", "0"},
      {"Protocolo", "PercVelocRecuperacao", "40000"},
      {"Protocolo", "ProtocoloAtivoBicicleta", "-1"},
      {"Protocolo", "FatorCorrecaoRampa1", "1000"},
      {"Usuario", "UsuarioAtivo", "1"},
      {"Aptidao", "TabelaAtiva", "0"},
      {"Unidades", "UnidadeVelocidade", "0"},
      {"Dicom", "ApagaArquivosEnvio", "1"},
      {"Dicom", "DCM_MODALITY", "ECG"},
      {"Dicom", "CalledAEEnvio", ""},
  };
  for (const auto& [secao, nome, padrao] : esperados) {
    SCOPED_TRACE(nome);
    const auto it = padroes.find({secao, nome});
    // Must stop the test here: the next line dereferences the iterator.
    ASSERT_NE(it, padroes.end());
    EXPECT_EQ(it->second, padrao);
  }
}

// These keys are read and written directly by other code instead of through the field table, so
// their names and defaults are pinned separately.
TEST(ChavesDiretas, KeysOtherCodeUsesWithTheirDefaults) {
  const auto& chaves = TpFrmDialogoConfigGerais::ChavesDiretas();
  int impressao = 0;
  // The comparison adds 1 for each key of the section; a key added to or removed from it has to
  // change the expected count too.
  for (const auto& k : chaves) impressao += QString(k.Secao) == "Impressao";
  EXPECT_EQ(impressao, 23);
  const std::tuple<const char*, const char*, int> esperados[] = {
      {"Laudo", "Width", 1010},
      {"Laudo", "WindowState", 1},
      {"Geral", "PosV", -3},
      {"Impressao", "ResPrevAval", 1},
      {"Impressao", "TabelaPressao", 0},
      {"Impressao", "GraficoMetabolicoGrande", 1},
      {"Impressao", "ExameCompleto", 0},
  };
  for (const auto& [secao, nome, padrao] : esperados) {
    // Wrapping one side in QString compares the characters; two plain character pointers would
    // compare addresses.
    const auto it = std::find_if(chaves.begin(), chaves.end(), [&](const TChaveDireta& k) {
      return QString(k.Secao) == secao && QString(k.Chave) == nome;
    });
    ASSERT_NE(it, chaves.end()) << nome;
    EXPECT_EQ(it->Padrao, padrao) << nome;
  }
}

TEST_F(Configuracoes, UnparsableNumbersLoadTheDefault) {
  // A word, empty text, a decimal comma, and a number too big for 32 bits: each must be treated as
  // no number at all, not read in part (\"1,5\" as 1) or cut down.
  for (const char* lixo : {"abc", "", "1,5", "99999999999"}) {
    SCOPED_TRACE(lixo);
    auto c = NovaConfiguracao(chave);
    for (const auto& k : c->Chaves())
      if (k.Tipo != TTipoChave::Texto && k.Tipo != TTipoChave::Texto8)
        loja->WriteString(k.Secao, k.Chave, lixo);
    c->CarregaConfiguracoes();
    for (const auto& k : c->Chaves()) {
      if (k.Tipo == TTipoChave::Texto || k.Tipo == TTipoChave::Texto8) continue;
      SCOPED_TRACE(k.Chave.toStdString());
      const auto ajuste = AjustadasNaCarga.find(k.Chave);
      // A key with its own Invalido text takes that instead of the default, and the loader's
      // channel adjustments do not matter for it. The others behave as in an empty store.
      EXPECT_EQ(k.TextoDoCampo(), k.Invalido.isEmpty()
                                      ? (ajuste == AjustadasNaCarga.end() ? k.Padrao : ajuste->second)
                                      : k.Invalido);
    }
  }
}

TEST_F(Configuracoes, EveryKeyRoundTripsAsTheSameText) {
  auto c = NovaConfiguracao(chave);
  std::map<QString, QString> escritos;
  for (const auto& k : c->Chaves()) {
    const QString valor = OutroValor(k);
    // A value equal to the default would come back even from a load that ignored the store, so the
    // test insists on a difference.
    ASSERT_NE(valor, k.Padrao) << k.Chave.toStdString();
    loja->WriteString(k.Secao, k.Chave, valor);
    escritos[k.Secao + "\\" + k.Chave] = valor;
  }
  c->CarregaConfiguracoes();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  const QString outra = NovaChave();
  // Saving into a second, empty store proves that the text comes from the fields; in the first one
  // the planted text would still be there.
  c->ArquivoRegistro = std::make_unique<TSettingsStore>(outra);
  c->SalvaConfiguracoes();
  const TSettingsStore salva(outra);
  for (const auto& k : c->Chaves()) {
    SCOPED_TRACE(k.Chave.toStdString());
    // The marker tells an absent key from one stored as empty text. Keys not flagged Salva are
    // loaded but must not be written.
    if (k.Salva)
      EXPECT_EQ(salva.ReadString(k.Secao, k.Chave, "<ausente>"), escritos[k.Secao + "\\" + k.Chave]);
    else
      EXPECT_FALSE(salva.ValorExiste(k.Secao, k.Chave));
  }
  // The exam counter is handed to the database at load, and a save does not write it.
  EXPECT_FALSE(salva.ValorExiste("Geral", "ExameNumeroSequencial"));
}

TEST_F(Configuracoes, StoredTextFormats) {
  loja->WriteString("Cores", "CanalTela0", "-5");
  // A number other than 0 loads as true, and the save normalises it to 1.
  loja->WriteString("Geral", "FiltroRede", "2");
  loja->WriteString("Registro", "RegistroAutomaticoCurto", "0");
  // Surrounding blanks are ignored, and the stored number is in thousandths: 4100 loads as 4.1 and
  // is saved without the blanks.
  loja->WriteString("Protocolo", "VelocRecuperacao", " 4100 ");
  auto c = Carrega();
  EXPECT_EQ(c->CanalTela[0], -5);
  EXPECT_TRUE(c->FiltroRede);
  EXPECT_EQ(c->TipoRegistroAutomatico, 1);
  EXPECT_FLOAT_EQ(c->VelocRecuperacao, 4.1f);
  // Red sits in the lowest byte: 1 + 2 x 256 + 3 x 65536 = 197121.
  c->CanalPapel[3] = static_cast<int>(RGB(1, 2, 3));
  c->FatorCorrecaoRampa2 = -0.25f;
  c->InclRecuperacao = 2.5f;
  c->ServidorEnvio = "pacs.local";
  c->SalvaConfiguracoes();
  const std::tuple<const char*, const char*, const char*> esperados[] = {
      {"Cores", "CanalTela0", "-5"},
      {"Cores", "CanalPapel3", "197121"},
      {"Geral", "FiltroRede", "1"},
      {"Registro", "RegistroAutomaticoCurto", "0"},
      {"Protocolo", "VelocRecuperacao", "4100"},
      {"Protocolo", "FatorCorrecaoRampa2", "-250"},
      {"Protocolo", "InclRecuperacao", "2500"},
      {"Dicom", "ServidorEnvio", "pacs.local"},
  };
  for (const auto& [secao, nome, texto] : esperados) EXPECT_EQ(loja->ReadString(secao, nome), texto) << nome;
}

TEST_F(Configuracoes, IndexesOutOfRangeFallBackToTheDefault) {
  const std::tuple<const char*, const char*, const char*, int> casos[] = {
      {"Registro", "NumeroCanalRitmo", "13", 1},    {"Geral", "NumeroCanalFCMedia", "-1", 1},
      {"Geral", "Tipo Analisador", "8", 7},         {"Ergometro", "Modelo", "11", 9},
      {"Geral", "Canal Grafico 1", "-2", -1},       {"Geral", "Marcador LA", "3", 0},
      {"Registro", "RegistroCurtoCanal1", "40", 5}, {"Geral", "Versao Eletro", "9", 0},
      {"Geral", "NumeroDerivacoes", "7", 13},       {"Medidas", "TempoAposY_MedidaST", "3", 2},
  };
  auto c = NovaConfiguracao(chave);
  loja->WriteString("Geral", "NumeroDerivacoes", "1");  // one lead: the loader adjusts no channel
  for (const auto& [secao, nome, texto, padrao] : casos) {
    SCOPED_TRACE(nome);
    for (const auto& k : c->Chaves())
      if (k.Chave == nome) {
        // The same object is reloaded for each case; k reads the live field, so it shows the
        // result of the latest load.
        loja->WriteString(secao, nome, texto);
        c->CarregaConfiguracoes();
        EXPECT_EQ(k.TextoDoCampo().toInt(), padrao);
        // The NumeroDerivacoes case has just overwritten this key, so it is put back to one lead
        // for the cases that follow. The key is then spared from the deletion below for the same
        // reason.
        loja->WriteString("Geral", "NumeroDerivacoes", "1");
        if (QString(nome) != "NumeroDerivacoes") loja->DeleteKey(secao, nome);
      }
  }
  // With 12 leads, channel 12 is still a valid index and the loader leaves it alone; the 13 tried
  // above is the first one past the range.
  loja->WriteString("Geral", "NumeroDerivacoes", "12");
  loja->WriteString("Registro", "NumeroCanalRitmo", "12");
  c->CarregaConfiguracoes();
  EXPECT_EQ(c->NumeroDerivacoes, 12);
  EXPECT_EQ(c->NumeroCanalRitmo, 12);
}

// Every numeric key with a range takes, for a stored value outside it or not a number, its
// default (the treadmill port: no port, so that nothing is opened in its place), and a warning
// names the key and the value. The recovery speed and grade are bounded by the treadmill model.
TEST_F(Configuracoes, NumbersOutsideTheirRangeLoadTheDefaultWithAWarning) {
  struct Faixa {
    const char *secao, *chave;
    qint64 minimo, maximo;  // as stored
  };
  const Faixa faixas[] = {
      {"Geral", "QualidadeJPG", 1, 100},
      {"Geral", "NomeImagem", 0, 3},
      {"Geral", "Porta Analisador", -1, 256},
      {"Geral", "Porta Oximetro", -1, 256},
      {"Geral", "Porta Eletro", -1, 256},
      {"Ergometro", "PortaSerial", -1, 256},
      {"Geral", "IntervaloTimerEletro", 1, 1000},
      {"Geral", "EspessuraBarraApagadora", 1, 100},
      {"Geral", "EspessuraTracado", 1, 20},
      {"Geral", "EspessuraDaGrade", 1, 20},
      {"Geral", "EspessuraTracoFC", 1, 20},
      {"Geral", "EspessuraTracoST", 1, 20},
      {"Geral", "EspessuraTracoPA", 1, 20},
      {"Geral", "EspessuraTracoPapel", 1, 20},
      {"Geral", "IncrementoDaPressao", 0, 99},
      {"MedidasEmTela", "Medida0", 0, 3},
      {"MedidasEmTela", "Medida1", 0, 3},
      {"Geral", "FormulaFCMax", 0, 8},
      {"Geral", "CursorMedidas", 0, 5},
      {"Geral", "CursorMedidasRitmo", 0, 5},
      {"Protocolo", "TempoEntreRegistrosRecuperacao", 1, 9},
      {"Protocolo", "VelocRecuperacao", 0, 24000},
      {"Protocolo", "InclRecuperacao", 0, 26000},
      {"Protocolo", "PercVelocRecuperacao", 0, 100000},
      {"Protocolo", "PercInclRecuperacao", 0, 100000},
      {"Protocolo", "CargaRecuperacao", 0, 1000000},
      {"Protocolo", "PercCargaRecuperacao", 0, 100000},
  };
  auto c = NovaConfiguracao(chave);
  c->VelocidadeMaximaEsteira = 24;  // a KT ATL already known, as on a later load
  c->InclinacaoMaximaEsteira = 26;
  std::map<QString, const TChaveConfiguracao*> porNome;
  // A copy that outlives the loop, because the map holds pointers into it.
  const std::vector<TChaveConfiguracao> chaves = c->Chaves();
  for (const auto& k : chaves) porNome[k.Chave] = &k;
  for (const Faixa& f : faixas) {
    // Indexing the map with an unknown name would insert a null pointer and the next line would
    // follow it, so a mistyped key has to stop the test here.
    ASSERT_TRUE(porNome.count(f.chave)) << f.chave;
    const TChaveConfiguracao& k = *porNome[f.chave];
    const QString substituto = QString(f.chave) == "PortaSerial" ? "0" : k.Padrao;
    // One step outside each end, then 2147483648, one more than a 32-bit int holds, then -1 and a
    // word. For QualidadeJPG the first two are 0 and 101.
    for (const QString& texto : {QString::number(f.minimo - 1), QString::number(f.maximo + 1),
                                 QString("2147483648"), QString("-1"), QString("abc")}) {
      SCOPED_TRACE(QString("%1 = %2").arg(f.chave, texto).toStdString());
      // For ports -1 is inside the range, so that text must load unchanged and raise no warning.
      const bool dentro = texto == "-1" && f.minimo <= -1;
      loja->WriteString(f.secao, f.chave, texto);
      // Built anew for each text, just before the load, so the count below covers a single load.
      AvisosCapturados avisos;
      c->CarregaConfiguracoes();
      EXPECT_EQ(k.TextoDoCampo(), dentro ? texto : substituto);
      const QStringList sobre = avisos.linhas.filter(QString("%1\\%2 = \"%3\"").arg(f.secao, f.chave, texto));
      EXPECT_EQ(sobre.size(), dentro ? 0 : 1) << avisos.linhas.join("\n").toStdString();
    }
    // Without this the bad text would stay and be warned about again in the loads for the next
    // keys.
    loja->DeleteKey(f.secao, f.chave);
  }
}

// The first load knows no treadmill yet; the model's maximums, once given, bound the fixed
// recovery speed and grade.
TEST_F(Configuracoes, RecoveryAboveTheTreadmillMaximumBecomesTheDefault) {
  // 16.5 after scaling, above the maximum of 16 given further down; the first load accepts it
  // since no model bounds it yet.
  loja->WriteString("Protocolo", "VelocRecuperacao", "16500");
  loja->WriteString("Protocolo", "InclRecuperacao", "12000");
  auto c = Carrega();
  EXPECT_FLOAT_EQ(c->VelocRecuperacao, 16.5f);
  c->VelocidadeMaximaEsteira = 16;
  c->InclinacaoMaximaEsteira = 26;
  AvisosCapturados avisos;
  // Checks the already loaded values against the model: the speed 16.5 > 16 falls back to 3.0,
  // while the grade 12 <= 26 stays and causes no warning.
  c->ConfereRecuperacaoNoModelo();
  EXPECT_FLOAT_EQ(c->VelocRecuperacao, 3.0f);
  EXPECT_FLOAT_EQ(c->InclRecuperacao, 12.0f);
  ASSERT_EQ(avisos.linhas.size(), 1);
  EXPECT_TRUE(avisos.linhas[0].contains("Protocolo\\VelocRecuperacao = \"16500\""))
      << avisos.linhas[0].toStdString();
}

TEST_F(Configuracoes, LeadCountAdjustsRhythmAndGraphChannels) {
  struct Caso {
    int derivacoes, ritmo, fcMedia;
    int grafico[3];
    int ritmoEsperado, fcEsperado;
    int graficoEsperado[3];
  };
  // With 13 leads a rhythm channel other than 12 moves both it and the mean heart rate channel to
  // 12; if rhythm is already 12, the other keeps its 4. A single -1 among the graph channels
  // replaces all three, so {3, -1, 5} with 12 leads becomes {1, 7, 10}. One lead changes nothing.
  const Caso casos[] = {
      {13, 12, 4, {-1, -1, -1}, 12, 4, {1, 7, 12}}, {13, 3, 4, {2, 4, 6}, 12, 12, {2, 4, 6}},
      {12, 3, 4, {3, -1, 5}, 3, 4, {1, 7, 10}},     {3, 0, 0, {-1, 2, 3}, 0, 0, {0, 1, 6}},
      {1, 0, 0, {-1, -1, -1}, 0, 0, {-1, -1, -1}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.derivacoes);
    loja->WriteInteger("Geral", "NumeroDerivacoes", k.derivacoes);
    loja->WriteInteger("Registro", "NumeroCanalRitmo", k.ritmo);
    loja->WriteInteger("Geral", "NumeroCanalFCMedia", k.fcMedia);
    for (int i = 0; i < 3; ++i)
      loja->WriteInteger("Geral", QString("Canal Grafico %1").arg(i + 1), k.grafico[i]);
    auto c = Carrega();
    EXPECT_EQ(c->NumeroCanalRitmo, k.ritmoEsperado);
    EXPECT_EQ(c->NumeroCanalFCMedia, k.fcEsperado);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c->CanalGrafico[i], k.graficoEsperado[i]);
      // The chosen channels must follow the adjusted ones, not the numbers found in the store.
      EXPECT_EQ(c->CanalGraficoEscolhido[i], k.graficoEsperado[i]);
    }
  }
}

TEST_F(Configuracoes, ModuleTypeAtLoad) {
  // Type 3 without a matching \"Versao Eletro Atual\" is not kept: the load falls back to 0 and
  // writes that to the store.
  loja->WriteString("Geral", "Versao Eletro", "3");
  EXPECT_EQ(Carrega()->VersaoEletro, 0);
  EXPECT_EQ(loja->ReadString("Geral", "Versao Eletro"), "0");

  // Has to be written again, because the load above replaced it with 0.
  loja->WriteString("Geral", "Versao Eletro", "3");
  loja->WriteString("Geral", "Versao Eletro Atual", "3");
  auto c = Carrega();
  EXPECT_EQ(c->VersaoEletro, 3);
  EXPECT_FLOAT_EQ(c->Amplitude1mV, 384.0f);
  EXPECT_EQ(c->ValorAmostraVazia, 32767);
}

TEST_F(Configuracoes, AjustaTipoEletroTable) {
  const std::tuple<int, float, int, int, int> casos[] = {
      {0, 200.0f, 2047, 10000, 600},  {1, 200.0f, 2047, 10000, 600}, {2, 384.0f, 32767, 32767, 600},
      {3, 384.0f, 32767, 32767, 600}, {4, 200.0f, 2047, 10000, 600}, {5, 200.0f, 2047, 10000, 300},
  };
  auto c = Carrega();
  for (const auto& [tipo, amplitude, maximo, vazia, taxa] : casos) {
    SCOPED_TRACE(tipo);
    c->AjustaTipoEletro(tipo);
    EXPECT_FLOAT_EQ(c->Amplitude1mV, amplitude);
    EXPECT_EQ(c->ValorMaximoAmostra, maximo);
    EXPECT_EQ(c->ValorAmostraVazia, vazia);
    EXPECT_EQ(TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem(), taxa);
    // The calibrator holds a rate of its own, which must change together with the shared one.
    EXPECT_EQ(c->CalibradorMonitor->PegaTaxaDeAmostragem(), taxa);
    EXPECT_NEAR(c->TaxaAmplitudeVideo_Amostra, amplitude / 37.63, 0.01);
    // Samples per pixel at 25 mm/s: 2.5 cm/s x 37.647 px/cm = 94.1 px/s, so 600 samples/s give
    // 6.375 and the 300 of type 5 give 3.19.
    EXPECT_NEAR(c->EscalaDeDescarte, taxa / (37.647 * 2.5), 0.001);
  }
}

TEST_F(Configuracoes, DecimationForPaperSpeeds) {
  auto c = Carrega();
  const std::tuple<int, float, float> casos[] = {{600, 25, 6}, {600, 50, 3}, {300, 25, 3}, {300, 50, 1.5f}};
  // A round scale makes the results exact: at 25 mm/s, 2.5 x 40 = 100 px/s, and 600 / 100 = 6; at
  // 50 mm/s and 300 samples/s, 300 / 200 = 1.5.
  c->PxPorCm_Largura = 40;
  for (const auto& [taxa, velocidade, esperado] : casos) {
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(taxa);
    EXPECT_FLOAT_EQ(c->CalculaEscalaDeDescarte(velocidade), esperado) << taxa << " " << velocidade;
  }
  // A speed of zero would divide by zero and a negative one would give a negative scale, so both
  // are refused with an exception.
  for (float invalida : {0.0f, -25.0f})
    EXPECT_THROW(c->CalculaEscalaDeDescarte(invalida), std::invalid_argument);

  // The loop left the rate at 300 and the width scale at 40; setting the type again restores 600
  // and the measured 37.647 that the next lines expect.
  c->AjustaTipoEletro(0);
  c->AlteraVelocidadeTela(50);
  // Twice the speed spreads the samples over twice the pixels, which halves the samples per pixel
  // to about 3.19.
  EXPECT_NEAR(c->PegaEscalaDeDescarte(), 600 / (37.647 * 2.5) / 2, 0.001);
  c->AlteraVelocidadeTela(25);
  EXPECT_NEAR(c->PegaEscalaDeDescarte(), 600 / (37.647 * 2.5), 0.001);
}

TEST_F(Configuracoes, NothingIsWrittenAtExitWithoutChanges) {
  auto c = Carrega();
  // Taken after the load, which writes to the store itself. The lambda closes the file before the
  // exit check runs.
  const QByteArray antes = [&] {
    QFile f(loja->Arquivo());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  c->VerificaAlteracoes();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  QFile depois(loja->Arquivo());
  ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
  EXPECT_EQ(depois.readAll(), antes);
}

TEST_F(Configuracoes, ChangedSettingsAreSavedOnlyWhenTheUserAgrees) {
  auto c = Carrega();
  c->FiltroMuscular = false;
  // Assigning a field does not raise the flag; whoever changes a setting must set it, or the exit
  // check asks nothing and saves nothing.
  c->AlteracoesPendentes = true;
  // The answer has to be queued before the call that asks the question.
  respostas.Responde(IDNO);
  c->VerificaAlteracoes();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  const PerguntaDialogo& p = respostas.Perguntas()[0];
  EXPECT_EQ(p.texto, "As configurações foram alteradas.\n\nDeseja salvar as alterações?");
  EXPECT_EQ(p.titulo, "Atenção");
  EXPECT_EQ(p.botoes, MB_YESNO);
  EXPECT_EQ(p.padrao, IDNO);
  // Declining also clears the flag, so the user is not asked twice about the same change.
  EXPECT_FALSE(c->AlteracoesPendentes);
  EXPECT_FALSE(loja->ValorExiste("Geral", "FiltroMuscular"));

  // The refused change is still in the object, so raising the flag again is enough to have it
  // saved this time.
  c->AlteracoesPendentes = true;
  respostas.Responde(IDYES);
  c->VerificaAlteracoes();
  EXPECT_FALSE(c->AlteracoesPendentes);
  EXPECT_EQ(loja->ReadString("Geral", "FiltroMuscular"), "0");
  EXPECT_FALSE(loja->ValorExiste("Geral", "Simulador"));
}

TEST_F(Configuracoes, FailedSaveKeepsThePendingFlag) {
  auto c = Carrega();
  c->AlteracoesPendentes = true;
  QFile::remove(loja->Arquivo());
  // A directory under the store's own name makes the write fail.
  ASSERT_TRUE(QDir().mkpath(loja->Arquivo()));  // the store file cannot be replaced now
  respostas.Responde(IDYES);
  EXPECT_THROW(c->VerificaAlteracoes(), std::runtime_error);
  // The flag may be cleared only after a successful save; otherwise the change would be lost
  // without another question.
  EXPECT_TRUE(c->AlteracoesPendentes);
  QDir(loja->Arquivo()).removeRecursively();
}

TEST_F(Configuracoes, DefaultMaskOfTheCurrentAnalyzer) {
  EXPECT_EQ(Carrega()->IdMascaraDefault, 11);
  // With the default analyzer the mask is looked up under this name. Text that is no number gives
  // -1, not the 11 used when nothing is stored.
  loja->WriteString("MascarasDefault", "Metasoft Studio", "x1");
  EXPECT_EQ(Carrega()->IdMascaraDefault, -1);

  loja->WriteString("Geral", "Tipo Analisador", "4");
  loja->WriteString("MascarasDefault", "KB1-C", "3");
  auto c = Carrega();
  // The 3 stored for KB1-C belongs to another analyzer; analyzer 4 has nothing stored and takes
  // the 56 from its own list entry.
  EXPECT_EQ(c->IdMascaraDefault, 56);
  c->IdMascaraDefault = 60;
  c->SalvaConfiguracoes();
  // The save adds an entry for the current analyzer and leaves those of the others untouched.
  EXPECT_EQ(loja->Valores("MascarasDefault"), QStringList({"Metasoft Studio", "KB1-C", "Metalyzer II"}));
  EXPECT_EQ(loja->ReadString("MascarasDefault", "Metalyzer II"), "60");
  EXPECT_EQ(loja->ReadString("MascarasDefault", "KB1-C"), "3");
  // Entries hold the name padded to 58 characters, then \"=\" and the built-in mask; choosing mask
  // 60 does not alter the list.
  EXPECT_EQ(c->ListaAnalisadores[4], QString("Metalyzer II").leftJustified(58) + "=56");
  // The list has eight entries, so 8 and -1 lie just outside either end.
  EXPECT_EQ(c->PegaMascaraDefault(8), -1);
  EXPECT_EQ(c->PegaMascaraDefault(-1), -1);
}

TEST_F(Configuracoes, DatabaseSideReceivesTheLoadedSettings) {
  BaseFalsa base;
  loja->WriteString("Geral", "ExameNumeroSequencial", "41");
  loja->WriteString("Ergometro", "TipoErgometro", "1");
  loja->WriteString("Protocolo", "ProtocoloAtivoEsteira", "3");
  loja->WriteString("Geral", "NumeroDerivacoes", "12");
  auto c = NovaConfiguracao(chave);
  // The database must be attached before the load, since the load is what hands over the settings.
  c->BaseDeDados = &base;
  c->CarregaConfiguracoes();
  EXPECT_EQ(base.contador, 41);
  EXPECT_EQ(base.ergometro, "Bicicleta");
  // No bicycle protocol is stored, so the default -1 is requested; the 5 returned by the fake
  // becomes the active one and appears in the pair below.
  EXPECT_EQ(base.pedido, std::pair(1, -1));
  EXPECT_EQ(c->ProtocoloAtivoBicicleta, 5);
  EXPECT_EQ(base.ativos, std::pair(3, 5));
  EXPECT_EQ(base.derivacoes, 12);
  // The fake's 100 for default mask 11 arrives as 0.145.
  EXPECT_FLOAT_EQ(c->EspacoMorto, 0.145f);

  // The save takes the user number from the database at that moment, replacing the one loaded.
  base.usuario = 4;
  c->SalvaConfiguracoes();
  EXPECT_EQ(c->UsuarioAtivo, 4);
  EXPECT_EQ(loja->ReadString("Usuario", "UsuarioAtivo"), "4");
  // Passes if the counter is absent or still 41: what matters is that the save has not changed it.
  EXPECT_FALSE(loja->ValorExiste("Geral", "ExameNumeroSequencial") &&
               loja->ReadString("Geral", "ExameNumeroSequencial") != "41");

  // Ids without a known dead space must reset the earlier 0.145 to 0 instead of leaving it in
  // place.
  for (int id : {0, -1, 12}) {
    c->CarregaEspacoMorto(id);
    EXPECT_EQ(c->EspacoMorto, 0.0f) << id;
  }
}

TEST_F(Configuracoes, PredictedMaximumHeartRate) {
  auto c = Carrega();
  const int esperados[9] = {180, 178, 179, 179, 180, 179, 180, 173, 173};
  for (int formula = 0; formula < 9; ++formula) {
    c->FormulaFCMax = formula;
    EXPECT_EQ(c->CalculaFCMaxPrevista(40), esperados[formula]) << formula;
  }
  c->FormulaFCMax = 0;
  // For absurd ages the result is 0, never a negative rate.
  EXPECT_EQ(c->CalculaFCMaxPrevista(300), 0);
  c->FormulaFCMax = 8;
  EXPECT_EQ(c->CalculaFCMaxPrevista(400), 0);
}

TEST_F(Configuracoes, WindowPosition) {
  auto c = Carrega();
  // The position is not part of the general load: it is read and written by its own two calls,
  // straight to the store, with no pending flag or question. Negative coordinates are valid.
  c->LePosicao();
  EXPECT_EQ(c->PosH, -3);
  EXPECT_EQ(c->PosV, -3);
  c->PosH = 120;
  c->PosV = -8;
  c->GravaPosicao();
  EXPECT_EQ(loja->ReadString("Geral", "PosH"), "120");
  EXPECT_EQ(loja->ReadString("Geral", "PosV"), "-8");
}

TEST_F(Configuracoes, ScreenScalesFromTheCalibration) {
  auto automatica = Carrega();
  EXPECT_NEAR(automatica->PegaPxPorCm_Largura(), 37.65, 0.005);
  EXPECT_NEAR(automatica->PegaPxPorCm_Altura(), 37.63, 0.005);
  EXPECT_NEAR(automatica->PegaTaxaAmplitudeVideo_Amostra(), 5.31, 0.01);
  EXPECT_NEAR(automatica->PegaEscalaDeDescarte(), 6.375, 0.001);
  // The baseline follows the vertical scale in automatic calibration, but the horizontal one in
  // manual calibration, as checked further down.
  EXPECT_FLOAT_EQ(automatica->LinhaDeBase, automatica->PxPorCm_Altura);

  loja->WriteInteger("Geral", "TipoCalibracao", 1);
  loja->WriteInteger("Geral", "CalibracaoMonitorLargura", 270);
  loja->WriteInteger("Geral", "CalibracaoMonitorAltura", 160);
  auto manual = Carrega();
  EXPECT_NEAR(manual->PegaPxPorCm_Largura(), 40.07, 0.005);
  EXPECT_FLOAT_EQ(manual->LinhaDeBase, manual->PxPorCm_Largura);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(Configuracoes, UnusableScreenSizeFallsBackTo96Dpi) {
  auto c = Carrega(0, 0);
  // A size of zero cannot be divided by, so both axes use 96 / 2.54 = 37.795 px/cm.
  for (float v : {c->PegaPxPorCm_Largura(), c->PegaPxPorCm_Altura()}) EXPECT_NEAR(v, 37.8, 0.01);
  EXPECT_NEAR(c->PegaEscalaDeDescarte(), 600 / (37.795 * 2.5), 0.001);
  EXPECT_NEAR(c->PegaTaxaAmplitudeVideo_Amostra(), 200 / 37.795, 0.001);
}

TEST_F(Configuracoes, ManualCalibrationWithAMissingMeasurementKeepsTheAutomaticScales) {
  loja->WriteInteger("Geral", "TipoCalibracao", 1);
  // One unusable measurement is enough to reject the manual calibration: the user is told, and the
  // scale stays at the automatic 37.65 although the height is valid.
  loja->WriteInteger("Geral", "CalibracaoMonitorLargura", 0);
  loja->WriteInteger("Geral", "CalibracaoMonitorAltura", 160);
  auto c = Carrega();
  EXPECT_NEAR(c->PegaPxPorCm_Largura(), 37.65, 0.005);
  ASSERT_FALSE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Valores incorretos.");
}

TEST_F(Configuracoes, ScalesAreUsableBeforeTheLoad) {
  auto c = NovaConfiguracao(chave);
  // The constructor leaves the rate at 300; the 600 of the default module type arrives with the
  // load. The scales must already be positive, because drawing code divides or multiplies by them.
  EXPECT_EQ(TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem(), 300);
  EXPECT_GT(c->PegaPxPorCm_Largura(), 0.0f);
  EXPECT_GT(c->PegaEscalaDeDescarte(), 0.0f);
  EXPECT_EQ(c->windowTitle(), "Configurações Gerais");
  EXPECT_EQ(c->ListaAnalisadores.size(), 8);
}
