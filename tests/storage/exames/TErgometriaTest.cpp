/*
 * Follows an exam through TErgometria: creation by hand or from worklist data, renumbering,
 * saving, reopening and deletion. The fixture connects the global pointers to its own settings,
 * patient, console and exam objects and clears them afterwards. New rows stay pending in the
 * datasets, counted by Pendentes, until AplicaAlteracoes writes them together, which happens only
 * when the console reports mode 20 or 30. Alongside the tables there is a rhythm file whose first
 * four bytes hold the exam number, and CabecalhoDoRitmo checks that it keeps in step with the
 * rows.
 */
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <limits>

#include "BaseExames.h"
#include "Numbers.h"
#include "ServicosConsole.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "TRitmo.h"
#include "TestEnv.h"
#include "frmDialogoConfigGerais.h"

namespace {

// Stands in for the console so a test can set the exam mode and the serial number directly. Each
// instance has a new folder, with the slash appended because the path is handed out as a prefix
// for file names.
struct ConsoleFalso : TServicosConsole {
  int modo = 0;
  QString serie;
  QString pasta = TestEnv::NovaPasta() + "/";
  void FechaExame() override {}
  int ModoDoExame() const override { return modo; }
  QString NumeroDeSerieEletro() const override { return serie; }
  QString PastaTemporaria() const override { return pasta; }
};

class TErgometriaTest : public BaseExames {
 protected:
  // The base SetUp comes first, so the data module is started before the settings point to it.
  // Each channel gets a distinct name, C1 to C13 and T1 to T3, so a channel stored in the wrong
  // column is noticed.
  void SetUp() override {
    BaseExames::SetUp();
    config.BaseDeDados = &dm;
    pFrmDialogoConfigGerais = &config;
    for (int i = 0; i < 13; ++i) config.NomeCanal13Derivacoes[i] = QString("C%1").arg(i + 1);
    for (int i = 0; i < 3; ++i) config.NomeCanal3Derivacoes[i] = QString("T%1").arg(i + 1);
    config.Nome1Derivacao = "CM5";
    config.IdMascaraDefault = 2;
    pPaciente = &paciente;
    pServicosConsole = &console;
    pErgometria = &ergometria;
    dm.ContadorExames = 1;
  }
  // The rhythm object is created during the tests and deleted here. The other pointers refer to
  // members of the fixture, which end with it, so they are cleared rather than deleted.
  void TearDown() override {
    delete pRitmoOnLine;
    pRitmoOnLine = nullptr;
    pErgometria = nullptr;
    pServicosConsole = nullptr;
    pPaciente = nullptr;
    pFrmDialogoConfigGerais = nullptr;
  }

  // Uses the fixed number 1, so a patient left from an earlier pass has to be deleted first.
  // Recarrega then makes the new one current.
  void PacienteNascidoEm(const QDate& nascimento) {
    Executa("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', ?, 1)", {nascimento});
    Recarrega(1);
  }
  // Reads the number as a little-endian 32-bit integer whatever the machine's byte order. It
  // returns -1 if the file cannot be opened, which matches no exam number.
  int CabecalhoDoRitmo() {
    QFile arquivo(pRitmoOnLine->NomeArquivo());
    if (!arquivo.open(QIODevice::ReadOnly)) return -1;
    return qFromLittleEndian<int32_t>(arquivo.read(4).constData());
  }
  TField& Dado(const char* coluna) { return dm.pTableErgometrias.FieldByName(coluna); }
  // Adds up the unsaved changes of the header table and the seven tables that belong to an exam; 0
  // means that everything has been stored.
  int Pendentes() {
    int total = 0;
    for (TClientDataSet* ds :
         {&dm.pTableExames, &dm.pTableErgometrias, &dm.pTableAmostrasGas, &dm.pTableRegRitmo, &dm.pTableRitmo,
          &dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableDICOMData})
      total += ds->ChangeCount();
    return total;
  }

