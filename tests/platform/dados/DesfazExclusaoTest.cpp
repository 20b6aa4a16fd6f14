#include <gtest/gtest.h>

#include <QSqlQuery>

#include "BaseTeste.h"
#include "TClientDataSet.h"

namespace {

QList<QVariantList> Linhas(TSQLConnection& conexao) {
  return conexao.Consulta("SELECT NOME, PESO FROM PESSOAS ORDER BY NOME");
}

// A deletion undone after its transaction was rolled back: the row is back
// with its earlier pending edit, and applying later writes only that edit.
TEST(DesfazExclusaoTest, ExclusaoDesfeitaVoltaComAEdicaoPendente) {
  const auto conexao =
      NovaBaseTeste({"CREATE TABLE PESSOAS (NOME VARCHAR(20) NOT NULL, PESO DOUBLE PRECISION, CONSTRAINT "
                     "PK_P PRIMARY KEY (NOME))",
                     "INSERT INTO PESSOAS VALUES ('Ana', 60)", "INSERT INTO PESSOAS VALUES ('Bia', 70)"});
  TClientDataSet pessoas;
  pessoas.Connection = conexao.get();
  pessoas.CommandText = "PESSOAS";
  pessoas.Open();
  ASSERT_TRUE(pessoas.Locate("NOME", "Ana"));
  pessoas.Edit();
  pessoas.FieldByName("PESO").SetAsFloat(61);
  pessoas.Post();
  const TBookmark ana = pessoas.GetBookmark();
  pessoas.Delete();
  ASSERT_TRUE(pessoas.Locate("NOME", "Bia"));
  const TBookmark bia = pessoas.GetBookmark();
  pessoas.Delete();

  conexao->StartTransaction();
  pessoas.ApplyUpdates(0);
  conexao->Rollback();
  EXPECT_TRUE(pessoas.DesfazExclusao(ana));
  EXPECT_TRUE(pessoas.DesfazExclusao(bia));
  EXPECT_FALSE(pessoas.DesfazExclusao(bia));
  EXPECT_EQ(pessoas.RecordCount(), 2);
  EXPECT_EQ(pessoas.ChangeCount(), 1);
  pessoas.GotoBookmark(ana);
  EXPECT_EQ(pessoas.FieldByName("PESO").AsFloat(), 61);

  pessoas.ApplyUpdates(0);
  EXPECT_EQ(Linhas(*conexao), (QList<QVariantList>{{"Ana", 61.0}, {"Bia", 70.0}}));
  EXPECT_EQ(pessoas.ChangeCount(), 0);
}

}  // namespace
