#include <gtest/gtest.h>

#include <csignal>

#include "EDatabaseError.h"
#include "Espera.h"
#include "SinaisTermino.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

namespace {

// A database made with forced writes off gets them on through another attachment,
// and the connection already open follows at once.
TEST(MotorFirebirdTest, EscritaForcadaNaCriacaoEDepois) {
  const QString arquivo = TestEnv::NovaPasta() + "/rapida.fdb";
  TSQLConnection conexao;
  conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
  CriaBaseDeDados(arquivo, "SYSDBA", {}, [&] { conexao.Open(); }, false);
  EXPECT_FALSE(conexao.EscritaForcada());
  EXPECT_EQ(conexao.Consulta("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").value(0).value(0), "UTF8");
  EXPECT_EQ(conexao.Consulta("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT FROM MON$DATABASE").value(0),
            (QVariantList{8192, 3}));
  conexao.DefineEscritaForcada(true);
  EXPECT_TRUE(conexao.EscritaForcada());
  TSQLConnection outra;
  outra.Params = conexao.Params;
  outra.Open();
  EXPECT_TRUE(outra.EscritaForcada());
  outra.DefineEscritaForcada(false);
  EXPECT_FALSE(conexao.EscritaForcada());

  const QString padrao = TestEnv::NovaPasta() + "/padrao.fdb";
  CriaBaseDeDados(padrao, "SYSDBA", {});
  TSQLConnection terceira;
  terceira.Params = {"Database=" + padrao, "User_Name=SYSDBA", "Password="};
  terceira.Open();
  EXPECT_TRUE(terceira.EscritaForcada());
  EXPECT_THROW(CriaBaseDeDados(padrao, "SYSDBA", {}), EDatabaseError);
}

// A termination signal handled before an open does not stop it: only one that arrives while the
// engine is awaited does. The open and a forced-writes change (an attachment of its own) both wait
// for the engine and succeed.
TEST(MotorFirebirdTest, SinalJaTratadoNaoInterrompeAberturasSeguintes) {
  const QString arquivo = TestEnv::NovaPasta() + "/sinal.fdb";
  CriaBaseDeDados(arquivo, "SYSDBA", {});
  int tratados = 0;
  TSinaisTermino sinais([&tratados] { ++tratados; });
  raise(SIGTERM);
  ASSERT_TRUE(EsperaAte([&tratados] { return tratados == 1; }, 30000));
  for (int abertura = 0; abertura < 2; ++abertura) {
    SCOPED_TRACE(abertura);
    TSQLConnection conexao;
    conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
    ASSERT_NO_THROW(conexao.Open());
    EXPECT_TRUE(conexao.Connected());
    ASSERT_NO_THROW(conexao.DefineEscritaForcada(abertura == 1));
    EXPECT_EQ(conexao.EscritaForcada(), abertura == 1);
  }
}

}  // namespace
