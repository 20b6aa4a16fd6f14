#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "SettingsStore.h"
#include "TestEnv.h"

namespace {
// Each test gets its own configuration folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = qgetenv("XDG_CONFIG_HOME");
    pasta_ = TestEnv::NovaPasta();
    qputenv("XDG_CONFIG_HOME", pasta_.toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", anterior_); }
  QString pasta_;

 private:
  QByteArray anterior_;
};

QByteArray Conteudo(const QString& arquivo) {
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(SettingsStoreTest, EmptyStoreReadsDefaultsAndCreatesNothing) {
  TSettingsStore store;
  EXPECT_EQ(store.Arquivo(), pasta_ + "/Dravolen/Voran FB/Voran FB.ini");
  EXPECT_EQ(store.ReadString("Geral", "NomeImagem", "padrão"), "padrão");
  EXPECT_EQ(store.ReadInteger("Geral", "PosH", -3), -3);
  EXPECT_TRUE(store.ReadBool("Geral", "FiltroRede", true));
  EXPECT_FALSE(store.SecaoExiste("Geral"));
  EXPECT_FALSE(store.ValorExiste("Geral", "PosH"));
  EXPECT_TRUE(store.Secoes().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(store.Arquivo()));
}

TEST_F(SettingsStoreTest, AnyTextRoundTripsThroughTheFile) {
  const struct {
    QString secao, nome, valor;
  } casos[] = {
      {"Dicom", "ServidorWorklist", "a=b;c [x] #d"},
      {"Dicom", "Linhas", "linha 1\nlinha 2\r\nlinha 3\n"},
      {"Dicom", "Caminho", "C:\\Dados\\x.fdb\\"},
      {"Dicom", "Escapes", "\\n não é quebra \\x41 \\"},
      {"Dicom", "Branco", "  com espaços  "},
      {"Dicom", "Vazio", ""},
      {"Dicom", "Controle", QString("tab\tbell") + QChar(7) + QChar(0) + "fim"},
      {"Dicom", "Unicode", "ção ü 中文 😀"},
      {"Dicom", "[Parece seção]", "v"},
      {"Dicom", ";Parece comentário", "v"},
      {"Dicom", "nome=com=igual", "v=w"},
      {"Dicom", "nome\\barra", "v"},
      {"Dicom", " espaço ", "v"},
      {"Seção]estranha\n", "x", "y"},
      {"[Outra", "=", "=="},
      {"", "", "valor sem nomes"},
  };
  {
    TSettingsStore store;
    for (const auto& c : casos) store.WriteString(c.secao, c.nome, c.valor);
  }
  TSettingsStore relido;
  for (const auto& c : casos) {
    EXPECT_TRUE(relido.ValorExiste(c.secao, c.nome)) << c.secao.toStdString() << "/" << c.nome.toStdString();
    EXPECT_EQ(relido.ReadString(c.secao, c.nome, "ausente"), c.valor) << c.nome.toStdString();
  }
  EXPECT_EQ(relido.Secoes(), QStringList({"Dicom", "Seção]estranha\n", "[Outra", ""}));
  EXPECT_EQ(relido.Valores("Dicom").size(), 13);
}

TEST_F(SettingsStoreTest, NamesKeepTheirCaseAndAreFoundWithoutIt) {
  TSettingsStore store;
  store.WriteString("Geral", "PosH", "10");
  EXPECT_EQ(store.ReadString("GERAL", "posh"), "10");
  store.WriteString("geral", "POSH", "20");
  store.WriteString("GERAL", "PosV", "5");
  EXPECT_EQ(store.Secoes(), QStringList({"Geral"}));
  EXPECT_EQ(store.Valores("gErAl"), QStringList({"PosH", "PosV"}));
  TSettingsStore relido;
  EXPECT_EQ(relido.ReadInteger("Geral", "PosH", 0), 20);
  EXPECT_TRUE(Conteudo(store.Arquivo()).contains("[Geral]\nPosH=20\nPosV=5\n"));
  store.DeleteKey("GERAL", "posh");
  EXPECT_EQ(relido.Valores("Geral"), QStringList({"PosV"}));
}

TEST_F(SettingsStoreTest, IntegersAndBooleansReadAsTheRegistryTextSays) {
  const struct {
    const char* texto;
    int inteiro;    // ReadInteger with default 7
    bool booleano;  // ReadBool with default false
  } casos[] = {
      {"13", 13, true},         {"-1", -1, true},
      {"0", 0, false},          {"2", 2, true},
      {"abc", 7, false},        {"", 7, false},
      {"12a", 7, false},        {"2147483647", 2147483647, true},
      {"2147483648", 7, false}, {"-2147483648", -2147483647 - 1, true},
      {" 5 ", 5, true},         {"1.5", 7, false},
  };
  TSettingsStore store;
  for (const auto& c : casos) {
    store.WriteString("Geral", "Valor", c.texto);
    EXPECT_EQ(store.ReadInteger("Geral", "Valor", 7), c.inteiro) << '"' << c.texto << '"';
    EXPECT_EQ(store.ReadBool("Geral", "Valor", false), c.booleano) << '"' << c.texto << '"';
  }
  EXPECT_TRUE(store.ReadBool("Geral", "Ausente", true));
  store.WriteBool("Geral", "FiltroRede", true);
  store.WriteBool("Geral", "FiltroMuscular", false);
  store.WriteInteger("Protocolo", "FatorCorrecaoRampa2", -250);
  EXPECT_EQ(store.ReadString("Geral", "FiltroRede"), "1");
  EXPECT_EQ(store.ReadString("Geral", "FiltroMuscular"), "0");
  EXPECT_EQ(store.ReadString("Protocolo", "FatorCorrecaoRampa2"), "-250");
}

TEST_F(SettingsStoreTest, EnumeratesInStoredOrderAndDeletes) {
  TSettingsStore store;
  store.WriteInteger("Geral", "Simulador", 0);
  store.WriteInteger("Cores", "CanalTela0", 255);
  store.WriteInteger("Geral", "QualidadeJPG", 90);
  store.WriteInteger("Laudo", "Top", 200);
  store.WriteInteger("Cores", "CanalTela1", 0);
  EXPECT_EQ(store.Secoes(), QStringList({"Geral", "Cores", "Laudo"}));
  EXPECT_EQ(store.Valores("Geral"), QStringList({"Simulador", "QualidadeJPG"}));
  EXPECT_TRUE(store.Valores("Ausente").isEmpty());

  store.DeleteKey("Geral", "Simulador");
  store.DeleteKey("Geral", "NaoExiste");
  store.DeleteKey("NaoExiste", "x");
  store.DeleteKey("Laudo", "Top");
  EXPECT_EQ(store.Valores("Geral"), QStringList({"QualidadeJPG"}));
  EXPECT_TRUE(store.SecaoExiste("Laudo")) << "a section outlives its last value";
  EXPECT_TRUE(store.Valores("Laudo").isEmpty());

  store.EraseSection("cores");
  store.EraseSection("NaoExiste");
  TSettingsStore relido;
  EXPECT_EQ(relido.Secoes(), QStringList({"Geral", "Laudo"}));
  EXPECT_FALSE(relido.ValorExiste("Cores", "CanalTela0"));
  EXPECT_EQ(relido.ReadInteger("Cores", "CanalTela0", -5), -5);
}

TEST_F(SettingsStoreTest, TwoObjectsOnOneKeyLoseNoWrite) {
  TSettingsStore a;
  TSettingsStore b;
  a.WriteInteger("Geral", "ExameNumeroSequencial", 41);
  EXPECT_EQ(b.ReadInteger("Geral", "ExameNumeroSequencial", 1), 41);
  b.WriteInteger("Laudo", "Width", 1010);
  a.WriteInteger("Geral", "PosH", 3);
  b.WriteInteger("Geral", "ExameNumeroSequencial", 42);
  a.WriteInteger("Geral", "PosV", 4);
  TSettingsStore c;
  EXPECT_EQ(c.ReadInteger("Geral", "ExameNumeroSequencial", 1), 42);
  EXPECT_EQ(c.ReadInteger("Laudo", "Width", 0), 1010);
  EXPECT_EQ(c.ReadInteger("Geral", "PosH", 0), 3);
  EXPECT_EQ(c.ReadInteger("Geral", "PosV", 0), 4);
}

TEST_F(SettingsStoreTest, CopyReplacesTheBackupKeyWhole) {
  TSettingsStore antigo(TSettingsStore::ChaveAntiga);
  antigo.WriteString("Velha", "Sobra", "x");
  antigo.WriteString("Geral", "PosH", "99");

  TSettingsStore store;
  store.WriteString("Geral", "PosH", "10");
  store.WriteString("Dicom", "Texto", "a\nb=c");
  store.WriteString("Sistema", "AtualizaFW", "1");
  store.CopiaPara(TSettingsStore::ChaveAntiga);

  EXPECT_EQ(antigo.Arquivo(), pasta_ + "/Dravolen/VoranFBAntigo/VoranFBAntigo.ini");
  EXPECT_EQ(antigo.Secoes(), QStringList({"Geral", "Dicom", "Sistema"}));
  EXPECT_EQ(antigo.ReadString("Geral", "PosH"), "10");
  EXPECT_EQ(antigo.ReadString("Dicom", "Texto"), "a\nb=c");
  EXPECT_EQ(store.Secoes(), QStringList({"Geral", "Dicom", "Sistema"}));
  store.CopiaPara(TSettingsStore::ChavePrincipal);
  EXPECT_EQ(store.ReadString("Geral", "PosH"), "10");
}

TEST_F(SettingsStoreTest, FailedWritesThrowNamingTheKeyAndChangeNothing) {
  // A file standing where the key's folder should be.
  QDir().mkpath(pasta_ + "/Dravolen");
  QFile bloqueio(pasta_ + "/Dravolen/Bloqueada");
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  TSettingsStore semPasta("Bloqueada");
  // A folder standing where the key's file should be (unreadable as a store).
  TSettingsStore ilegivel("Ilegivel");
  QDir().mkpath(ilegivel.Arquivo());

  for (TSettingsStore* store : {&semPasta, &ilegivel}) {
    try {
      store->WriteString("Geral", "PosH", "1");
      ADD_FAILURE() << "write must fail";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Geral\\PosH"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(store->ValorExiste("Geral", "PosH"));
    EXPECT_EQ(store->ReadInteger("Geral", "PosH", -3), -3);
  }
  TSettingsStore origem;
  origem.WriteString("Geral", "PosH", "1");
  EXPECT_THROW(origem.CopiaPara("Bloqueada"), std::runtime_error);
  EXPECT_TRUE(QFileInfo(ilegivel.Arquivo()).isDir()) << "an unreadable store is never overwritten";
}

TEST_F(SettingsStoreTest, KeyNamesThatLeaveTheFolderAreRefused) {
  for (const char* chave : {"", ".", "..", "a/b", "..\\x"})
    EXPECT_THROW(TSettingsStore{chave}, std::invalid_argument) << chave;
}
