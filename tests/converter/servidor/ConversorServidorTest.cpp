/*
 * Runs the converter window's transport into a database reached through a Firebird server's TCP
 * port, then reads the result over a second connection. The database and DBC.INI must be ready
 * before the data modules and the window are built.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLabel>
#include <QPushButton>

#include "AmbienteBase.h"
#include "BaseLegada.h"
#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleFirebird.h"
#include "DataModuleParadox.h"
#include "DataModuleTolvex.h"
#include "IniFile.h"
#include "Main.h"
#include "ServidorFirebird.h"
#include "TestEnv.h"

namespace {

TEST(ConversorServidorTest, TransporteParaUmServidor) {
  ServidorFirebird servidor;
  ASSERT_TRUE(servidor.Escutando());
  const QString banco = TestEnv::NovaPasta() + "/VORAN.FDB";
  CriaBaseVoran(banco, "SYSDBA", {});
  GravaDBCLocal(banco, "Rede");
  TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  // Written after GravaDBCLocal, so that the address with the server's port and the password end
  // up in the file.
  dbc.WriteString("DataBase", "Ip", QString("127.0.0.1:%1").arg(servidor.Porta()));
  dbc.WriteString("DataBase", "Senha", ServidorFirebird::Senha);
  GravaBaseLegada(TestEnv::NovaPasta(), {{"pacientes.db", {{{"Nome", "Ana"}, {"DataNascimento", QDate(1970, 1, 2)}, {"Numero", 9}}}},
                   {"Exames.DB", {{{"NumeroExame", 12}, {"TipoExame", "ERGOMETRIA"}, {"NumeroPaciente", 9}}}}});

  TpDataModuleFirebird firebird;
  TpDataModuleParadox paradox;
  ASSERT_TRUE(paradox.LocalizaAlias());
  Conversor::TpFrmPrincipal janela(paradox, firebird);
  bool consultouEspaco = false;
  // Reports no free space and notes the question; the transport must succeed without asking.
  janela.EspacoLivre = [&](const QString&) {
    consultouEspaco = true;
    return quint64{0};
  };
  janela.show();
  janela.ButtonTransporta->click();
  ASSERT_EQ(janela.pLabel->text(), "Transporte realizado com sucesso!") << janela.pLabelErro->text().toStdString();
  EXPECT_FALSE(consultouEspaco);

  TSQLConnection outra;
  outra.Params = ParametrosConexao(QString("127.0.0.1/%1:%2").arg(servidor.Porta()).arg(banco), ServidorFirebird::Senha);
  outra.Open();
  // Patient 9 is renumbered to 1 and the exam's reference follows, while exam number 12 stays; the
  // sequence then continues at 13.
  EXPECT_EQ(outra.Consulta("SELECT NOME, NUMERO FROM PACIENTES"), (QList<QVariantList>{{"Ana", 1}}));
  EXPECT_EQ(outra.Consulta("SELECT NUMEROEXAME, NUMEROPACIENTE FROM EXAMES"), (QList<QVariantList>{{12, 1}}));
  EXPECT_EQ(outra.Consulta("SELECT NEXT VALUE FOR NUMERO_PROXIMO_EXAME FROM RDB$DATABASE").value(0).value(0).toInt(),
            13);
}

}  // namespace