  TpFrmDialogoConfigGerais config;
  TPaciente paciente;
  ConsoleFalso console;
  // Declared last and therefore destroyed first, while the settings, patient and console above it
  // still exist.
  TErgometria ergometria;
};

TEST_F(TErgometriaTest, NovoExameFicaPendenteComIdadeCanaisTituloEMascara) {
  const QDate hoje = QDate::currentDate();
  struct Caso {
    QDate nascimento;
    int idade;
  };
  // The age counts completed years: born 45 years ago today gives 45, one day later gives 44
  // because the birthday is tomorrow, and born yesterday gives 0. The predicted maximum heart rate
  // follows from it, 220 - 45 = 175 in the first case.
  for (const Caso& caso : {Caso{hoje.addYears(-45), 45}, Caso{hoje.addYears(-45).addDays(1), 44},
                           Caso{hoje.addDays(-1), 0}, Caso{hoje.addYears(-100), 100}}) {
    SCOPED_TRACE(caso.nascimento.toString().toStdString());
    Executa("DELETE FROM PACIENTES");
    // Discards the exam left pending by the previous pass, whose patient has just been deleted.
    dm.pTableExames.CancelUpdates();
    PacienteNascidoEm(caso.nascimento);
    console.serie = "SN-4711";
    ergometria.NovoExame();
    const int numero = ergometria.GetNumeroExame();
    EXPECT_EQ(dm.pTableExames.FieldByName("TIPOEXAME").AsString(), "ERGOMETRIA");
    EXPECT_EQ(dm.pTableExames.FieldByName("NUMEROPACIENTE").AsInteger(), 1);
    EXPECT_EQ(dm.pTableExames.FieldByName("DATA").Value().toDate(), hoje);
    EXPECT_EQ(ergometria.Anamnese->GetIdade(), caso.idade);
    EXPECT_EQ(ergometria.Previstos->GetFCMaxPrev(), 220 - caso.idade);
    EXPECT_EQ(Dado("NOMECANAL1_13DER").AsString(), "C1");
    EXPECT_EQ(Dado("NOMECANAL13_13DER").AsString(), "C13");
    EXPECT_EQ(Dado("NOMECANAL3_3DER").AsString(), "T3");
    EXPECT_EQ(Dado("NOME1DERIVACAO").AsString(), "CM5");
    EXPECT_EQ(Dado("ELETRO").AsString(), "SN-4711");
    EXPECT_EQ(ergometria.Anamnese->GetTituloDoRelatorio(), "Teste de Esforço Cardiopulmonar");
    EXPECT_EQ(Dado("MASCARA").AsInteger(), 2);
    EXPECT_EQ(ergometria.Anamnese->Mascara.ID, 2);
    EXPECT_EQ(ergometria.Anamnese->Mascara.NOME, "Cortex Adulto Med 5");
    EXPECT_FLOAT_EQ(ergometria.Anamnese->Mascara.ESPACO_MORTO, 47.0f);
    EXPECT_TRUE(ergometria.Anamnese->Mascara.SISTEMA);
    // The mask's 47 ml and the valve's 45 ml make 92 ml, kept as 0.092.
    EXPECT_FLOAT_EQ(config.EspacoMorto, 0.092f);  // with the settings' 45 ml of the valve
    EXPECT_EQ(ergometria.GetNumeroDerivacoes(), 12);
    EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES"), 0);  // pending until saved
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ERGOMETRIAS"), 0);
    ASSERT_NE(pRitmoOnLine, nullptr);
    EXPECT_EQ(CabecalhoDoRitmo(), numero);
    ergometria.Cancela();
    dm.FechaTabelasDoExame();
  }

  // Without an acquisition object the module's serial number is empty.
  console.serie.clear();
  ergometria.NovoExame();
  // Null, not an empty text, marks the missing serial number.
  EXPECT_TRUE(Dado("ELETRO").IsNull());
}

// Worklist weight and height: decimal point or comma; text that is no
// finite number in range leaves the default, and nothing else is written.
TEST_F(TErgometriaTest, NovoExameDICOMAceitaSoPesoEEstaturaValidos) {
  PacienteNascidoEm(QDate(1970, 6, 15));
  // Mode 30 lets AplicaAlteracoes write, so the values can be read back from the database.
  console.modo = 30;
  struct Caso {
    const char *peso, *estatura;
    double pesoGravado, estaturaGravada;
  };
  // Weight is accepted from 5 to 500 and height from 0.5 to 3 metres, limits included; height is
  // stored in centimetres, so 1.75 becomes 175. A height of "175" is read as metres and refused.
  // The two are not independent: a refused height leaves the weight of 80 in place, but a refused
  // weight, as in "4.9" with "1.7", leaves both at 0. Text with both separators, such as
  // "1.234,5", is refused as well.
  const Caso casos[] = {
      {"72,5", "1.75", 72.5, 175},
      {"72.5", "1,75", 72.5, 175},
      {" 80 ", "1.8", 80, 180},
      {"NaN", "1.75", 0, 0},
      {"INF", "1.75", 0, 0},
      {"-inf", "1.75", 0, 0},
      {"80", "nan", 80, 0},
      {"80", "Infinity", 80, 0},
      {"1e999", "1.7", 0, 0},
      {"4.9", "1.7", 0, 0},
      {"500,1", "1.7", 0, 0},
      {"5", "0.5", 5, 50},
      {"500", "3", 500, 300},
      {"80", "0.49", 80, 0},
      {"80", "3.01", 80, 0},
      {"80", "175", 80, 0},
      {"", "", 0, 0},
      {"1.234,5", "1.7", 0, 0},
      {"abc", "1.7", 0, 0},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.peso) + " / " + caso.estatura);
    respostas.Limpa();
    ergometria.NovoExameDICOM("ACC-1", "1.2.3", 0, "Ana^Souza", caso.peso, caso.estatura, "Dr. Caio", "Ergo");
    const int numero = ergometria.GetNumeroExame();
    EXPECT_TRUE(respostas.Perguntas().isEmpty());
    EXPECT_EQ(dm.pTableExames.FieldByName("SOLICITANTE").AsString(), "Dr. Caio");
    EXPECT_EQ(ergometria.GetAccessionNumber(), "ACC-1");
    EXPECT_EQ(ergometria.GetStudyInstanceUID(), "1.2.3");
    // The worklist text is kept as received even when it was refused as a number, so "NaN" is
    // still returned here while PESO stays 0.
    EXPECT_EQ(ergometria.GetPatientWeight(), QString(caso.peso).trimmed().isEmpty() ? "" : caso.peso);
    // Unlike NovoExame, this way of creating an exam leaves title and mask null.
    EXPECT_TRUE(Dado("TITULODORELATORIO").IsNull());
    EXPECT_TRUE(Dado("MASCARA").IsNull());
    ergometria.AplicaAlteracoes();
    const auto linha = dm.pDatabaseTolvex->Consulta(
        "SELECT PESO, ESTATURA FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {numero});
    ASSERT_EQ(linha.size(), 1);
    EXPECT_DOUBLE_EQ(linha[0].value(0).toDouble(), caso.pesoGravado);
    // Compared with a tolerance because the conversion from metres multiplies a binary fraction by
    // 100.
    EXPECT_NEAR(linha[0].value(1).toDouble(), caso.estaturaGravada, 1e-9);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM DICOMDATA WHERE NUMEROEXAME = ? AND DCM_PATIENTNAME = 'Ana^Souza'",
                    {numero}),
              1);
    EXPECT_EQ(CabecalhoDoRitmo(), numero);
  }
}

