/*
 * Exercises the data module's rules for patients and exams against a database: the defaults of a
 * new exam data row, the text shown for unmeasured values, numbering, repeated patients and
 * cascading deletion. Rows are mostly written straight into the database and then loaded with
 * Recarrega, because the datasets keep their own copy. Deletions start at a dataset's Delete, and
 * the outcome is checked in the database through LinhasDoExame as well as in the dataset's own
 * counters and state. Answers are queued in respostas before the call that asks. An ERGOMETRIA
 * exam from InsereExame has seven rows plus one per rhythm sample, which explains the totals
 * expected here.
 */
#include <QLabel>
#include <QProgressBar>
#include <QTime>

#include "BaseExames.h"
#include "frmProgresso.h"

namespace {

class RegrasExamesTest : public BaseExames {};

// Appends a data row once per combination of ergometer and active protocols, and checks what the
// module fills in before the user types anything.
TEST_F(RegrasExamesTest, NovaLinhaDeDadosDoExameComecaComOsPadroes) {
  Executa(
      "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) VALUES ('Bruce', 7, 'Esteira', 'Estágios')");
  Executa(
      "INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO) VALUES ('Rampa Bici', 9, 'Bicicleta', "
      "'Rampa')");
  // The protocols were inserted behind the dataset's back, so it must be reopened before the
  // lookup by number can find 7 and 9.
  dm.pTableProtocolos.Close();
  dm.pTableProtocolos.Open();
  InserePaciente(1, "Ana");
  // Only the header row is written, not the full set of InsereExame, so that exam 40 has no data
  // row yet and Append creates its first.
  Executa("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (40, 'ERGOMETRIA', 1)");
  Recarrega(1);
  dm.AbreTabelasDoExame();

  struct Caso {
    QString ergometro;
    int esteira, bicicleta;
    QString protocolo, tipo;
  };
  // The ergometer decides which active number counts: Esteira takes 7 (Bruce), Bicicleta takes 9
  // (Rampa Bici). In the third case Esteira has -1 and stays blank although the bicycle's 9 is
  // valid; in the fourth, 3 matches no protocol and gives blanks too.
  for (const Caso& caso :
       {Caso{"Esteira", 7, 9, "Bruce", "Estágios"}, Caso{"Bicicleta", 7, 9, "Rampa Bici", "Rampa"},
        Caso{"Esteira", -1, 9, "", ""}, Caso{"Bicicleta", 7, 3, "", ""}}) {
    SCOPED_TRACE((caso.ergometro + " " + caso.protocolo).toStdString());
    dm.Ergometro = caso.ergometro;
    dm.ProtocoloAtivoEsteira = caso.esteira;
    dm.ProtocoloAtivoBicicleta = caso.bicicleta;
    TClientDataSet& e = dm.pTableErgometrias;
    e.Append();
    const auto texto = [&](const char* nome) { return e.FieldByName(nome).AsString(); };
    const auto inteiro = [&](const char* nome) { return e.FieldByName(nome).AsInteger(); };
    EXPECT_EQ(inteiro("NUMEROEXAME"), 40);
    EXPECT_EQ(inteiro("NUMERODERIVACOES"), 12);
    EXPECT_EQ(texto("ERGOMETRO"), caso.ergometro);
    EXPECT_EQ(texto("PROTOCOLO"), caso.protocolo);
    EXPECT_EQ(texto("TIPOPROTOCOLO"), caso.tipo);
    // A found protocol must also be the current row of the protocol table. Without a match the
    // test leaves the cursor's position open.
    if (!caso.protocolo.isEmpty()) {
      EXPECT_EQ(dm.pTableProtocolos.FieldByName("NOME").AsString(), caso.protocolo);
    }
    // Checked in all four cases, because an index left selected by the lookup would change the row
    // order for whoever uses the table next.
    EXPECT_EQ(dm.pTableProtocolos.IndexName(), "");

    // These columns start at -1 because 0 is a value they can really hold; DPMAXAVAL, for one,
    // shows 0 as "0" and -1 as nothing.
    for (const char* menosUm : {"BANDEIRAINICIO", "BANDEIRAFIM", "POSICAOMARCADOR1", "POSICAOMARCADOR3",
                                "DPMARCADOR1", "DPMARCADOR2", "DPMARCADOR3", "DPMAXAVAL", "DPLAAVAL"})
      EXPECT_EQ(inteiro(menosUm), -1) << menosUm;
    EXPECT_EQ(e.FieldByName("CV").AsFloat(), -1.0);
    EXPECT_EQ(e.FieldByName("CI").AsFloat(), -1.0);
    const QList<QPair<const char*, const char*>> palavras = {{"CONDICIONAMENTO", "Sedentário"},
                                                             {"ASSINTOMATICO", "Sim"},
                                                             {"REVASCULARIZACAO", "Não"},
                                                             {"INFARTO", "Não"},
                                                             {"VALVOPATIA", "Não"},
                                                             {"PRECORDIALGIA", "Nenhuma"},
                                                             {"CINECORONARIOGRAFIA", "Não"},
                                                             {"DIABETES", "Não"},
                                                             {"HIPERTENSAO", "Não"},
                                                             {"OBESIDADE", "Não"},
                                                             {"TABAGISMO", "Não"},
                                                             {"DISLIPDEMIA", "Não"},
                                                             {"ESTRESSE", "Não"},
                                                             {"APTIDAOCARDIORESPIRATORIA", "muito fraca"},
                                                             {"GRUPOFUNCIONAL", "IV"}};
    for (const auto& [coluna, palavra] : palavras) EXPECT_EQ(texto(coluna), palavra) << coluna;
    // Here the default is a stored 0, so a null column fails the check even if it would read as 0.
    for (const char* zero : {"PESO", "ESTATURA", "FCPREESF", "PSMAX", "PDPREESF", "DISTANCIAPERCORRIDA",
                             "MVVALTERADO", "VO2RELMARCADOR2", "POTENCIARELMARCADOR3", "VEMARCADOR1",
                             "FCMARCADOR2", "VO2ABSMAXAVAL", "POTRELLAAVAL", "VELAAVAL", "FCMAXAVAL"})
      EXPECT_TRUE(!e.FieldByName(zero).IsNull() && e.FieldByName(zero).AsFloat() == 0) << zero;
    for (const char* hora :
         {"DURACAODAPROVA", "TEMPOMARCADOR1", "TEMPOMARCADOR3", "TEMPOMAXAVAL", "TEMPOLAAVAL"})
      EXPECT_EQ(e.FieldByName(hora).Value().toTime(), QTime(0, 0)) << hora;
    // These columns must start null. FindField comes first so that a name the table does not have
    // is skipped instead of failing in FieldByName.
    for (const char* vazio : {"ESTAGIOMARCADOR1", "ESTAGIOMAXAVAL", "POSICAOMARCADOR4", "DPMARCADOR4",
                              "TEMPOMARCADOR4", "IDADE", "MVV", "LAUDO", "INDICEVAGALCARDIACO"})
      if (e.FindField(vazio)) {
        EXPECT_TRUE(e.FieldByName(vazio).IsNull()) << vazio;
      }
    // Drops the appended row, so the next case again starts with an exam that has no data row.
    e.Cancel();
  }
}

// Sets one column at a time and compares the text it shows. What counts as not measured differs by
// column: for some only a negative value or null, for others 0 as well.
TEST_F(RegrasExamesTest, TextosDosValoresNaoMedidosFicamVazios) {
  InserePaciente(1, "Ana");
  InsereExame(1, 40, 0);
  Recarrega(1);
  dm.AbreTabelasDoExame();
  TClientDataSet& e = dm.pTableErgometrias;
  struct Caso {
    const char* coluna;
    QVariant valor;
    QString texto;
  };
  // CV hides -1 but shows 0 as "0,0", while FCMAXAVAL hides 0. FEV1 at -0.5 shows that the rule
  // covers negatives other than -1. Rounding is to a fixed number of decimals per column, as in
  // 3.456 to "3,5" and 31.256 to "31,26"; 123456 in MVV switches to exponent form with five
  // significant digits.
  const Caso casos[] = {
      {"CV", -1.0, ""},
      {"CV", 0.0, "0,0"},
      {"CV", 3.456, "3,5"},
      {"CI", QVariant(), ""},
      {"MVV", 123.45, "123,5"},
      {"FEV1", -0.5, ""},
      {"MVV", 123456.0, "1,2346E5"},
      {"DPMAXAVAL", -1, ""},
      {"DPMAXAVAL", 0, "0"},
      {"DPLAAVAL", 21500, "21500"},
      {"DPLAAVAL", -1, ""},
      // Values of the gas analyzer, heart rate and power at the maximum, the threshold and the
      // markers: 0 (an exam without a gas analyzer) is not measured.
      {"FCMAXAVAL", 0, ""},
      {"FCMAXAVAL", 172, "172"},
      {"VO2RELMAXAVAL", 0.0, ""},
      {"VO2RELMAXAVAL", 31.256, "31,26"},
      {"POTMAXAVAL", 0.0, ""},
      {"POTMAXAVAL", 100.0, "100,0"},
      {"VEMAXAVAL", QVariant(), ""},
      {"VO2ABSLAAVAL", 0.0, ""},
      {"FCMARCADOR2", 0, ""},
      {"POTENCIARELMARCADOR3", 0.0, ""},
      {"CALORIASTOT", 0.0, ""},
      {"CALORIASTOT", 12.34, "12,3"},
      // A pressure of 0 was never taken.
      {"PSMAX", 0, ""},
      {"PSMAX", 172, "172"},
      {"PSPREESF", 0, ""},
      {"PSPREESF", 118, "118"},
      {"PDMAX", 0, ""},
      {"PDMAX", 86, "86"},
      {"PDPREESF", 0, ""},
      {"PDPREESF", 78, "78"},
      // A marker's time is mm:ss, as its unit says.
      {"TEMPOMARCADOR1", QTime(0, 0, 7), "00:07"},
      {"TEMPOMARCADOR3", QTime(0, 12, 34), "12:34"},
      {"TEMPOMARCADOR2", QTime(0, 59, 59), "59:59"},
      // Past an hour its hours come first.
      {"TEMPOMARCADOR2", QTime(1, 5, 30), "1:05:30"},
      {"TEMPOMARCADOR3", QTime(10, 0, 0), "10:00:00"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE((QString(caso.coluna) + " " + caso.valor.toString()).toStdString());
    // Edit and Cancel enclose each case, so a value set for one column cannot influence the next
    // case.
    e.Edit();
    e.FieldByName(caso.coluna).SetValue(caso.valor);
    EXPECT_EQ(e.FieldByName(caso.coluna).DisplayText(), caso.texto);
    // Text is the form used while editing, and it has to hide the same values as DisplayText.
    EXPECT_EQ(e.FieldByName(caso.coluna).Text(), caso.texto);
    e.Cancel();
  }
}

// Calories and grams follow their total: 0 beside a total above 0 is a measured share.
TEST_F(RegrasExamesTest, CalorimetriaMedidaMostraOZero) {
  InserePaciente(1, "Ana");
  InsereExame(1, 40, 0);
  Recarrega(1);
  dm.AbreTabelasDoExame();
  TClientDataSet& e = dm.pTableErgometrias;
  struct Caso {
    const char* grupo;
    QVariant parte, total;
    QString textoParte, textoTotal;
  };
  // The share's text depends on the total: 0 of 250.4 is shown as "0,0", but 0 of 0 is blank. In
  // the last case even a share of 12 is hidden, because its total is null.
  const Caso casos[] = {
      {"CALORIAS", 0.0, 250.4, "0,0", "250,4"},  // no fat burnt
      {"GRAMAS", 0.0, 61.25, "0,0", "61,3"},
      {"CALORIAS", 0.0, 0.0, "", ""},  // no gas analyzer
      {"GRAMAS", 12.0, QVariant(), "", ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(caso.grupo, caso.parte.toString(), caso.total.toString()).toStdString());
    e.Edit();
    // The column name is built from group and share, for example CALORIAS + FAT. Both shares are
    // set before the total, and texts are read only once all three are in place, since a share's
    // text cannot be settled without the total.
    for (const char* parte : {"FAT", "CHO"}) e.FieldByName(caso.grupo + QString(parte)).SetValue(caso.parte);
    e.FieldByName(caso.grupo + QString("TOT")).SetValue(caso.total);
    for (const char* parte : {"FAT", "CHO"}) EXPECT_EQ(e.FieldByName(caso.grupo + QString(parte)).DisplayText(), caso.textoParte);
    EXPECT_EQ(e.FieldByName(caso.grupo + QString("TOT")).DisplayText(), caso.textoTotal);
    e.Cancel();
  }
}

// Covers the number and sex given to a new patient, and the refusal of a second one with the same
// name and birth date.
TEST_F(RegrasExamesTest, NovoPacienteEPacienteRepetido) {
  TClientDataSet& p = dm.pTablePacientes;
  // GEN_ID with a step of 0 reads the sequence without advancing it, so the number the next Append
  // receives is one higher.
  const int proximo = Conta("SELECT GEN_ID(NUMERO_PROXIMO_PACIENTE, 0) FROM RDB$DATABASE") + 1;
  p.Append();
  EXPECT_EQ(p.FieldByName("SEXO").AsString(), "Masculino");
  EXPECT_EQ(p.FieldByName("NUMERO").AsInteger(), proximo);
  p.FieldByName("NOME").SetAsString("Ana Souza");
  p.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
  p.Post();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = ?", {proximo}), 1);

  // The same name in capitals counts as the same patient: the comparison ignores case.
  p.Append();
  p.FieldByName("NOME").SetAsString("ANA SOUZA");
  p.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
  EXPECT_THROW(p.Post(), EAbort);
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto,
            "Já existe um paciente com mesmo nome e data de nascimento cadastrado.");
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
  // The refused row stays in insert state with its values, so the user can correct it; here it has
  // to be cancelled explicitly.
  EXPECT_EQ(p.State(), TDataSetState::dsInsert);
  p.Cancel();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES"), 1);
}

// A number can already be taken when the sequence lags behind the exams. Post then moves on to the
// next number without asking anything.
TEST_F(RegrasExamesTest, NumeroDeExameOcupadoTomaOProximo) {
  InserePaciente(1, "Ana");
  InsereExame(1, 1, 0);
  Recarrega(1);
  dm.ContadorExames = 1;  // the sequence hands out 1, which the loaded exam holds
  TClientDataSet& x = dm.pTableExames;
  x.Append();
  // Append hands out 1 without looking whether it is taken; the clash is resolved only in Post.
  EXPECT_EQ(x.FieldByName("NUMEROEXAME").AsInteger(), 1);
  x.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  x.Post();
  EXPECT_EQ(x.FieldByName("NUMEROEXAME").AsInteger(), 2);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(x.ChangeCount(), 1);  // pending until the exam is saved
}

// Deleting an exam with three rhythm rows: the question, the progress and
// every row of the exam gone; the other exam untouched.
TEST_F(RegrasExamesTest, ExcluiExameComRitmoMostrandoOProgresso) {
  InserePaciente(1, "Ana");
  InsereExame(1, 11, 3);
  InsereExame(1, 12, 2);
  Recarrega(1);
  ASSERT_TRUE(dm.pTableExames.Locate("NUMEROEXAME", 11));

  QList<int> progresso;
  QString texto;
  // The hook runs before each rhythm row is deleted. The first call finds the progress form
  // already open, keeps its label and starting value and connects to later changes; further calls
  // return at once because the list is no longer empty, which avoids a second connection and
  // doubled entries.
  dm.pTableRitmo.BeforeDelete = [&](TClientDataSet&) {
    if (!progresso.isEmpty()) return;
    ASSERT_NE(pFrmProgresso, nullptr);
    EXPECT_TRUE(pFrmProgresso->isVisible());
    texto = pFrmProgresso->pLabel->text();
    progresso << pFrmProgresso->pProgressBar->value();
    QObject::connect(pFrmProgresso->pProgressBar, &QProgressBar::valueChanged,
                     [&](int v) { progresso << v; });
  };
  // The question is asked inside Delete, so its answer has to be queued beforehand.
  respostas.Responde(IDYES);
  dm.pTableExames.Delete();

  ASSERT_EQ(respostas.Perguntas().size(), 1);
  const PerguntaDialogo& pergunta = respostas.Perguntas()[0];
  EXPECT_EQ(pergunta.texto, "Deseja excluir o Exame nº 11 ?");
  EXPECT_EQ(pergunta.titulo, "Atenção!");
  EXPECT_EQ(pergunta.botoes, MB_YESNO);
  EXPECT_EQ(pergunta.icone, IconeDialogo::Pergunta);
  EXPECT_EQ(pergunta.padrao, IDNO);
  EXPECT_EQ(texto, "Deletando Ritmo...");
  // Three rows give 0 at the start, then 100/3 cut to 33, 200/3 cut to 66, and 100. The fractions
  // are dropped, not rounded, or the third value would be 67.
  EXPECT_EQ(progresso, (QList<int>{0, 33, 66, 100}));
  EXPECT_EQ(pFrmProgresso, nullptr);
  EXPECT_EQ(LinhasDoExame(11), 0);
  // Seven fixed rows and two rhythm rows.
  EXPECT_EQ(LinhasDoExame(12), 9);
  EXPECT_FALSE(dm.pTableErgometrias.Active());
  EXPECT_EQ(dm.pTableExames.RecordCount(), 1);
  // No pending change may remain: the deletion has already reached the database and must not be
  // applied again by a later save.
  EXPECT_EQ(dm.pTableExames.ChangeCount(), 0);

  // Without rhythm rows no progress form; No keeps the exam.
  dm.pTableRitmo.BeforeDelete = nullptr;
  respostas.Responde(IDNO);
  EXPECT_THROW(dm.pTableExames.Delete(), EAbort);
  EXPECT_EQ(LinhasDoExame(12), 9);
  // With confirmation off, Delete asks nothing, which is why the count of questions below is still
  // 2: one for exam 11 and one for the refused deletion.
  dm.ConfirmaExclusao = false;
  bool progressoVisto = false;
  // The hook sits on another detail table this time, as there are no rhythm rows left to trigger
  // one on pTableRitmo.
  dm.pTableRegistros.BeforeDelete = [&](TClientDataSet&) { progressoVisto = pFrmProgresso != nullptr; };
  Executa("DELETE FROM RITMO");
  dm.pTableExames.Delete();
  EXPECT_FALSE(progressoVisto);
  EXPECT_EQ(LinhasDoExame(12), 0);
  EXPECT_EQ(respostas.Perguntas().size(), 2);
}

// A failure anywhere in the cascade deletes nothing, shows the error and
// leaves the exam as it was; once the cause is gone the deletion works.
TEST_F(RegrasExamesTest, FalhaNaExclusaoDoExameNaoApagaNada) {
  InserePaciente(1, "Ana");
  InsereExame(1, 11, 3);
  Recarrega(1);
  dm.ConfirmaExclusao = false;
  // The three tables make the cascade fail at different points, up to the header row in EXAMES,
  // where the rows deleted before it have to come back.
  for (const char* tabela : {"RITMO", "DICOMDATA", "EXAMES"}) {
    SCOPED_TRACE(tabela);
    FalhaEm(tabela, "DELETE");
    // Must exist before Delete: the error form is modal, and this object is what closes it and
    // keeps its text.
    ErrosBD erros(dm);
    // The deletion may end with or without EAbort; the test accepts both and judges by the state
    // left behind.
    try {
      dm.pTableExames.Delete();
    } catch (const EAbort&) {
    }
    ASSERT_EQ(erros.textos.size(), 1);
    EXPECT_TRUE(erros.textos[0].contains("FALHA_TESTE")) << erros.textos[0].toStdString();
    EXPECT_TRUE(erros.textos[0].contains(QString("Tabela : ") + tabela)) << erros.textos[0].toStdString();
    // All 7 + 3 rows are back, and the checks below require that the dataset agrees with the
    // database and that no transaction is left open.
    EXPECT_EQ(LinhasDoExame(11), 10);
    EXPECT_FALSE(dm.pDatabaseTolvex->InTransaction());
    EXPECT_EQ(dm.pTableExames.RecordCount(), 1);
    EXPECT_EQ(dm.pTableExames.ChangeCount(), 0);
    EXPECT_EQ(dm.pTableExames.FieldByName("NUMEROEXAME").AsInteger(), 11);
    // Removed before the next pass, so that only one table refuses at a time and the table named
    // in the message is certain.
    RetiraFalha(tabela);
  }
  dm.pTableExames.Delete();
  EXPECT_EQ(LinhasDoExame(11), 0);
  EXPECT_TRUE(dm.pTableExames.IsEmpty());
}

TEST_F(RegrasExamesTest, PacienteComExameDeOutroTipoNaoEExcluido) {
  InserePaciente(1, "Ana");
  InsereExame(1, 11, 1);
  // The exam of another type stands between two of type ERGOMETRIA, so looking only at the first
  // or the last exam would miss it.
  InsereExame(1, 12, 0, "HOLTER");
  InsereExame(1, 13, 1);
  Recarrega(1);
  EXPECT_THROW(dm.pTablePacientes.Delete(), EAbort);
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto,
            "Não é permitido a exclusão deste paciente,\n"
            "pois o mesmo possui exames de outros tipos que não de ERGOMETRIA.\n");
  EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Aviso);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES"), 1);
  // Eight rows each for 11 and 13. Nothing may be deleted before the types of the patient's exams
  // have been checked.
  EXPECT_EQ(LinhasDoExame(11) + LinhasDoExame(13), 16);
  EXPECT_TRUE(dm.pTableExames.Active());
}

