#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "IniFile.h"
#include "TestEnv.h"

namespace {
QString Grava(const QByteArray& conteudo) {
  const QString arquivo = TestEnv::NovaPasta() + "/DBC.INI";
  QFile f(arquivo);
  f.open(QIODevice::WriteOnly);
  f.write(conteudo);
  return arquivo;
}

QByteArray Le(const QString& arquivo) {
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CriaArquivo(const QString& caminho) {
  QDir().mkpath(caminho.left(caminho.lastIndexOf('/')));
  QFile f(caminho);
  f.open(QIODevice::WriteOnly);
}

const QByteArray exemplo =
    "; conexão\r\n"
    "[DataBase]\r\n"
    "  Tipo = Local  \r\n"
    "IP=127.0.0.1:3050\r\n"
    "LOCAL=.\\DB\\TolvexVoran.FDB\r\n"
    "Vazio=\r\n"
    "Aspas=\"C:\\Program Files\\x.fdb\"\r\n"
    "linha sem igual\r\n"
    ";Tipo=comentado\r\n"
    "\r\n"
    "[ dlls ]\r\n"
    "Driver=dbxfb4d12.dll\r\n"
    "Driver=segundo.dll\r\n"
    "Numero=42\r\n"
    "\r\n"
    "[DATABASE]\r\n"
    "Extra=de uma seção repetida\r\n";
}  // namespace

TEST(IniFile, ReadsAsTheWindowsProfileFunctions) {
  TIniFile ini(Grava(exemplo));
  ASSERT_TRUE(ini.Existe());
  const struct {
    const char* secao;
    const char* nome;
    const char* esperado;
  } casos[] = {
      {"DataBase", "Tipo", "Local"},
      {"database", "TIPO", "Local"},
      {"DataBase", "Ip", "127.0.0.1:3050"},
      {"DataBase", "Local", ".\\DB\\TolvexVoran.FDB"},
      {"DataBase", "Vazio", ""},
      {"DataBase", "Aspas", "C:\\Program Files\\x.fdb"},
      {"DataBase", "linha sem igual", "<padrão>"},
      {"DataBase", "Extra", "<padrão>"},
      {"DLLS", "Driver", "dbxfb4d12.dll"},
      {"DLLS", "Tipo", "<padrão>"},
      {"Ausente", "Tipo", "<padrão>"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ini.ReadString(c.secao, c.nome, "<padrão>"), QString::fromUtf8(c.esperado))
        << c.secao << "/" << c.nome;
  EXPECT_TRUE(ini.ValueExists("DATABASE", "vazio"));
  EXPECT_FALSE(ini.ValueExists("DataBase", "Extra"));
  EXPECT_EQ(ini.ReadInteger("Dlls", "Numero", -1), 42);
  EXPECT_EQ(ini.ReadInteger("Dlls", "Driver", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Dlls", "Ausente", -1), -1);
  EXPECT_EQ(ini.Secoes(), QStringList({"DataBase", "dlls"}));
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
  const QString arquivo = Grava(exemplo);
  TIniFile ini(arquivo);
  ini.WriteString("DATABASE", "tipo", "Rede");
  ini.WriteString("database", "Ip", "servidor");
  ini.WriteString("DLLS", "Server", "fbclient.Dll");
  ini.WriteString("Nova", "Chave", "C:\\x\\y");
  ini.WriteInteger("Nova", "Numero", -7);

  QByteArray esperado = exemplo;
  esperado.replace("  Tipo = Local  \r\n", "Tipo=Rede\r\n");
  esperado.replace("IP=127.0.0.1:3050\r\n", "IP=servidor\r\n");
  esperado.replace("Numero=42\r\n", "Numero=42\r\nServer=fbclient.Dll\r\n");
  esperado += "\r\n[Nova]\r\nChave=C:\\x\\y\r\nNumero=-7\r\n";
  EXPECT_EQ(Le(arquivo), esperado);
  EXPECT_EQ(ini.ReadString("Nova", "chave"), "C:\\x\\y");
}

TEST(IniFile, MissingFileAndFolderAreCreated) {
  const QString arquivo = TestEnv::NovaPasta() + "/Dravolen/Voran FB/DBC.INI";
  TIniFile ini(arquivo);
  EXPECT_FALSE(ini.Existe());
  EXPECT_EQ(ini.ReadString("DataBase", "Tipo", "Local"), "Local");
  EXPECT_TRUE(ini.Secoes().isEmpty());
  ini.WriteString("DataBase", "TIPO", "LOCAL");
  ini.WriteString("DataBase", "IP", "127.0.0.1:3050");
  ini.WriteString("DataBase", "LOCAL", ".\\DB\\TolvexVoran.FDB");
  ini.WriteString("DLLS", "DRIVER", "dbxfb4d12.dll");
  ini.WriteString("DLLS", "SERVER", "fbclient.Dll");
  ini.WriteString("DLLS", "LOCAL", "fbclient.Dll");
  EXPECT_TRUE(ini.Existe());
  EXPECT_EQ(Le(arquivo),
            "[DataBase]\nTIPO=LOCAL\nIP=127.0.0.1:3050\nLOCAL=.\\DB\\TolvexVoran.FDB\n\n"
            "[DLLS]\nDRIVER=dbxfb4d12.dll\nSERVER=fbclient.Dll\nLOCAL=fbclient.Dll\n");
  EXPECT_EQ(ini.ReadString("database", "Local"), ".\\DB\\TolvexVoran.FDB");
}

TEST(IniFile, LatinOneLinesAreReadAndKeptByteForByte) {
  QByteArray latin = QString("[DataBase]\nLocal=C:\\Usuários\\Público\\x.fdb\nTipo=Local").toLatin1();
  const QString arquivo = Grava(latin);
  TIniFile ini(arquivo);
  EXPECT_EQ(ini.ReadString("DataBase", "Local"), "C:\\Usuários\\Público\\x.fdb");
  ini.WriteString("DataBase", "Ip", "ação");
  EXPECT_EQ(Le(arquivo), latin + "\nIp=" + QString("ação").toUtf8());
  EXPECT_EQ(ini.ReadString("DataBase", "Local"), "C:\\Usuários\\Público\\x.fdb");
  EXPECT_EQ(ini.ReadString("DataBase", "Ip"), "ação");
}

TEST(IniFile, UnwritableTextsAndUnreadableFilesThrowWithoutChangingTheFile) {
  const QString arquivo = Grava(exemplo);
  TIniFile ini(arquivo);
  const struct {
    const char* secao;
    const char* nome;
    const char* valor;
  } recusados[] = {
      {"DataBase", "Local", "a\nb"}, {"DataBase", "Lo\rcal", "x"}, {"Data]Base", "Local", "x"},
      {"DataBase", "a=b", "x"},      {"DataBase", " ", "x"},       {"DataBase", ";x", "x"},
  };
  for (const auto& r : recusados)
    EXPECT_THROW(ini.WriteString(r.secao, r.nome, r.valor), std::runtime_error) << r.nome << "=" << r.valor;
  EXPECT_EQ(Le(arquivo), exemplo);

  const QString pasta = TestEnv::NovaPasta() + "/DBC.INI";
  QDir().mkpath(pasta);
  TIniFile ilegivel(pasta);
  EXPECT_EQ(ilegivel.ReadString("DataBase", "Tipo", "Local"), "Local");
  try {
    ilegivel.WriteString("DataBase", "Tipo", "Rede");
    ADD_FAILURE() << "write must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("DataBase\\Tipo"), std::string::npos) << e.what();
  }
}

TEST(MapeiaCaminhoWindows, MapsPathsAgainstTheBase) {
  const QString base = TestEnv::NovaPasta() + "/Dravolen/Voran FB";
  const QString pai = base.left(base.lastIndexOf('/'));
  CriaArquivo(base + "/DB/TolvexVoran.FDB");
  CriaArquivo(base + "/Dup/a");
  CriaArquivo(base + "/DUP/b");
  const struct {
    QString caminho;
    QString esperado;
  } casos[] = {
      {".\\DB\\TolvexVoran.FDB", base + "/DB/TolvexVoran.FDB"},
      {".\\DB\\TOLVEXVORAN.FDB", base + "/DB/TolvexVoran.FDB"},
      {".\\db\\tolvexvoran.fdb", base + "/DB/TolvexVoran.FDB"},
      {"DB\\Nova.FDB", base + "/DB/Nova.FDB"},
      {".\\Nova\\Pasta\\X.FDB", base + "/Nova/Pasta/X.FDB"},
      {".\\dup\\c", base + "/dup/c"},
      {"..\\Outro\\x.fdb", pai + "/Outro/x.fdb"},
      {".\\DB\\", base + "/DB"},
      {"C:\\Dados\\Voran\\x.fdb", "/Dados/Voran/x.fdb"},
      {"c:/Dados/x.fdb", "/Dados/x.fdb"},
      {"D:x.fdb", base + "/x.fdb"},
      {"\\\\servidor\\pasta\\x.fdb", "/servidor/pasta/x.fdb"},
      {"/srv/voran/x.fdb", "/srv/voran/x.fdb"},
      {"", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(MapeiaCaminhoWindows(c.caminho, base), c.esperado) << c.caminho.toStdString();
}