// Renumbering onto a number another exam holds (in the database only, or
// pending in memory with or without its data row): one message, both rows
// keep the old number in edit, the flag is cleared, and saving loses nothing.
TEST_F(TErgometriaTest, RenumerarParaNumeroOcupadoMantemONumero) {
  PacienteNascidoEm(QDate(1970, 6, 15));
  console.modo = 30;
  enum Ocupante { NaBase, PendenteComDados, SoCabecalho };
  // The three occupants need different checks: the first is known only to the database, the second
  // has pending rows in both tables, and the third has a pending header and no data row.
  for (Ocupante ocupante : {NaBase, PendenteComDados, SoCabecalho}) {
    SCOPED_TRACE(ocupante);
    int ocupado = 0;
    // Written without Recarrega and under another patient, so the loaded datasets do not contain
    // number 500.
    if (ocupante == NaBase) {
      InserePaciente(2, "Bia");
      InsereExame(2, 500 + ocupante, 0);
      ocupado = 500 + ocupante;
    } else if (ocupante == PendenteComDados) {
      ergometria.NovoExame();
      ocupado = ergometria.GetNumeroExame();
    } else {
      dm.pTableExames.Append();
      dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
      dm.pTableExames.Post();
      ocupado = ergometria.GetNumeroExame();
    }
    // This second exam is the one to be renumbered; a pending occupant stays in memory beside it.
    ergometria.NovoExame();
    const int antigo = ergometria.GetNumeroExame();
    respostas.Limpa();

    EXPECT_FALSE(ergometria.AlteraNumeroExame(ocupado));

    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, "Já existe um exame com o número " + QString::number(ocupado));
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
    EXPECT_FALSE(dm.AlterandoNumeroExame);
    EXPECT_EQ(ergometria.GetNumeroExame(), antigo);
    EXPECT_EQ(Dado("NUMEROEXAME").AsInteger(), antigo);
    EXPECT_EQ(dm.pTableExames.State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsEdit);
    // The rhythm file must not take the new number when the rows have refused it.
    EXPECT_EQ(CabecalhoDoRitmo(), antigo);

    // Both rows are still in edit after the refusal, so the edit is cancelled before saving. The
    // exam and the occupant must then each be stored exactly once.
    ergometria.Cancela();
    ergometria.AplicaAlteracoes();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME = ?", {antigo}), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {antigo}), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM EXAMES WHERE NUMEROEXAME = ?", {ocupado}), 1);
    EXPECT_EQ(Pendentes(), 0);
  }
}

