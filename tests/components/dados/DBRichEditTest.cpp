#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTextCursor>

#include "DBRichEditDVL.h"
#include "RtfEscritor.h"
#include "RtfLeitor.h"
#include "TClientDataSet.h"
#include "TDataSource.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

namespace {

QByteArray Fixture(const char* nome) {
  QFile arquivo(QString(VORAN_FIXTURES) + "/rtf/" + nome);
  EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
  return arquivo.readAll();
}

class DBRichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString arquivo = TestEnv::NovaPasta() + "/laudos.fdb";
    CriaBaseDeDados(arquivo, "SYSDBA", {});
    conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
    conexao.Open();
    conexao.ExecSQL("CREATE TABLE LAUDOS (NUMERO INTEGER NOT NULL PRIMARY KEY, LAUDO BLOB SUB_TYPE 0)");
    laudos.Connection = &conexao;
    laudos.CommandText = "LAUDOS";
    laudos.AddIndex("Primario", {"NUMERO"}, ixPrimary);
  }

  // Stores bytes as the row's text and opens the table with the edit bound to it.
  void Abre(const QByteArray& bytes) {
    laudos.Open();
    laudos.Append();
    laudos.FieldByName("NUMERO").SetAsInteger(1);
    laudos.FieldByName("LAUDO").SetAsBytes(bytes);
    laudos.Post();
    laudos.ApplyUpdates(0);
    laudos.Close();
    laudos.Open();
    edit.DefineCampo(&fonte, "LAUDO");
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  }

  // Posts the row (as the window closing it does), applies it and reads it back.
  QByteArray Grava() {
    if (fonte.Editando()) laudos.Post();
    laudos.ApplyUpdates(0);
    laudos.Close();
    laudos.Open();
    return laudos.FieldByName("LAUDO").AsBytes();
  }

  TSQLConnection conexao;
  TClientDataSet laudos{"laudos"};
  TDataSource fonte{&laudos};
  TDBRichEditDVL edit;
};

TEST_F(DBRichEditTest, TextoAbertoSemEdicaoGuardaOsMesmosBytes) {
  for (const char* nome : {"laudo_richedit.rtf", "frase_processador.rtf"}) {
    SCOPED_TRACE(nome);
    const QByteArray original = Fixture(nome);
    laudos.Close();
    conexao.ExecSQL("DELETE FROM LAUDOS");
    Abre(original);
    ASSERT_FALSE(edit.Ilegivel());
    EXPECT_FALSE(edit.toPlainText().isEmpty());
    laudos.Edit();
    edit.setFocus();
    edit.clearFocus();
    EXPECT_FALSE(edit.Modified());
    EXPECT_EQ(Grava(), original);
  }
}

TEST_F(DBRichEditTest, TextoEditadoGravadoReabreIgual) {
  Abre(Fixture("laudo_richedit.rtf"));
  edit.setFocus();
  edit.moveCursor(QTextCursor::End);
  QTest::keyClicks(&edit, " Fun");
  edit.insertPlainText("ção preservada, ≥ 50 %");
  EXPECT_TRUE(laudos.State() == TDataSetState::dsEdit);
  EXPECT_TRUE(edit.Modified());
  const QByteArray escrito = EscreveRTF(edit.document());
  const QByteArray gravado = Grava();
  EXPECT_EQ(gravado, escrito);
  EXPECT_TRUE(edit.toPlainText().endsWith(" Função preservada, ≥ 50 %"));
  EXPECT_EQ(EscreveRTF(edit.document()), escrito);
  EXPECT_FALSE(edit.Modified());
}

TEST_F(DBRichEditTest, TextoIlegivelFicaSomenteLeituraENuncaSobrescreve) {
  const QByteArray hostis[] = {
      "{\\rtf1" + QByteArray(100000, '{') + "x",
      "{\\rtf1\\ansi {\\b negrito",
  };
  for (const QByteArray& hostil : hostis) {
    laudos.Close();
    conexao.ExecSQL("DELETE FROM LAUDOS");
    Abre(hostil);
    EXPECT_TRUE(edit.Ilegivel());
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(TDBRichEditDVL::TextoIlegivel));
    edit.setFocus();
    QTest::keyClicks(&edit, "abc");
    laudos.Edit();
    EXPECT_EQ(edit.InsereRTF("{\\rtf1 frase}", 0), -1);  // refused: it could never be stored
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(TDBRichEditDVL::TextoIlegivel));
    edit.clearFocus();
    EXPECT_EQ(Grava(), hostil);
  }
}

TEST_F(DBRichEditTest, BytesSemRtfSaoTextoCp1252) {
  Abre("Fun\xe7\xe3o preservada \x96 50 %");
  EXPECT_FALSE(edit.Ilegivel());
  EXPECT_FALSE(edit.isReadOnly());
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Função preservada – 50 %"));
}

TEST_F(DBRichEditTest, TabelaSomenteLeituraNaoEntraEmEdicao) {
  Abre("{\\rtf1\\ansi laudo}");
  EXPECT_FALSE(edit.isReadOnly());
  laudos.Close();
  laudos.ReadOnly = true;
  laudos.Open();
  EXPECT_TRUE(edit.isReadOnly());
  edit.DefineSomenteLeitura(false);
  EXPECT_TRUE(edit.isReadOnly());
}

}  // namespace