// Follows a patient's deletion through a refusal, a confirmation and a patient without exams.
TEST_F(RegrasExamesTest, ExcluiPacienteComSeusExames) {
  InserePaciente(1, "Ana");
  InserePaciente(2, "Bia");
  InsereExame(1, 11, 2);
  InsereExame(1, 12, 1);
  InsereExame(2, 21, 1);
  Recarrega(1);

  respostas.Responde(IDNO);
  EXPECT_THROW(dm.pTablePacientes.Delete(), EAbort);
  const PerguntaDialogo pergunta = respostas.Perguntas().value(0);
  EXPECT_EQ(pergunta.texto,
            "Este paciente possui exames.\nOs mesmos serão apagados também!\nDeseja continuar?");
  EXPECT_EQ(pergunta.padrao, IDNO);
  EXPECT_EQ(pergunta.icone, IconeDialogo::Pergunta);
  // Answering No leaves the exam table closed, and the next Delete has to work from that state.
  EXPECT_FALSE(dm.pTableExames.Active());
  EXPECT_TRUE(dm.ConfirmaExclusao);
  // Exam 11 has 7 + 2 rows and exam 12 has 7 + 1.
  EXPECT_EQ(LinhasDoExame(11) + LinhasDoExame(12), 17);

  respostas.Responde(IDYES);
  dm.pTablePacientes.Delete();
  EXPECT_EQ(respostas.Perguntas().size(), 2);  // no question per exam
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = 1"), 0);
  EXPECT_EQ(LinhasDoExame(11) + LinhasDoExame(12), 0);
  EXPECT_EQ(LinhasDoExame(21), 8);
  // The cursor moves on to the remaining patient, and the exam table is open again showing that
  // patient's exam.
  EXPECT_EQ(dm.pTablePacientes.FieldByName("NUMERO").AsInteger(), 2);
  ASSERT_TRUE(dm.pTableExames.Active());
  EXPECT_EQ(dm.pTableExames.FieldByName("NUMEROEXAME").AsInteger(), 21);
  // Confirmation is skipped for the individual exams in the cascade, but it must be on again
  // afterwards, or the next single exam would be deleted without a question.
  EXPECT_TRUE(dm.ConfirmaExclusao);
  EXPECT_FALSE(dm.pDatabaseTolvex->InTransaction());

  // A patient without exams goes without a question.
  InserePaciente(3, "Cid");
  Recarrega(3);
  dm.pTablePacientes.Delete();
  EXPECT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = 3"), 0);
}