// A free number: both rows and the exam's detail rows (its worklist data) take it.
TEST_F(TErgometriaTest, RenumerarParaNumeroLivre) {
  PacienteNascidoEm(QDate(1970, 6, 15));
  console.modo = 30;
  ergometria.NovoExameDICOM("ACC-9", "1.2.9", 0, "Ana", "70", "1.7", "", "");
  const int antigo = ergometria.GetNumeroExame();
  // Puts only the data row in edit, so the checks below can show that each table returns to the
  // state it had before the renumbering.
  dm.pTableErgometrias.Edit();
  EXPECT_TRUE(ergometria.AlteraNumeroExame(900));
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_FALSE(dm.AlterandoNumeroExame);
  EXPECT_EQ(ergometria.GetNumeroExame(), 900);
  EXPECT_EQ(Dado("NUMEROEXAME").AsInteger(), 900);
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsEdit);  // was in edit
  EXPECT_EQ(dm.pTableExames.State(), TDataSetState::dsBrowse);
  // The worklist row is found through the exam number, so it would be lost from view if it had
  // kept the old one.
  ASSERT_TRUE(ergometria.TemDadosDICOM());
  EXPECT_EQ(ergometria.GetAccessionNumber(), "ACC-9");
  // The sequence is raised to the chosen number, so that numbers handed out later follow 900 and
  // do not run into it.
  EXPECT_EQ(Conta("SELECT GEN_ID(NUMERO_PROXIMO_EXAME, 0) FROM RDB$DATABASE"), 900);
  EXPECT_EQ(CabecalhoDoRitmo(), 900);

  // The data row is still in edit at this point, hence Grava before AplicaAlteracoes.
  ergometria.Grava();
  ergometria.AplicaAlteracoes();
  // Header, data row and worklist row; the exam has no other details.
  EXPECT_EQ(LinhasDoExame(900), 3);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM DICOMDATA WHERE NUMEROEXAME = 900 AND DCM_ACCESSIONNUMBER = 'ACC-9'"),
            1);
  EXPECT_EQ(LinhasDoExame(antigo), 0);
}

