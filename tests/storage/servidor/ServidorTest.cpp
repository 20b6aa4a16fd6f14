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

  TSQLConnection outra;
  outra.Params = ParametrosConexao(dm.pDatabaseTolvex->Param("Database"), ServidorFirebird::Senha);
  outra.Open();
  EXPECT_EQ(outra.Consulta("SELECT NOME FROM CONVENIOS").value(0).value(0).toString(), "Saúde");
  EXPECT_EQ(outra.Consulta("SELECT COUNT(*) FROM MASCARAS").value(0).value(0).toInt(), 61);
  dm.FechaBaseDeDados();
}

}  // namespace