TEST_F(RegrasExamesTest, FalhaNaExclusaoDoPacienteNaoApagaNada) {
  InserePaciente(1, "Ana");
  InsereExame(1, 11, 2);
  InsereExame(1, 12, 1);
  struct Caso {
    const char* tabela;
    const char* condicao;
  };
  // The first case refuses only the rows of exam 12, so exam 11 can be deleted without error in
  // the same operation and still has to reappear. The second refuses at the patient's own row,
  // after the exams.
  for (const Caso& caso : {Caso{"REGISTROS", "OLD.NUMEROEXAME = 12"}, Caso{"PACIENTES", "1 = 1"}}) {
    SCOPED_TRACE(caso.tabela);
    // Needed in each pass, since a failed deletion can leave the exam table closed.
    Recarrega(1);
    FalhaEm(caso.tabela, "DELETE", caso.condicao);
    ErrosBD erros(dm);
    respostas.Responde(IDYES);
    try {
      dm.pTablePacientes.Delete();
    } catch (const EAbort&) {
    }
    ASSERT_EQ(erros.textos.size(), 1);
    EXPECT_TRUE(erros.textos[0].contains("FALHA_TESTE"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES WHERE NUMERO = 1"), 1);
    EXPECT_EQ(LinhasDoExame(11) + LinhasDoExame(12), 17);
    EXPECT_FALSE(dm.pDatabaseTolvex->InTransaction());
    // The failure path has to restore the flag too, not just the successful one.
    EXPECT_TRUE(dm.ConfirmaExclusao);
    EXPECT_EQ(dm.pTablePacientes.FieldByName("NUMERO").AsInteger(), 1);
    EXPECT_EQ(dm.pTablePacientes.ChangeCount(), 0);
    // Refused while deleting the exams the exam table is left closed; refused at the patient it shows them
    // again.
    EXPECT_EQ(dm.pTableExames.RecordCount(), QString(caso.tabela) == "PACIENTES" ? 2 : 0);
    RetiraFalha(caso.tabela);
  }
  // With both triggers gone the same deletion goes through, which shows that the failures left
  // nothing blocking behind.
  Recarrega(1);
  respostas.Responde(IDYES);
  dm.pTablePacientes.Delete();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PACIENTES"), 0);
  EXPECT_EQ(LinhasDoExame(11) + LinhasDoExame(12), 0);
}

}  // namespace
