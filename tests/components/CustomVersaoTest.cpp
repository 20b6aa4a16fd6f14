#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "CustomVersao.h"

namespace {

const QStringList kNomes = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                            "LegalCopyright", "LegalTradeMarks", "OriginalFilename", "ProductName",
                            "ProductVersion", "Comments"};

QString Programa() { return QCoreApplication::applicationFilePath(); }

TEST(CustomVersao, ShowsTheCompiledFileVersionUnchanged) {
  TCustomVersao rotulo;
  const QString versao = TabelaVersaoPrograma().value(0).Textos.value("FileVersion");
  EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)").match(versao).hasMatch()) << versao.toStdString();
  EXPECT_EQ(TabelaVersaoPrograma().value(0).Bloco, "041604E4");
  EXPECT_EQ(rotulo.text(), versao);
  EXPECT_EQ(rotulo.PegaVersao(), versao);
}

TEST(CustomVersao, CaptionFromTheInjectedTable) {
  struct Caso {
    const char* descricao;
    TTabelaVersao tabela;
    QString legenda;
  };
  const QString falta = QString::fromUtf8("Versão não encontrada.");
  const Caso casos[] = {
      {"Portuguese block", {{"041604E4", {{"FileVersion", "2.10.0.7"}}}}, "2.10.0.7"},
      {"Portuguese block after another",
       {{"040904E4", {{"FileVersion", "9"}}}, {"041604E4", {{"FileVersion", "3.1"}}}},
       "3.1"},
      {"only an English block", {{"040904E4", {{"FileVersion", "2.10.0.7"}}}}, falta},
      {"no version information", {}, falta},
      {"block without FileVersion", {{"041604E4", {{"ProductVersion", "2.10"}}}}, falta},
      {"empty FileVersion", {{"041604E4", {{"FileVersion", ""}}}}, falta},
      {"block name in another case", {{"041604e4", {{"FileVersion", "1.2"}}}}, falta},
  };
  for (const auto& c : casos) {
    TCustomVersao rotulo(nullptr, c.tabela);
    EXPECT_EQ(rotulo.text(), c.legenda) << c.descricao;
  }
}

TEST(CustomVersao, ReadsTheTenStringsByExactName) {
  TBlocoVersao bloco{"041604E4", {}};
  for (const QString& nome : kNomes) bloco.Textos[nome] = "valor de " + nome;
  bloco.Textos["SpecialBuild"] = "especial";
  TCustomVersao rotulo(nullptr, {bloco});
  for (const QString& nome : kNomes)
    EXPECT_EQ(rotulo.VerificaPropriedadeArquivo(Programa(), nome), "valor de " + nome) << nome.toStdString();
  for (const char* nome : {"fileversion", "FILEVERSION", "FileVersion ", "", "SpecialBuild"})
    EXPECT_EQ(rotulo.VerificaPropriedadeArquivo(Programa(), nome), "?????") << nome;
}

TEST(CustomVersao, OtherFilesCarryNoVersionInformation) {
  TCustomVersao rotulo;
  EXPECT_EQ(rotulo.VerificaPropriedadeArquivo("/bin/sh", "FileVersion"), "");
  EXPECT_EQ(rotulo.VerificaPropriedadeArquivo("/nao/existe/Voran", "FileVersion"), "");
  EXPECT_EQ(rotulo.VerificaPropriedadeArquivo("", "FileVersion"), "");
  EXPECT_EQ(rotulo.VerificaPropriedadeArquivo("/nao/existe/Voran", "fileversion"), "?????");
  EXPECT_EQ(rotulo.VerificaPropriedadeArquivo(Programa(), "ProductName"), "Voran");
}

}  // namespace
