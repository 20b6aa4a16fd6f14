/*
 * Exercises patient and exam records against a new database: values go in through the objects or
 * straight into the data module's tables, then come back through the getters and through plain
 * SQL, which shows what really reached the base. The fixture prepares and opens the base, then
 * points the globals pPaciente and pServicosConsole at its own members and clears them afterwards.
 * Answers to dialogs are queued beforehand and error forms are closed by a script, so both must be
 * in place before the call that needs them. The exam tests build on the patient fixture and start
 * from a known patient.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QPlainTextEdit>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "ServicosConsole.h"
#include "TExame.h"
#include "TPaciente.h"
#include "frmMensagemErro.h"

namespace {

// Records when the console is asked to close its exam, with the patient table's state then.
struct ConsoleFalso : TServicosConsole {
  // One entry per call, so the size counts the calls and each value tells whether an insert had
  // already begun.
  QList<TDataSetState> fechamentos;
  void FechaExame() override { fechamentos << pDataModuleTolvex->pTablePacientes.State(); }
};

class PacienteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The new base is put in the local settings first, because IniciaBaseDeDados takes no argument
    // saying which base to open.
    GravaDBCLocal(NovaBaseVoran());
    // A fatal failure here makes googletest skip the test body but still run TearDown, which only
    // clears two pointers and so works after half a setup.
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    pPaciente = &paciente;
    pServicosConsole = &console;
    Cadastra("Maria da Silva", QDate(1970, 6, 15), 7);
    Cadastra("João Souza", QDate(1950, 1, 2), 8);
  }
  void TearDown() override {
    // The objects behind these globals die with the fixture, so the pointers are cleared before
    // that happens.
    pServicosConsole = nullptr;
    pPaciente = nullptr;
  }

  // Post alone is enough for a patient row to reach the base: the tests count these rows by SQL
  // with no ApplyUpdates. The caller picks the number, so tests can select by a fixed key.
  void Cadastra(const QString& nome, const QDate& nascimento, int numero) {
    dm.pTablePacientes.Append();
    dm.pTablePacientes.FieldByName("NOME").SetAsString(nome);
    dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(nascimento);
    dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(numero);
    dm.pTablePacientes.Post();
  }

  // No row gives an empty list. Callers that use value(0) then get a null variant instead of
  // indexing out of range; callers that use brackets assert the size first.
  QVariantList Linha(const QString& sql) {
    const auto linhas = dm.pDatabaseTolvex->Consulta(sql, {});
    return linhas.isEmpty() ? QVariantList() : linhas.first();
  }

  // Runs f and returns the database error reports it showed.
  template <class F>
  QStringList Relatorios(F&& f) {
    QStringList textos;
    // The memo is read while the form is still up; done() then ends the modal loop, so the call
    // inside f can return.
    const auto fecha = [&](QWidget*) {
      textos << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
      dm.pFrmMensagemErro()->done(QDialog::Rejected);
    };
    // Two closings are scripted, enough for the closed table test, whose calls give two reports.
    // The script must exist before f runs.
    RoteiroModal roteiro({fecha, fecha});
    f();
    return textos;
  }

  // Declared before the data module, so it is built first and destroyed last and exists for the
  // module's whole life.
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  TPaciente paciente;
  ConsoleFalso console;
};

TEST_F(PacienteTest, NovoFechaOExameDoConsoleEGravaNaBaseAtoContinuo) {
  pPaciente->Novo();
  EXPECT_EQ(console.fechamentos, QList<TDataSetState>{TDataSetState::dsBrowse}) << "closed before the append";
  ASSERT_EQ(pPaciente->GetEstado(), TDataSetState::dsInsert);
  pPaciente->SetNome("Ana Pereira");
  // 1988 is a leap year, so 29 February is a real date that has to survive the trip both ways.
  pPaciente->SetDataNascimento(EncodeDate(1988, 2, 29));
  pPaciente->SetRegistroClinico("RC-0042");
  pPaciente->SetSexo("Feminino");
  dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(9);
  pPaciente->Grava();
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsBrowse);
  EXPECT_EQ(pPaciente->GetNumero(), 9);
  EXPECT_EQ(pPaciente->GetNome(), "Ana Pereira");
  EXPECT_EQ(pPaciente->GetDataNascimento(), EncodeDate(1988, 2, 29));
  EXPECT_EQ(pPaciente->GetRegistroClinico(), "RC-0042");
  EXPECT_EQ(pPaciente->GetSexo(), "Feminino");

  // The getters above read the table's current row; this query shows that Grava also wrote it to
  // the base without a separate ApplyUpdates.
  const QVariantList linha =
      Linha("SELECT NOME, DATANASCIMENTO, REGISTROCLINICO, SEXO FROM PACIENTES WHERE NUMERO = 9");
  ASSERT_EQ(linha.size(), 4);
  EXPECT_EQ(linha[0].toString(), "Ana Pereira");
  EXPECT_EQ(linha[1].toDate(), QDate(1988, 2, 29));
  EXPECT_EQ(linha[2].toString(), "RC-0042");
  EXPECT_EQ(linha[3].toString(), "Feminino");
}

TEST_F(PacienteTest, EditaCancelaEGravaSoAgemEmEdicao) {
  ASSERT_TRUE(pPaciente->Localiza("Maria da Silva", "15/06/1970"));
  // In browse state neither does anything.
  pPaciente->Cancela();
  pPaciente->Grava();
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsBrowse);
  EXPECT_EQ(dm.pTablePacientes.ChangeCount(), 0);

  pPaciente->Edita();
  ASSERT_EQ(pPaciente->GetEstado(), TDataSetState::dsEdit);
  pPaciente->SetNome("Maria S. Costa");
  // Cancela drops the unsaved name, so the getter shows the stored one again.
  pPaciente->Cancela();
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsBrowse);
  EXPECT_EQ(pPaciente->GetNome(), "Maria da Silva");

  pPaciente->Edita();
  pPaciente->SetRegistroClinico("12345");
  pPaciente->Grava();
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsBrowse);
  EXPECT_EQ(Linha("SELECT REGISTROCLINICO FROM PACIENTES WHERE NUMERO = 7").value(0).toString(), "12345");

  pPaciente->Novo();
  pPaciente->Cancela();
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsBrowse);
  // The cancelled insert left no row behind: only the fixture's two patients remain.
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM PACIENTES").value(0).toInt(), 2);
}

TEST_F(PacienteTest, LocalizaPorNomeEmQualquerCaixaEDataDeNascimento) {
  struct Caso {
    const char* nome;
    const char* data;
    bool achado;
    int numero;  // where the table stands afterwards
  };
  // Name and date must both match, and the name must be whole. "MARIA DA SILVA" with 15/06/1970
  // moves to 7, while "Maria" with the same date is not found and the table stays on 8.
  const Caso casos[] = {
      {"Maria da Silva", "15/06/1970", true, 7}, {"MARIA DA SILVA", "15/06/1970", true, 7},
      {"joão souza", "02/01/1950", true, 8},     {"Maria da Silva", "16/06/1970", false, 8},
      {"Maria", "15/06/1970", false, 8},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each case starts on patient 8, so a failed search that moved the cursor would show up in the
    // number.
    ASSERT_TRUE(dm.pTablePacientes.Locate("NUMERO", 8));
    EXPECT_EQ(pPaciente->Localiza(caso.nome, caso.data), caso.achado);
    EXPECT_EQ(pPaciente->GetNumero(), caso.numero);
  }
  // 31 February does not exist: a date that cannot be converted throws, unlike a patient not
  // found, which returns false.
  EXPECT_THROW(pPaciente->Localiza("Maria da Silva", "31/02/1970"), std::exception);
}

TEST_F(PacienteTest, ApagaPacienteSemExamesDaBase) {
  ASSERT_TRUE(pPaciente->Localiza("João Souza", "02/01/1950"));
  pPaciente->Apaga();
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = 8").value(0).toInt(), 0);
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM PACIENTES").value(0).toInt(), 1);
}

TEST_F(PacienteTest, ApagaRecusadoPeloUsuarioTerminaEmSilencio) {
  ASSERT_TRUE(pPaciente->Localiza("Maria da Silva", "15/06/1970"));
  // The exam is appended while patient 7 is the current row, and unlike a patient row it is sent
  // to the base by ApplyUpdates.
  dm.pTableExames.Append();
  dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(40);
  dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  dm.pTableExames.Post();
  dm.pTableExames.ApplyUpdates(0);
  respostas.Responde(IDNO);
  // Refusing is not an error for the caller: Apaga returns normally after its one question, and
  // patient and exam both stay in the base.
  EXPECT_NO_THROW(pPaciente->Apaga());
  EXPECT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = 7").value(0).toInt(), 1);
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME = 40").value(0).toInt(), 1);
}

TEST_F(PacienteTest, FalhasDaBaseSaoRelatadasComAUnidade) {
  // Deleting with no patient left, and editing or appending with the table closed.
  ASSERT_TRUE(pPaciente->Localiza("João Souza", "02/01/1950"));
  // Two calls remove the fixture's two patients with no new search between them, so the third
  // finds the table empty.
  pPaciente->Apaga();
  pPaciente->Apaga();
  QStringList relatorios = Relatorios([] { pPaciente->Apaga(); });
  ASSERT_EQ(relatorios.size(), 1);
  EXPECT_TRUE(relatorios[0].contains("Tabela : PACIENTES")) << relatorios[0].toStdString();
  EXPECT_TRUE(relatorios[0].contains("Arquivo : TPaciente")) << relatorios[0].toStdString();

  dm.pTablePacientes.Close();
  // Earlier calls must not count in the single closing expected below.
  console.fechamentos.clear();
  relatorios = Relatorios([] {
    pPaciente->Edita();
    pPaciente->Novo();
    pPaciente->Cancela();  // not in edit: nothing to report
  });
  EXPECT_EQ(relatorios.size(), 2);
  EXPECT_EQ(console.fechamentos.size(), 1) << "the console's exam is closed even when the append fails";
  for (const QString& texto : relatorios) EXPECT_TRUE(texto.contains("Arquivo : TPaciente"));
}

TEST_F(PacienteTest, GravaDeixaAFalhaNaoAbsorvidaChegarAoChamador) {
  pPaciente->Novo();
  dm.pTablePacientes.FieldByName("NUMERO").SetAsInteger(10);  // no name, no birth date
  // The throw is caught inside the lambda, so Relatorios finishes normally; it is used here only
  // to close an error form, and its texts are ignored.
  Relatorios([] { EXPECT_THROW(pPaciente->Grava(), EDatabaseError); });
  EXPECT_EQ(pPaciente->GetEstado(), TDataSetState::dsInsert);
  // The refused row is still open in insert, so it is dropped before the fixture is destroyed.
  pPaciente->Cancela();
}

class ExameTest : public PacienteTest {
 protected:
  void SetUp() override {
    // The base class must run first: it opens the base, adds Maria and sets pPaciente, all of
    // which Localiza needs.
    PacienteTest::SetUp();
    ASSERT_TRUE(pPaciente->Localiza("Maria da Silva", "15/06/1970"));
  }
  TExame exame;
};

TEST_F(ExameTest, CabecalhoDoExameVaiEVoltaDaBase) {
  // The setters of TExame write into the current exam row, so the caller opens the row before them
  // and posts it after.
  dm.pTableExames.Append();
  exame.SetNumeroExame(31);
  exame.SetTipoExame("ERGOMETRIA");
  exame.SetNumeroPaciente(pPaciente->GetNumero());
  exame.SetData(EncodeDate(2015, 6, 15));
  exame.SetHora(EncodeTime(14, 30, 15, 0));
  exame.SetSolicitante("Dr. Carlos Lima");
  dm.pTableExames.Post();
  // Post keeps the exam in the table only; the query below needs it sent to the base.
  dm.pTableExames.ApplyUpdates(0);

  EXPECT_EQ(exame.GetNumeroExame(), 31);
  EXPECT_EQ(exame.GetData(), EncodeDate(2015, 6, 15));
  EXPECT_DOUBLE_EQ(exame.GetHora(), EncodeTime(14, 30, 15, 0));
  EXPECT_EQ(exame.GetSolicitante(), "Dr. Carlos Lima");
  const QVariantList linha =
      Linha("SELECT TIPOEXAME, NUMEROPACIENTE, DATA, HORA, SOLICITANTE FROM EXAMES WHERE NUMEROEXAME = 31");
  ASSERT_EQ(linha.size(), 5);
  EXPECT_EQ(linha[0].toString(), "ERGOMETRIA");
  EXPECT_EQ(linha[1].toInt(), 7);
  EXPECT_EQ(linha[2].toDate(), QDate(2015, 6, 15));
  EXPECT_EQ(linha[3].toTime(), QTime(14, 30, 15));
  EXPECT_EQ(linha[4].toString(), "Dr. Carlos Lima");

  // Writing needs the caller to put the row in edit.
  EXPECT_THROW(exame.SetSolicitante("Outro"), EDatabaseError);
  EXPECT_EQ(exame.GetSolicitante(), "Dr. Carlos Lima");
}

TEST_F(ExameTest, DadosDICOMDoExameAtual) {
  dm.pTableExames.Append();
  exame.SetNumeroExame(32);
  exame.SetTipoExame("ERGOMETRIA");
  dm.pTableExames.Post();
  EXPECT_FALSE(exame.TemDadosDICOM()) << "exam tables closed";
  dm.pTableDICOMData.Open();
  EXPECT_FALSE(exame.TemDadosDICOM());

  // No exam number is given here, yet the query below finds the row under 32: it is tied to the
  // current exam.
  dm.pTableDICOMData.Append();
  exame.SetAccessionNumber("ACC-77");
  exame.SetStudyInstanceUID("1.2.840.99.1");
  exame.SetStatusExame(1);
  exame.SetPatientName("SILVA^MARIA");
  // Size and weight are kept as text, so the point in "1.62" and the comma in "58,5" must both
  // come back unchanged.
  exame.SetPatientSize("1.62");
  exame.SetPatientWeight("58,5");
  exame.SetProcedimento("Ergometria");
  dm.pTableDICOMData.Post();
  EXPECT_TRUE(exame.TemDadosDICOM());
  EXPECT_EQ(exame.GetAccessionNumber(), "ACC-77");
  EXPECT_EQ(exame.GetStudyInstanceUID(), "1.2.840.99.1");
  EXPECT_EQ(exame.GetStatusExame(), 1);
  EXPECT_EQ(exame.GetPatientName(), "SILVA^MARIA");
  EXPECT_EQ(exame.GetPatientSize(), "1.62");
  EXPECT_EQ(exame.GetPatientWeight(), "58,5");
  EXPECT_EQ(exame.GetProcedimento(), "Ergometria");

  // The exam is sent first, so its DICOM row does not reach the base ahead of it.
  dm.pTableExames.ApplyUpdates(0);
  dm.pTableDICOMData.ApplyUpdates(0);
  const QVariantList linha = Linha(
      "SELECT DCM_ACCESSIONNUMBER, DCM_STUDYINSTANCEUID, DCM_STATUSEXAME, DCM_PATIENTNAME, DCM_PATIENTSIZE,"
      " DCM_PATIENTWEIGHT, DCM_PROCEDIMENTO FROM DICOMDATA WHERE NUMEROEXAME = 32");
  ASSERT_EQ(linha.size(), 7);
  EXPECT_EQ(linha[0].toString(), "ACC-77");
  EXPECT_EQ(linha[1].toString(), "1.2.840.99.1");
  EXPECT_EQ(linha[2].toInt(), 1);
  EXPECT_EQ(linha[3].toString(), "SILVA^MARIA");
  EXPECT_EQ(linha[4].toString(), "1.62");
  EXPECT_EQ(linha[5].toString(), "58,5");
  EXPECT_EQ(linha[6].toString(), "Ergometria");

  // Another exam of the patient has no DICOM row.
  dm.pTableExames.Append();
  exame.SetNumeroExame(33);
  exame.SetTipoExame("ERGOMETRIA");
  dm.pTableExames.Post();
  // Exam 33 is now current, so the row of exam 32 must not count.
  EXPECT_FALSE(exame.TemDadosDICOM());
}

}  // namespace