// Saving: nothing outside modes 20 and 30; a failure on the last table
// writes nothing and leaves every change pending; a retry then succeeds.
TEST_F(TErgometriaTest, AplicaAlteracoesTudoOuNada) {
  PacienteNascidoEm(QDate(1970, 6, 15));
  ergometria.NovoExameDICOM("ACC", "1.2", 0, "Ana", "70", "1.7", "", "");
  const int numero = ergometria.GetNumeroExame();
  // The exam number is not set on these two detail rows. The five rows found under it at the end
  // show that it is filled in for them.
  dm.pTableRegistros.Append();
  dm.pTableRegistros.FieldByName("NUMEROREGISTRO").SetAsInteger(1);
  dm.pTableRegistros.FieldByName("TIPOREGISTRO").SetAsInteger(0);
  dm.pTableRegistros.Post();
  dm.pTableRitmo.Append();
  dm.pTableRitmo.FieldByName("NUMEROAMOSTRA").SetAsInteger(1);
  dm.pTableRitmo.Post();
  const int pendentes = Pendentes();
  // Header, data row, worklist row, one record and one rhythm sample.
  ASSERT_EQ(pendentes, 5);

  // In these modes the call returns without an error, and the changes must stay pending so that
  // they can still be saved later.
  for (int modo : {0, 10}) {
    console.modo = modo;
    ergometria.AplicaAlteracoes();
    EXPECT_EQ(LinhasDoExame(numero), 0);
    EXPECT_EQ(Pendentes(), pendentes);
  }

  console.modo = 20;
  FalhaEm("DICOMDATA", "INSERT");
  EXPECT_THROW(ergometria.AplicaAlteracoes(), EDatabaseError);
  EXPECT_EQ(LinhasDoExame(numero), 0);
  // The count has to be the same as before, including the tables that had already been written
  // when the failure came; otherwise a retry would leave their rows out.
  EXPECT_EQ(Pendentes(), pendentes);
  EXPECT_FALSE(dm.pDatabaseTolvex->InTransaction());
  EXPECT_EQ(ergometria.TabelaComFalha(), &dm.pTableDICOMData);
  RetiraFalha("DICOMDATA");
  // A second failure in another table checks that TabelaComFalha reports the latest attempt and
  // not the first one; after a successful save it is null again.
  FalhaEm("REGISTROS", "INSERT");
  EXPECT_THROW(ergometria.AplicaAlteracoes(), EDatabaseError);
  EXPECT_EQ(ergometria.TabelaComFalha(), &dm.pTableRegistros);
  EXPECT_EQ(Pendentes(), pendentes);

  RetiraFalha("REGISTROS");
  ergometria.AplicaAlteracoes();
  EXPECT_EQ(ergometria.TabelaComFalha(), nullptr);
  EXPECT_EQ(LinhasDoExame(numero), 5);
  EXPECT_EQ(Pendentes(), 0);
}

// Opens two stored exams in turn: 31 has no title and receives the default, 32 keeps its own.
TEST_F(TErgometriaTest, PreparaExameAbreTabelasDaTituloERitmo) {
  InserePaciente(1, "Ana");
  InsereExame(1, 31, 0);
  InsereExame(1, 32, 0);
  Executa("UPDATE ERGOMETRIAS SET TITULODORELATORIO = 'Outro título' WHERE NUMEROEXAME = 32");
  Recarrega(1);
  struct Caso {
    int exame;
    QString titulo;
  };
  for (const Caso& caso : {Caso{31, "Teste de Esforço Cardiopulmonar"}, Caso{32, "Outro título"}}) {
    ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", caso.exame));
    ergometria.PreparaExame();
    EXPECT_TRUE(dm.pTableRitmo.Active());
    EXPECT_EQ(CabecalhoDoRitmo(), caso.exame);
    EXPECT_EQ(ergometria.Anamnese->GetTituloDoRelatorio(), caso.titulo);
    // The count stays at 1 in the second pass as well: the title given to 31 is still pending, and
    // opening 32 adds no change.
    EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);  // only the title of exam 31
  }
}

