/*
 * Checks how a script is split into commands and how a new database file is built, filled and
 * handed over. CriaBaseVoran works on the caller's connection: the file grows under the name given
 * by ArquivoEmCriacao, an optional callback adds rows to it, and then it takes its final name with
 * the connection open on it. The tests look at the factory data, at the state seen from inside the
 * callback, and at what remains on disk after a failure or an earlier interrupted run. They run
 * against the real engine, in fresh files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "AmbienteBase.h"
#include "EDatabaseError.h"
#include "CriacaoBaseDeDados.h"
#include "TSQLConnection.h"

namespace {

TEST(CriacaoBaseDeDadosTest, ComandosDoScript) {
  struct Caso {
    QString script;
    QStringList comandos;
  };
  // The cases fix what the splitter drops and keeps: COMMIT, SET TERM and comments give no
  // command, and the closing semicolon is cut off. In the second case the comment holds both a
  // semicolon and a lone apostrophe, and neither may end a command or open a string. The semicolon
  // in 'a;b' is text, so the INSERT stays whole, and the doubled quote in 'it''s' is passed on as
  // written.
  const std::vector<Caso> casos = {
      {"CREATE TABLE A (X INTEGER);\nCOMMIT;\n", {"CREATE TABLE A (X INTEGER)"}},
      {"-- comentário; com 'aspas\nINSERT INTO A VALUES ('a;b'); SET TERM ^;",
       {"INSERT INTO A VALUES ('a;b')"}},
      {"INSERT INTO A VALUES ('it''s'); -- fim", {"INSERT INTO A VALUES ('it''s')"}},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(ComandosDoScript(caso.script), caso.comandos) << caso.script.toStdString();
}

TEST(CriacaoBaseDeDadosTest, BaseNovaTemTabelasSequenciasEDadosDeFabrica) {
  TSQLConnection conexao;
  conexao.Params = {"Database=" + NovaBaseVoran(), "User_Name=SYSDBA"};
  conexao.Open();
  // value(0) gives a default value when there is no row or column, so an empty result reads as 0
  // or an empty text and fails the comparison instead of indexing out of range.
  const auto valor = [&](const QString& sql) { return conexao.Consulta(sql).value(0).value(0); };
  for (const char* tabela :
       {"PACIENTES", "EXAMES", "ERGOMETRIAS", "REGISTROS", "REGISTROSRITMO", "AMOSTRASGAS", "RITMO",
        "REGISTROSPRESSAO", "DICOMDATA", "PROTOCOLOS", "ESTAGIOS", "PROTOCOLOSDEF", "ESTAGIOSDEF", "FRASES",
        "USUARIOS", "RESPONSAVEIS", "SOLICITANTES", "CONVENIOS", "NUTRICAO"})
    EXPECT_EQ(conexao.Consulta("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {tabela})
                  .value(0)
                  .value(0)
                  .toInt(),
              1)
        << tabela;
  for (const char* sequencia :
       {"NUMERO_PROXIMO_EXAME", "NUMERO_PROXIMO_PACIENTE", "NUMERO_PROXIMO_PROTOCOLO", "GEN_RESPONSAVEIS_ID"})
    EXPECT_EQ(
        conexao.Consulta("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {sequencia})
            .value(0)
            .value(0)
            .toInt(),
        1)
        << sequencia;
  // TRIM removes the blanks that pad the engine's system names.
  EXPECT_EQ(valor("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), "UTF8");
  EXPECT_TRUE(conexao.EscritaForcada());
  EXPECT_EQ(
      valor("SELECT COUNT(*) FROM PROTOCOLOSDEF WHERE NOME = 'Bruce' AND ERGOMETRO = 'Esteira'").toInt(), 1);
  EXPECT_EQ(
      valor("SELECT COUNT(*) FROM PROTOCOLOSDEF WHERE NOME = 'Astrand' AND ERGOMETRO = 'Bicicleta'").toInt(),
      1);
  const auto bruce = conexao.Consulta(
      "SELECT E.TEMPO, E.VELOCIDADE, E.ELEVACAO FROM ESTAGIOSDEF E JOIN PROTOCOLOSDEF P ON P.NUMERO ="
      " E.NUMEROPROTOCOLO WHERE P.NOME = 'Bruce' ORDER BY E.NUMEROESTAGIO");
  // This must stop the test on a wrong count, because bruce[6] is read below.
  ASSERT_EQ(bruce.size(), 7);
  EXPECT_EQ(bruce[0][0].toString(), "03:00");
  EXPECT_DOUBLE_EQ(bruce[0][1].toDouble(), 1.7);
  EXPECT_DOUBLE_EQ(bruce[0][2].toDouble(), 10.0);
  EXPECT_EQ(bruce[6][0].toString(), "21:00");
  const auto nutricao =
      conexao.Consulta("SELECT RQ, CAL_L, PORCENTAGEMCHO, PORCENTAGEMFAT FROM NUTRICAO ORDER BY RQ");
  // From 0.70 to 1.00 in steps of 0.01 there are 31 rows, both ends included.
  ASSERT_EQ(nutricao.size(), 31);
  EXPECT_DOUBLE_EQ(nutricao.first()[0].toDouble(), 0.70);
  EXPECT_DOUBLE_EQ(nutricao.last()[0].toDouble(), 1.00);
  // The two percentages are stored rounded, so their sum is allowed to miss 100 by up to 0.05.
  for (const QVariantList& linha : nutricao)
    EXPECT_NEAR(linha[2].toDouble() + linha[3].toDouble(), 100.0, 0.05) << linha[0].toDouble();
  EXPECT_DOUBLE_EQ(nutricao.last()[1].toDouble(), 5.047);
}

// The caller's connection is left open on the new file; a second creation over
// the same file fails and leaves the file and its rows as they were.
TEST(CriacaoBaseDeDadosTest, ConexaoDoChamadorFicaAbertaEArquivoExistenteFica) {
  QTemporaryDir pasta;
  // The folder "sub" does not exist yet, so the creation has to make it as well.
  const QString arquivo = pasta.filePath("sub/NOVA.FDB");
  TSQLConnection conexao;
  conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
  CriaBaseVoran(conexao, arquivo, "SYSDBA", {});
  ASSERT_TRUE(conexao.Connected());
  EXPECT_FALSE(conexao.InTransaction());
  // Kept to show below that the refused second creation neither emptied nor refilled the table.
  const int protocolos = conexao.Consulta("SELECT COUNT(*) FROM PROTOCOLOSDEF").value(0).value(0).toInt();
  EXPECT_GT(protocolos, 0);
  conexao.Close();

  TSQLConnection outra;
  outra.Params = conexao.Params;
  EXPECT_THROW(CriaBaseVoran(outra, arquivo, "SYSDBA", {}), EDatabaseError);
  EXPECT_FALSE(outra.Connected());
  ASSERT_TRUE(QFile::exists(arquivo));
  // Opening the file again proves that it is still a usable database and not just a name on disk.
  outra.Open();
  EXPECT_EQ(outra.Consulta("SELECT COUNT(*) FROM PROTOCOLOSDEF").value(0).value(0).toInt(), protocolos);
}

// The caller completes the new file while forced writes are off, under the name
// of a file being made; it takes its final name complete, with forced writes on.
// A failure there removes the file, as any failure of the creation.
TEST(CriacaoBaseDeDadosTest, CompletaSemEscritaForcadaEEntregaComEla) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath("NOVA.FDB");
  TSQLConnection conexao;
  conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
  // The optional stays empty if the callback is never called, which a plain bool could not tell
  // apart from forced writes being off.
  std::optional<bool> durante;
  // Both start at the opposite of the expected value, so a callback that did not run cannot pass
  // the checks.
  bool finalDurante = true, emCriacaoDurante = false;
  CriaBaseVoran(conexao, arquivo, "SYSDBA", {}, [&] {
    durante = conexao.EscritaForcada();
    finalDurante = QFile::exists(arquivo);
    emCriacaoDurante = QFile::exists(ArquivoEmCriacao(arquivo));
    conexao.ExecSQL("INSERT INTO CONVENIOS (NOME) VALUES ('Saúde')");
  });
  ASSERT_TRUE(durante.has_value());
  EXPECT_FALSE(*durante);
  EXPECT_FALSE(finalDurante);
  EXPECT_TRUE(emCriacaoDurante);
  EXPECT_FALSE(QFile::exists(ArquivoEmCriacao(arquivo)));
  // The connection must name the final file, although the callback used it while the file had its
  // provisional name.
  EXPECT_EQ(conexao.Param("Database"), arquivo);
  EXPECT_TRUE(conexao.EscritaForcada());
  EXPECT_EQ(conexao.Consulta("SELECT NOME FROM CONVENIOS").value(0).value(0).toString(), "Saúde");
  conexao.Close();

  const QString falha = pasta.filePath("FALHA.FDB");
  TSQLConnection outra;
  outra.Params = {"Database=" + falha, "User_Name=SYSDBA"};
  // The invalid SQL throws from inside the callback, after the file has been made, so both names
  // must be gone afterwards.
  EXPECT_THROW(CriaBaseVoran(outra, falha, "SYSDBA", {}, [&] { outra.ExecSQL("SELECT FROM NADA"); }),
               EDatabaseError);
  EXPECT_FALSE(outra.Connected());
  EXPECT_FALSE(QFile::exists(falha));
  EXPECT_FALSE(QFile::exists(ArquivoEmCriacao(falha)));
}

// What a creation cut short left beside the final name (an empty file, a
// half-made database) goes, and the creation runs to the end.
TEST(CriacaoBaseDeDadosTest, SobraDeUmaCriacaoInterrompidaEhRemovida) {
  QTemporaryDir pasta;
  const QString meia = pasta.filePath("MEIA.FDB");
  // Makes a database straight under the provisional name, without the renaming step, to stand for
  // the half-made one.
  CriaBaseDeDados(ArquivoEmCriacao(meia), "SYSDBA", {});
  const QString vazia = pasta.filePath("VAZIA.FDB");
  QFile sobra(ArquivoEmCriacao(vazia));
  ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
  sobra.close();
  for (const QString& arquivo : {meia, vazia}) {
    SCOPED_TRACE(arquivo.toStdString());
    TSQLConnection nova;
    nova.Params = {"Database=" + arquivo, "User_Name=SYSDBA"};
    CriaBaseVoran(nova, arquivo, "SYSDBA", {});
    EXPECT_FALSE(QFile::exists(ArquivoEmCriacao(arquivo)));
    EXPECT_GT(nova.Consulta("SELECT COUNT(*) FROM PROTOCOLOSDEF").value(0).value(0).toInt(), 0);
    EXPECT_TRUE(nova.EscritaForcada());
  }
}

}  // namespace
