/*
 * Checks what connecting through the data module does to databases in different states. Each test
 * starts from its own copy of a new database, changes it through antiga to resemble an older,
 * damaged or customized one, closes antiga and calls Conecta. That opens the database through dm
 * and returns the statements it ran, and the outcome is then read mostly through dm. SetUp writes
 * DBC.INI before any test body runs, so the settings name the right file by the time dm connects.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "AmbienteBase.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "TSQLConnection.h"

namespace {

// A result without rows counts as 0, because value() yields a default where an index is out of
// range.
int ContaAtualizacoes(TSQLConnection& conexao, const QString& sql) {
  return conexao.Consulta(sql).value(0).value(0).toInt();
}

class AtualizacoesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caminho = NovaBaseVoran();
    GravaDBCLocal(caminho);
    antiga.Params = {"Database=" + caminho, "User_Name=SYSDBA"};
    antiga.Open();
  }
  // Connects through the data module, recording every statement it runs.
  QStringList Conecta() {
    QStringList comandos;
    dm.pDatabaseTolvex->AoExecutar = [&](const QString& sql) { comandos << sql; };
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value, and the hook below must be cleared even after a failure.
    EXPECT_EQ(dm.ConectarBaseDeDados(), 1);
    // The hook refers to the local list, so leaving it set would let a later statement write to a
    // list that is gone.
    dm.pDatabaseTolvex->AoExecutar = nullptr;
    return comandos;
  }
  RespondedorFila respostas;
  QString caminho;
  TSQLConnection antiga;
  TpDataModuleTolvex dm;
};

TEST_F(AtualizacoesTest, BaseAntigaRecebeAsQuatroAtualizacoes) {
  // An older database: no report titles, no masks, a 15-character clinical record.
  antiga.ExecSQL("ALTER TABLE PACIENTES DROP REGISTROCLINICO");
  // Firebird refuses to shorten a VARCHAR in place, so the column is dropped and added again at
  // the old size.
  antiga.ExecSQL("ALTER TABLE PACIENTES ADD REGISTROCLINICO VARCHAR(15)");
  antiga.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME) VALUES (1)");
  antiga.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME) VALUES (2)");
  antiga.ExecSQL("ALTER TABLE ERGOMETRIAS DROP PROTOCOLO");
  antiga.ExecSQL("ALTER TABLE ERGOMETRIAS ADD PROTOCOLO VARCHAR(15)");
  // Closed before connecting so that no second attachment is using the tables while the upgrade
  // alters them.
  antiga.Close();
  Conecta();
  TSQLConnection& c = *dm.pDatabaseTolvex;
  EXPECT_EQ(
      ContaAtualizacoes(c,
            "SELECT COUNT(*) FROM ERGOMETRIAS WHERE TITULODORELATORIO = 'Teste de Esforço Cardiopulmonar'"),
      2);
  EXPECT_EQ(ContaAtualizacoes(c,
                  "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ERGOMETRIAS'"
                  " AND RDB$FIELD_NAME = 'MASCARA'"),
            1);
  const auto titulos = c.Consulta("SELECT TITULO FROM TITULOSDORELATORIO");
  ASSERT_EQ(titulos.size(), 1);
  EXPECT_EQ(titulos[0][0].toString(), "Teste de Esforço Cardiopulmonar");
  // The blanks after the name do not matter, as SQL comparison ignores trailing spaces here.
  EXPECT_EQ(ContaAtualizacoes(c,
                  "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS"
                  " WHERE RDB$CONSTRAINT_NAME = 'TITULOSDORELATORIO_PK          '"),
            1);
  EXPECT_TRUE(dm.TamanhoDoCampoConfere("PACIENTES", "REGISTROCLINICO", 30));
  EXPECT_TRUE(dm.TamanhoDoCampoConfere("ERGOMETRIAS", "PROTOCOLO", 20));
  // This text has 17 characters: too long for the old 15, within the new 20.
  c.ExecSQL("UPDATE ERGOMETRIAS SET PROTOCOLO = 'Balke (masculino)' WHERE NUMEROEXAME = 1");
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT COUNT(*) FROM MASCARAS WHERE SISTEMA = 1 AND FOI_DELETADA = 0"), 61);
  struct Faixa {
    int analisador, quantos;
  };
  // A lowest ORDEM of 1, a highest of n and n distinct values mean no gaps. The four counts, 19 +
  // 14 + 14 + 14, make up the 61 masks counted above.
  for (const Faixa& f : std::vector<Faixa>{{7, 19}, {6, 14}, {5, 14}, {4, 14}}) {
    const auto ordem =
        c.Consulta("SELECT MIN(ORDEM), MAX(ORDEM), COUNT(DISTINCT ORDEM) FROM MASCARAS WHERE ANALISADOR = ?",
                   {f.analisador});
    EXPECT_EQ(ordem[0][0].toInt(), 1) << f.analisador;
    EXPECT_EQ(ordem[0][1].toInt(), f.quantos) << f.analisador;
    EXPECT_EQ(ordem[0][2].toInt(), f.quantos) << f.analisador;
  }
  const auto nome = c.Consulta("SELECT NOME, ESPACO_MORTO FROM MASCARAS WHERE ID = 53");
  EXPECT_EQ(nome[0][0].toString(), "Bocal Preto");
  EXPECT_NEAR(nome[0][1].toDouble(), 1.0, 1e-6);
  EXPECT_GT(ContaAtualizacoes(c, "SELECT NEXT VALUE FOR GEN_MASCARAS_ID FROM RDB$DATABASE"), 1000);
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'MASCARAS_ANALISADOR_IDX'"), 1);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(AtualizacoesTest, BaseCompletaSoConsulta) {
  antiga.Close();
  Conecta();
  // The first connection may still have upgrades to make, so the statements of a second one are
  // examined.
  dm.FechaBaseDeDados();
  const QStringList comandos = Conecta();
  // The count is exact, so a statement added to the connecting path has to be reflected here.
  ASSERT_EQ(comandos.size(), 8) << comandos.join("\n;\n").toStdString();
  for (const QString& sql : comandos)
    EXPECT_TRUE(sql.startsWith("SELECT") || sql.startsWith("EXECUTE BLOCK")) << sql.toStdString();
  EXPECT_EQ(comandos.filter("RDB$CHARACTER_LENGTH").size(), 2);
  EXPECT_EQ(comandos.filter("MON$FORCED_WRITES").size(), 1);
  EXPECT_EQ(comandos.filter("RDB$DESCRIPTION").size(), 1);  // a conversion cut short
}

TEST_F(AtualizacoesTest, AtualizacaoInterrompidaEReparadaPecaPorPeca) {
  antiga.Close();
  Conecta();
  // The reference is used again after closing and reconnecting, so it relies on dm keeping the
  // same connection object.
  TSQLConnection& c = *dm.pDatabaseTolvex;
  // As if the mask upgrade stopped half-way; the user deleted every report title.
  c.ExecSQL("DROP SEQUENCE GEN_MASCARAS_ID");
  c.ExecSQL("DROP INDEX MASCARAS_ANALISADOR_IDX");
  c.ExecSQL("DELETE FROM MASCARAS WHERE ID > 40");
  // Stands for a user's own edit: the repair has to add the missing rows without rewriting those
  // still present.
  c.ExecSQL("UPDATE MASCARAS SET NOME = 'Minha' WHERE ID = 1");
  c.ExecSQL("DELETE FROM TITULOSDORELATORIO");
  dm.FechaBaseDeDados();
  Conecta();
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT COUNT(*) FROM MASCARAS"), 61);
  EXPECT_EQ(c.Consulta("SELECT NOME FROM MASCARAS WHERE ID = 1").value(0).value(0).toString(), "Minha");
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'MASCARAS_ANALISADOR_IDX'"), 1);
  // Reading the sequence advances it, so this exact value holds for the first read after the
  // sequence is made again.
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT NEXT VALUE FOR GEN_MASCARAS_ID FROM RDB$DATABASE"), 1001);
  EXPECT_EQ(ContaAtualizacoes(c, "SELECT COUNT(*) FROM TITULOSDORELATORIO"), 0);  // no title comes back
}

TEST_F(AtualizacoesTest, RegistroClinicoNuncaEncolhe) {
  antiga.ExecSQL("ALTER TABLE PACIENTES ALTER COLUMN REGISTROCLINICO TYPE VARCHAR(40)");
  antiga.Close();
  Conecta();
  // The upgrade brings a 15-character column to 30, but must leave one already at 40 alone.
  EXPECT_TRUE(dm.TamanhoDoCampoConfere("PACIENTES", "REGISTROCLINICO", 40));
  EXPECT_FALSE(dm.TamanhoDoCampoConfere("PACIENTES", "NAOEXISTE", 1));
  EXPECT_FALSE(dm.AlteraTipoDoCampo("PACIENTES; DROP", "X", "VARCHAR", 10));
}

TEST_F(AtualizacoesTest, AndamentoListaExamesNaoEnviados) {
  antiga.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', '1970-01-01', 1)");
  for (int exame = 1; exame <= 4; ++exame) {
    antiga.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (?, 'ERGOMETRIA', 1)",
                   {exame});
    // Exams 1 to 4 get statuses 0 to 3. Exam 3, with status 2, must be absent from the list below,
    // while exam 4, with status 3, appears with an empty text.
    antiga.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME) VALUES (?, ?)", {exame, exame - 1});
  }
  antiga.Close();
  Conecta();
  dm.pClientDataSetAndamento.Open();
  QStringList status;
  for (dm.pClientDataSetAndamento.First(); !dm.pClientDataSetAndamento.Eof();
       dm.pClientDataSetAndamento.Next())
    status << dm.pClientDataSetAndamento.FieldByName("NUMEROEXAME").AsString() + ":" +
                  dm.pClientDataSetAndamento.FieldByName("DCM_STATUSEXAME").AsString();
  EXPECT_EQ(status, QStringList({"1:Iniciado", "2:Laudado", "4:"}));
}

}  // namespace