// Setting a mask with an unknown ID writes the ID to the column but leaves the loaded mask and the
// dead space as they were.
TEST_F(TErgometriaTest, MascaraDesconhecidaMantemAAnterior) {
  InserePaciente(1, "Ana");
  InsereExame(1, 31, 0);
  Recarrega(1);
  dm.AbreTabelasDoExame();
  ergometria.Anamnese->CarregaMascara(5);
  EXPECT_EQ(ergometria.Anamnese->Mascara.NOME, "Cortex Pediat Grd 3");
  const strmascara anterior = ergometria.Anamnese->Mascara;
  dm.pTableErgometrias.Edit();
  strmascara outra;
  outra.ID = 777;
  outra.NOME = "ignorado";
  ergometria.Anamnese->SetMascara(outra);
  EXPECT_EQ(Dado("MASCARA").AsInteger(), 777);
  EXPECT_EQ(ergometria.Anamnese->Mascara.ID, anterior.ID);
  EXPECT_EQ(ergometria.Anamnese->Mascara.NOME, anterior.NOME);
  // 0.077 is 77 ml, so 32 ml of it belong to the mask; the unknown mask must not alter the sum.
  EXPECT_FLOAT_EQ(config.EspacoMorto, 0.077f);  // mask 5, with the 45 ml of the valve
}

TEST_F(TErgometriaTest, ApagaExcluiOExameAtual) {
  InserePaciente(1, "Ana");
  InsereExame(1, 31, 2);
  InsereExame(1, 32, 0);
  Recarrega(1);
  ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", 31));
  respostas.Responde(IDNO);
  // Answering No raises nothing here: Apaga handles the abort that a direct Delete on the table
  // would pass on to its caller.
  ergometria.Apaga();
  EXPECT_EQ(LinhasDoExame(31), 9);
  respostas.Responde(IDYES);
  ergometria.Apaga();
  EXPECT_EQ(LinhasDoExame(31), 0);
  // The neighbouring exam has no rhythm samples and keeps its seven rows.
  EXPECT_EQ(LinhasDoExame(32), 7);
  EXPECT_EQ(respostas.Perguntas().size(), 2);
}

}  // namespace

// Texts longer than their columns (a channel name of the settings, a worklist
// weight) are cut to the column's size, so the exam is still stored; a factory
// protocol name fits whole.
TEST_F(TErgometriaTest, TextosLongosFicamNoTamanhoDaColunaEOExameEGravado) {
  PacienteNascidoEm(QDate(1970, 6, 15));
  console.modo = 30;
  // Index 3 is the fourth channel, stored in NOMECANAL4_13DER, where the five characters of
  // "aVR-2" are cut to four.
  config.NomeCanal13Derivacoes[3] = "aVR-2";
  ergometria.NovoExameDICOM("ACC-9", "1.2.9", 0, "Ana", "72.5000000000", "1.7", "", "");
  const int numero = ergometria.GetNumeroExame();
  dm.pTableErgometrias.Edit();
  Dado("PROTOCOLO").SetAsString("Balke (masculino)");
  dm.pTableErgometrias.Post();
  ergometria.AplicaAlteracoes();
  struct Caso {
    const char *tabela, *coluna, *valor;
  };
  // Read back from the database, since that is where an overlong text would be refused. The weight
  // is cut from 13 characters to 10, while the protocol name keeps all 17.
  for (const Caso& caso : {Caso{"ERGOMETRIAS", "PROTOCOLO", "Balke (masculino)"},
                           Caso{"ERGOMETRIAS", "NOMECANAL4_13DER", "aVR-"},
                           Caso{"DICOMDATA", "DCM_PATIENTWEIGHT", "72.5000000"}}) {
    const auto linha = dm.pDatabaseTolvex->Consulta(
        QString("SELECT %1 FROM %2 WHERE NUMEROEXAME = ?").arg(caso.coluna, caso.tabela), {numero});
    ASSERT_EQ(linha.size(), 1) << caso.coluna;
    EXPECT_EQ(linha[0].value(0).toString(), caso.valor) << caso.coluna;
  }
  EXPECT_EQ(Pendentes(), 0);
}
