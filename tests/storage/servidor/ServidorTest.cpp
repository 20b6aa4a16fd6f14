/*
 * Runs the data module against a Firebird server on the local machine, with the connection
 * settings written to DBC.INI before each start. One test follows a row from the module to a
 * second connection; the other compares how drawn patient and exam numbers are given back on an
 * embedded and on a served database.
 */
#include <gtest/gtest.h>


#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "ServidorFirebird.h"
#include "TestEnv.h"

namespace {

TEST(ServidorTest, ConexaoPelaRedeComODBCIni) {
  // Declared first and so destroyed last, after the connections that depend on it.
  ServidorFirebird servidor;
  ASSERT_TRUE(servidor.Escutando());
  const QString banco = TestEnv::NovaPasta() + "/VORAN.FDB";
  CriaBaseVoran(banco, "SYSDBA", {});
  TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  dbc.WriteString("DataBase", "Tipo", "Rede");
  dbc.WriteString("DataBase", "Ip", QString("127.0.0.1:%1").arg(servidor.Porta()));
  dbc.WriteString("DataBase", "Local", banco);
  dbc.WriteString("DataBase", "Senha", ServidorFirebird::Senha);
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  ASSERT_TRUE(dm.IniciaBaseDeDados()) << respostas.Textos().join("\n").toStdString();
  EXPECT_EQ(dm.pDatabaseTolvex->Param("Database"),
            QString("127.0.0.1/%1:%2").arg(servidor.Porta()).arg(banco));
  dm.pTableConvenios.Append();
  dm.pTableConvenios.FieldByName("NOME").SetAsString("Saúde");
  dm.pTableConvenios.Post();

  // A separate connection sees only committed data, so finding the row here proves that Post alone
  // stored it on the server.
  TSQLConnection outra;
  outra.Params = ParametrosConexao(dm.pDatabaseTolvex->Param("Database"), ServidorFirebird::Senha);
  outra.Open();
  EXPECT_EQ(outra.Consulta("SELECT NOME FROM CONVENIOS").value(0).value(0).toString(), "Saúde");
  EXPECT_EQ(outra.Consulta("SELECT COUNT(*) FROM MASCARAS").value(0).value(0).toInt(), 61);
  dm.FechaBaseDeDados();
}

// A refused import gives the numbers it drew back only on the embedded database: on a server
// another workstation may draw between the check and the restart, and the gap stays.
TEST(ServidorTest, NumerosDevolvidosSoNaBaseEmbutida) {
  ServidorFirebird servidor;
  ASSERT_TRUE(servidor.Escutando());
  for (const bool rede : {false, true}) {
    SCOPED_TRACE(rede ? "servidor" : "embutida");
    const QString banco = TestEnv::NovaPasta() + "/VORAN.FDB";
    CriaBaseVoran(banco, "SYSDBA", rede ? ServidorFirebird::Senha : QString());
    // Both rounds use the same DBC.INI, so each rewrites all four keys, the password included.
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Tipo", rede ? "Rede" : "Local");
    dbc.WriteString("DataBase", "Ip", QString("127.0.0.1:%1").arg(servidor.Porta()));
    dbc.WriteString("DataBase", "Local", banco);
    dbc.WriteString("DataBase", "Senha", rede ? ServidorFirebird::Senha : QString());
    RespondedorFila respostas;
    TpDataModuleTolvex dm;
    ASSERT_TRUE(dm.IniciaBaseDeDados()) << respostas.Textos().join("\n").toStdString();
    const TpDataModuleTolvex::Numeracao antes = dm.NumeracaoAtual();
    dm.ProximoNumeroPaciente();
    dm.ProximoNumeroExame();
    dm.RestauraNumeracao(antes);
    const TpDataModuleTolvex::Numeracao depois = dm.NumeracaoAtual();
    // With a counter at 10, the draw takes it to 11; the restore brings it back to 10 when
    // embedded and leaves 11 on the server.
    EXPECT_EQ(depois.paciente, antes.paciente + (rede ? 1 : 0));
    EXPECT_EQ(depois.exame, antes.exame + (rede ? 1 : 0));
    dm.FechaBaseDeDados();
  }
}

}  // namespace
