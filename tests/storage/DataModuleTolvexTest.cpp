/*
 * Runs the data module against real database files, from reading DBC.INI and connecting to opening
 * the tables, saving, searching and handling blobs. The fixture prepares a new database and a
 * DBC.INI that points at it, and a test calls Inicia before it touches the tables. Changes made
 * through the module are compared with what a second connection reads, which separates rows
 * already committed from rows still pending in memory. Message answers and modal forms are
 * scripted beforehand, because the calls that raise them block until they are closed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "AmbienteBase.h"
#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "TestEnv.h"
#include "frmConfigurarBaseDeDados.h"
#include "frmMensagemErro.h"

namespace {

// Reads the first column of the first row as a number; an empty result counts as 0.
int Conta(TSQLConnection& conexao, const QString& sql, const QVariantList& parametros = {}) {
  return conexao.Consulta(sql, parametros).value(0).value(0).toInt();
}

// Opens a connection independent of the module's, which sees only what the module has committed
// and can play another workstation. The caller owns it, and it has to be released before the file
// is needed alone.
std::unique_ptr<TSQLConnection> OutraConexao(const QString& caminho) {
  auto conexao = std::make_unique<TSQLConnection>();
  conexao->Params = {"Database=" + caminho, "User_Name=SYSDBA"};
  conexao->Open();
  return conexao;
}

// Members are destroyed in reverse order, so the data module goes first, while the answer queue is
// still there for any message it raises on the way out.
class DataModuleTest : public ::testing::Test {
 protected:
  // The old DBC.INI is removed first so that no key written by an earlier test, such as a password
  // or a server address, reaches this one.
  void SetUp() override {
    QFile::remove(PastaDadosVoran() + "/DBC.INI");
    caminho = NovaBaseVoran();
    GravaDBCLocal(caminho);
  }
  // A failed ASSERT here returns from this helper only; the calling test continues with its next
  // line.
  void Inicia() {
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    ASSERT_TRUE(dm.pDatabaseTolvex->Connected());
  }
  RespondedorFila respostas;
  QString caminho;
  TpDataModuleTolvex dm;
};

TEST(DBCTest, ArquivoCriadoComPadroesEBaseCriadaNaPastaDeDados) {
  QFile::remove(PastaDadosVoran() + "/DBC.INI");
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  ASSERT_EQ(dm.ConectarBaseDeDados(), 1);
  const TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  ASSERT_TRUE(dbc.Existe());
  // Section and key are asked for in another case than in the lines below, so the lookup has to
  // ignore case.
  EXPECT_EQ(dbc.ReadString("DATABASE", "tipo"), "LOCAL");
  EXPECT_EQ(dbc.ReadString("DataBase", "Ip"), "127.0.0.1:3050");
  // The default keeps a Windows-style relative path; the check on DB/TOLVEXVORAN.FDB below shows
  // that it resolves inside the data folder.
  EXPECT_EQ(dbc.ReadString("DataBase", "Local"), ".\\DB\\TOLVEXVORAN.FDB");
  EXPECT_EQ(dbc.ReadString("DLLS", "Driver"), "dbxfb4d12.dll");
  EXPECT_EQ(dbc.ReadString("DLLS", "Server"), "fbclient.Dll");
  EXPECT_EQ(dbc.ReadString("DLLS", "Local"), "fbclient.Dll");
  EXPECT_TRUE(QFile::exists(PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB"));
  // Upgraded while it was filled, once, and left with forced writes on.
  EXPECT_TRUE(dm.pDatabaseTolvex->EscritaForcada());
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM MASCARAS").value(0).value(0).toInt(), 61);
  EXPECT_EQ(dm.pDatabaseTolvex->Consulta("SELECT COUNT(*) FROM TITULOSDORELATORIO").value(0).value(0).toInt(), 1);
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("\n").toStdString();
}

TEST(DBCTest, TipoEmQualquerCaixaEEnderecoDoServidor) {
  struct Caso {
    QString tipo, ip;
    bool local;
    QString banco;
  };
  const std::vector<Caso> casos = {
      {"local", "x", true, ""},
      {"LoCaL", "x", true, ""},
      {"Rede", "127.0.0.1:3050", false, "127.0.0.1/3050:/srv/v.fdb"},
      {"", "servidor", false, "servidor:/srv/v.fdb"},
      {"outra", "10.0.0.2:3051", false, "10.0.0.2/3051:/srv/v.fdb"},
  };
  for (const Caso& caso : casos) {
    GravaDBCLocal("/srv/v.fdb", caso.tipo);
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Ip", caso.ip);
    const LocalBaseDeDados local = LeLocalBaseDeDados(dbc);
    EXPECT_EQ(local.local, caso.local) << caso.tipo.toStdString();
    // For a local database the path is used alone and the address "x" is ignored.
    EXPECT_EQ(local.banco, caso.local ? "/srv/v.fdb" : caso.banco) << caso.tipo.toStdString();
  }
  // The parameters are checked by position, so their order and number are part of what is kept
  // here.
  const QStringList parametros = ParametrosConexao("/a.fdb", "segredo");
  ASSERT_EQ(parametros.size(), 13);
  EXPECT_EQ(parametros[2], "Database=/a.fdb");
  EXPECT_EQ(parametros[5], "Password=segredo");
  EXPECT_EQ(parametros[10], "User_Name=sysdba");
}

TEST(DBCTest, SenhaDeixaOArquivoSoParaODono) {
  GravaDBCLocal("/srv/v.fdb");
  TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
  dbc.WriteString("DataBase", "Senha", "segredo");
  // The password is already in the file at this point, so this write has to leave it closed to
  // group and others.
  GravaLocalDBC(dbc, false, "servidor", "/srv/v.fdb");
  const auto outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  EXPECT_FALSE(QFile::permissions(dbc.Arquivo()) & outros);
}

// A database left with forced writes off (a bulk copy cut short) has them on again once
// the workstation connects.
TEST_F(DataModuleTest, EscritaForcadaDesligadaEhReligadaAoConectar) {
  {
    TSQLConnection desliga;
    desliga.Params = {"Database=" + caminho, "User_Name=SYSDBA"};
    // The mode is set before Open and belongs to the file, so it outlasts this connection; the
    // ASSERT below confirms that the starting state is real.
    desliga.DefineEscritaForcada(false);
    desliga.Open();
    ASSERT_FALSE(desliga.EscritaForcada());
  }
  Inicia();
  EXPECT_TRUE(dm.pDatabaseTolvex->EscritaForcada());
  // Asked again through a new connection, to show that the setting reached the file and is not
  // just the module's own view of it.
  EXPECT_TRUE(OutraConexao(caminho)->EscritaForcada());
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join("\n").toStdString();
}

TEST_F(DataModuleTest, AbreTabelasPrincipais) {
  Inicia();
  for (TClientDataSet* tabela :
       {&dm.pTablePacientes, &dm.pTableExames, &dm.pTableProtocolos, &dm.pTableEstagios,
        &dm.pTableProtocolosDefault, &dm.pTableEstagiosDefault, &dm.pTableFrases, &dm.pTableUsuarios,
        &dm.pTableSolicitantes, &dm.pTableConvenios, &dm.pTableResponsaveis, &dm.pTableNutricao,
        &dm.pTableMascaras})
    EXPECT_TRUE(tabela->Active()) << tabela->Name.toStdString();
  // This table is not opened with the others; the test of the pending exam below opens it itself.
  EXPECT_FALSE(dm.pTableErgometrias.Active());
  EXPECT_EQ(dm.pTablePacientes.IndexName(), "IndiceNomeDataNasc");
  EXPECT_TRUE(dm.ConfirmaExclusao);
  EXPECT_EQ(dm.pTableNutricao.RecordCount(), 31);
  EXPECT_EQ(dm.pTableMascaras.RecordCount(), 61);
  // The stages follow the current protocol, so the count of 7 holds only after the cursor is
  // placed on Bruce.
  ASSERT_TRUE(dm.pTableProtocolosDefault.Locate("NOME", "Bruce"));
  EXPECT_EQ(dm.pTableEstagiosDefault.RecordCount(), 7);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  dm.FechaBaseDeDados();
  EXPECT_FALSE(dm.pTablePacientes.Active());
  EXPECT_FALSE(dm.pDatabaseTolvex->Connected());
}

TEST_F(DataModuleTest, ProtocoloGravadoNaHoraErgometriaSoAoAplicar) {
  Inicia();
  auto outra = OutraConexao(caminho);
  dm.pTablePacientes.Append();
  dm.pTablePacientes.FieldByName("NOME").SetAsString("Maria");
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetAsString("01/02/1960");
  dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(dm.ProximoNumeroPaciente());
  dm.pTablePacientes.Post();
  dm.pTableProtocolos.Append();
  dm.pTableProtocolos.FieldByName("NOME").SetAsString("Meu protocolo");
  dm.pTableProtocolos.FieldByName("NUMERO").SetAsInteger(dm.ProximoNumeroProtocolo());
  dm.pTableProtocolos.FieldByName("ERGOMETRO").SetAsString("Esteira");
  dm.pTableProtocolos.Post();
  // The other connection already sees both rows after Post, so these tables are written and
  // committed at once, without ApplyUpdates.
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM PROTOCOLOS WHERE NOME = ?", {"Meu protocolo"}), 1);
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM PACIENTES"), 1);

  dm.pTableExames.Append();
  dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(10);
  dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  dm.pTableExames.Post();
  dm.pTableErgometrias.Open();
  dm.pTableErgometrias.Append();
  // The new row takes its number from the current exam, which is why the exam is posted before
  // this table is appended to.
  EXPECT_EQ(dm.pTableErgometrias.FieldByName("NUMEROEXAME").AsInteger(), 10);
  dm.pTableErgometrias.FieldByName("PESO").SetAsFloat(70.5);
  dm.pTableErgometrias.Post();
  // Unlike the patient and the protocol, these two tables keep posted rows in memory until
  // ApplyUpdates.
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM ERGOMETRIAS"), 0);
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM EXAMES"), 0);

  // Another workstation took the exam's number: the save fails and keeps everything pending.
  outra->ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME) VALUES (10)");
  // Both tables are applied in one transaction. The exam goes in first and succeeds, then the
  // duplicate number 10 stops the ergometry, and the rollback takes the exam out again. Each table
  // must still count its change as pending, even the one whose apply worked, or the retry below
  // would save only half of the exam.
  dm.pDatabaseTolvex->StartTransaction();
  dm.pTableExames.ApplyUpdates(0);
  try {
    dm.pTableErgometrias.ApplyUpdates(0);
    // A non-fatal failure, so the rollback below still runs and no transaction is left open.
    ADD_FAILURE() << "duplicate exam applied";
  } catch (const EDBClient& erro) {
    EXPECT_EQ(erro.ErrorCode(), CodigoViolacaoChave);
  }
  dm.pDatabaseTolvex->Rollback();
  EXPECT_EQ(dm.pTableExames.ChangeCount(), 1);
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM EXAMES"), 0);

  outra->ExecSQL("DELETE FROM ERGOMETRIAS");
  // With the rival row gone, the same pending changes go in without being typed again, and the
  // pending count falls to 0 after the commit.
  dm.pDatabaseTolvex->StartTransaction();
  dm.pTableExames.ApplyUpdates(0);
  dm.pTableErgometrias.ApplyUpdates(0);
  dm.pDatabaseTolvex->Commit();
  EXPECT_EQ(Conta(*outra, "SELECT COUNT(*) FROM ERGOMETRIAS WHERE PESO = 70.5"), 1);
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 0);
}

TEST_F(DataModuleTest, FalhaAoAplicarNaHoraVaiParaOFormularioDeErro) {
  Inicia();
  auto outra = OutraConexao(caminho);
  // Inserted after the module opened its tables, so the repeated name is noticed only when Post
  // reaches the database.
  outra->ExecSQL("INSERT INTO CONVENIOS (NOME) VALUES ('Plano')");
  QString texto;
  // Post does not return while the error form is open, so the text has to be read and the form
  // closed from inside this callback.
  RoteiroModal roteiro({[&](QWidget* janela) {
    auto* form = qobject_cast<QDialog*>(janela);
    texto = dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
    QTest::mouseClick(dm.pFrmMensagemErro()->pBotaoSair, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
  }});
  dm.pTableConvenios.Append();
  dm.pTableConvenios.FieldByName("NOME").SetAsString("Plano");
  dm.pTableConvenios.Post();
  EXPECT_EQ(roteiro.Executados(), 1);
  const QStringList linhas = texto.split('\n');
  // Stops the test before linhas[4] is read if the message has fewer lines.
  ASSERT_EQ(linhas.size(), 5) << texto.toStdString();
  EXPECT_EQ(linhas[1], "Codigo : 2601");
  EXPECT_EQ(linhas[2], "Tabela : CONVENIOS");
  EXPECT_EQ(linhas[3], "Arquivo: DataModuleTolvex");
  EXPECT_TRUE(linhas[4].startsWith("Linha  : "));
  EXPECT_EQ(dm.pTableConvenios.ChangeCount(), 1);  // still pending
}

TEST_F(DataModuleTest, BlobsEProcuras) {
  Inicia();
  dm.pTablePacientes.Append();
  dm.pTablePacientes.FieldByName("NOME").SetAsString("José da Silva");
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetAsString("03/04/1955");
  dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(5);
  dm.pTablePacientes.Post();
  dm.pTablePacientes.First();
  // The name matches regardless of case, accented letters included, but the date must match too. A
  // date that does not exist, such as 31/02/1955, throws instead of counting as not found.
  EXPECT_TRUE(dm.LocalizaPaciente("JOSÉ DA SILVA", "03/04/1955"));
  EXPECT_FALSE(dm.LocalizaPaciente("José da Silva", "04/04/1955"));
  EXPECT_THROW(dm.LocalizaPaciente("José da Silva", "31/02/1955"), EDatabaseError);

  dm.pDatabaseTolvex->ExecSQL(
      "INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STUDYINSTANCEUID) VALUES (12, '1.2.3')");
  EXPECT_EQ(dm.ProcuraExamePorStudyUID("1.2.3"), 12);
  // The quotes must be searched for as plain text; joined into the SQL they would make the
  // condition true and return exam 12. A search without a match gives 0.
  EXPECT_EQ(dm.ProcuraExamePorStudyUID("1.2.3' OR ''='"), 0);
  EXPECT_EQ(dm.ProcuraExamePorStudyUID("9.9"), 0);

  dm.pTableUsuarios.Append();
  dm.pTableUsuarios.FieldByName("NUMERO").SetAsInteger(1);
  dm.pTableUsuarios.FieldByName("NOME").SetAsString("Clínica");
  // The zero byte in the middle shows that the length comes from the size argument and not from a
  // terminator.
  const char logo[] = {1, 2, 3, 0, 5};
  TField& campo = dm.pTableUsuarios.FieldByName("LOGOTIPO");
  EXPECT_EQ(dm.GravaBlob(campo, 5, logo), 5);
  dm.pTableUsuarios.Post();
  char lido[8] = {};
  // LeBlob returns the bytes copied, limited by the buffer size: 5 of 5 fit in 8, and only 2 are
  // copied when the size is 2.
  EXPECT_EQ(dm.LeBlob(lido, 8, campo), 5);
  EXPECT_EQ(QByteArray(lido, 5), QByteArray(logo, 5));
  EXPECT_EQ(dm.LeBlob(lido, 2, campo), 2);
  dm.pTableUsuarios.Edit();
  // A size of 0 empties the field even though the pointer is valid, and the next read returns 0.
  EXPECT_EQ(dm.GravaBlob(campo, 0, logo), 0);
  dm.pTableUsuarios.Post();
  EXPECT_EQ(dm.LeBlob(lido, 8, campo), 0);

  EXPECT_EQ(dm.GetDCImpressora(), nullptr);  // no printer here
  EXPECT_EQ(dm.GetDCImpressora(), nullptr);
}

}  // namespace
