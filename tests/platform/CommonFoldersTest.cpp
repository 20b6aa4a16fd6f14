#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <stdexcept>

#include "CommonFolders.h"
#include "TestEnv.h"

namespace {
// Sets environment variables for one test and restores them after.
class Ambiente {
 public:
  void Define(const char* nome, std::optional<QString> valor) {
    if (!antes_.count(nome))
      antes_[nome] = qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome)) : std::nullopt;
    if (valor)
      qputenv(nome, valor->toUtf8());
    else
      qunsetenv(nome);
  }
  ~Ambiente() {
    for (const auto& [nome, valor] : antes_) {
      if (valor)
        qputenv(nome.c_str(), *valor);
      else
        qunsetenv(nome.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<QByteArray>> antes_;
};
}  // namespace

TEST(CommonFolders, PublicFolderFollowsTheEnvironment) {
  const QString raiz = TestEnv::NovaPasta();
  const struct {
    std::optional<QString> publica, dados;
    QString esperado;
  } casos[] = {
      {raiz + "/pub", raiz + "/dados", raiz + "/pub"},
      {raiz + "/pub/", std::nullopt, raiz + "/pub"},
      {std::nullopt, raiz + "/dados", raiz + "/dados"},
      {QString(""), raiz + "/dados", raiz + "/dados"},
      {QString("relativa"), std::nullopt, raiz + "/home/.local/share"},
      {std::nullopt, std::nullopt, raiz + "/home/.local/share"},
  };
  for (const auto& c : casos) {
    Ambiente ambiente;
    ambiente.Define("HOME", raiz + "/home");
    ambiente.Define("PUBLIC", c.publica);
    ambiente.Define("XDG_DATA_HOME", c.dados);
    EXPECT_EQ(PastaPublica(), c.esperado) << c.publica.value_or("<unset>").toStdString();
  }
}

TEST(CommonFolders, DataFoldersAreCreatedOnDemand) {
  Ambiente ambiente;
  const QString raiz = TestEnv::NovaPasta();
  ambiente.Define("PUBLIC", raiz);
  EXPECT_EQ(PastaDadosVoran(), raiz + "/Dravolen/Voran FB");
  EXPECT_TRUE(QFileInfo(raiz + "/Dravolen/Voran FB").isDir());
  EXPECT_EQ(SubpastaDadosVoran("Dicom/Temp"), raiz + "/Dravolen/Voran FB/Dicom/Temp");
  EXPECT_EQ(SubpastaDadosVoran("DB/"), raiz + "/Dravolen/Voran FB/DB");
  EXPECT_TRUE(QFileInfo(raiz + "/Dravolen/Voran FB/Dicom/Temp").isDir());
  for (const char* fora : {"", ".", "..", "../x", "DB/../..", "/etc"})
    EXPECT_THROW(SubpastaDadosVoran(fora), std::invalid_argument) << fora;
}

TEST(CommonFolders, AFolderThatCannotBeCreatedThrows) {
  Ambiente ambiente;
  const QString raiz = TestEnv::NovaPasta();
  QFile bloqueio(raiz + "/Dravolen");
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  ambiente.Define("PUBLIC", raiz);
  EXPECT_THROW(PastaDadosVoran(), std::runtime_error);
  EXPECT_THROW(SubpastaDadosVoran("DB"), std::runtime_error);
}

TEST(CommonFolders, TemporaryFolderFollowsTmpdir) {
  Ambiente ambiente;
  const QString pasta = TestEnv::NovaPasta();
  ambiente.Define("TMPDIR", pasta + "/");
  EXPECT_EQ(PastaTemporaria(), pasta);
  ambiente.Define("TMPDIR", std::nullopt);
  EXPECT_EQ(PastaTemporaria(), "/tmp");
}
