/*
 * Checks the rules that guard protocols and their stages: initial values, numbering, stage times,
 * required fields, and what changing a type or deleting a protocol does to the stages. The tests
 * drive the two tables directly, queue the user's answers before the call that asks, and compare
 * the dialogs shown, the rows in the table and the rows in the base. Stages belong to the current
 * protocol, so a protocol is posted before its stages. A refused operation raises EAbort, and a
 * refused post leaves the row open so it can be corrected or cancelled.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "frmMensagemErro.h"

namespace {

class ProtocolosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
    // New protocols copy this value into ERGOMETRO, so a test that wants another one sets it
    // before appending.
    dm.Ergometro = "Esteira";
  }
  // The first column of the first row; a query with no row gives 0.
  int Conta(const QString& sql) { return dm.pDatabaseTolvex->Consulta(sql).value(0).value(0).toInt(); }
  int Numero() { return p.FieldByName("NUMERO").AsInteger(); }
  // Counts the current protocol's stages in the base, whereas e.RecordCount() counts those held in
  // the table. Tests compare both to see that the two agree.
  int EstagiosNaBase() {
    return Conta("SELECT COUNT(*) FROM ESTAGIOS WHERE NUMEROPROTOCOLO = " + QString::number(Numero()));
  }
  void NovoProtocolo(const QString& nome, const QString& tipo = "Estágios") {
    p.Append();
    p.FieldByName("NOME").SetAsString(nome);
    p.FieldByName("TIPO").SetAsString(tipo);
    p.Post();
  }
  // Fills the open row without posting, so the caller can still change a field or expect the post
  // to fail. Speed and elevation go in as typed text, with a decimal comma.
  void PreencheEstagio(const QString& tempo) {
    e.FieldByName("TEMPO").SetAsString(tempo);
    e.FieldByName("VELOCIDADE").SetText("3,0");
    e.FieldByName("ELEVACAO").SetText("10,0");
  }
  void NovoEstagio(const QString& tempo) {
    e.Append();
    PreencheEstagio(tempo);
    e.Post();
  }
  // Closes the database error form, keeping its text.
  RoteiroModal FechaErroBD(QStringList& relatorios) {
    // The lambda outlives this call and keeps a reference to the caller's list, so that list must
    // last as long as the returned script. It closes one form only.
    return RoteiroModal({[&](QWidget*) {
      relatorios << dm.pFrmMensagemErro()->pMemoMensagem->toPlainText();
      dm.pFrmMensagemErro()->done(QDialog::Rejected);
    }});
  }

  RespondedorFila respostas;
  TpDataModuleTolvex dm;
  // Short names bound to members of dm, so they must be declared after it.
  TClientDataSet& p = dm.pTableProtocolos;
  TClientDataSet& e = dm.pTableEstagios;
};

TEST_F(ProtocolosTest, NovoProtocoloEEstagiosComValoresIniciaisENumeracaoPeloMaior) {
  dm.Ergometro = "Bicicleta";
  NovoProtocolo("Carga livre");
  EXPECT_EQ(p.FieldByName("ERGOMETRO").AsString(), "Bicicleta");
  EXPECT_EQ(p.FieldByName("TIPO_VELOCIDADE").AsString(), "mph");
  // No number was given, so the table has supplied one.
  EXPECT_GT(Numero(), 0);
  for (const char* tempo : {"02:00", "04:00", "06:00"}) {
    e.Append();
    // Elevation and ramp time are filled in by the append itself, before the test writes anything;
    // the loop never sets them, and the count below finds them stored.
    EXPECT_EQ(e.FieldByName("ELEVACAO").AsFloat(), 0.0);
    EXPECT_EQ(e.FieldByName("TEMPORAMPAPROVA").AsString(), "00:00");
    e.FieldByName("TEMPO").SetAsString(tempo);
    e.FieldByName("VELOCIDADE").SetText("50");
    e.Post();
  }
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS WHERE ELEVACAO = 0 AND TEMPORAMPAPROVA = '00:00'"), 3);

  // A deleted middle stage does not give its number to the next one.
  ASSERT_TRUE(e.Locate("NUMEROESTAGIO", 2));
  // Stages 1 and 3 remain. Counting rows would give 3, which is taken; the highest number plus one
  // gives 4.
  e.Delete();
  NovoEstagio("08:00");
  EXPECT_EQ(e.FieldByName("NUMEROESTAGIO").AsInteger(), 4);
  EXPECT_EQ(dm.pDatabaseTolvex
                ->Consulta("SELECT LIST(NUMEROESTAGIO, ' ') FROM "
                           "(SELECT NUMEROESTAGIO FROM ESTAGIOS ORDER BY 1)")
                .value(0)
                .value(0)
                .toString(),
            "1 3 4");
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(ProtocolosTest, TemposDosEstagiosSobemDeEstagioEmEstagio) {
  NovoProtocolo("Teste");
  NovoEstagio("45:00");  // the first stage accepts any time
  ASSERT_EQ(e.FieldByName("NUMEROESTAGIO").AsInteger(), 1);
  // With no stage left numbering starts again at 1, so stage 2 in the cases below is the one at
  // 02:00.
  e.Delete();
  for (const char* tempo : {"01:00", "02:00", "03:00"}) NovoEstagio(tempo);
  ASSERT_EQ(respostas.Perguntas().size(), 0);

  const QString maior = "Campo 'Tempo' deve ter valor maior que o registro anterior!";
  const QString menor = "Campo 'Tempo' deve ter valor menor que o registro posterior!";
  struct Caso {
    int estagio;  // 0 appends a stage
    QString tempo, mensagem, gravado;
  };
  // The stages stand at 01:00, 02:00 and 03:00, and a time must lie strictly between its
  // neighbours: an appended 03:00 only equals the last and is refused, and stage 2 can take
  // neither 03:00 nor 00:30, but 02:30 fits. "03:5" is read as three minutes and five seconds. The
  // case that stores 02:30 comes last, since the "02:00" kept by earlier cases depends on it.
  const Caso casos[] = {
      {0, "03:00", maior, ""},
      {0, "03:5", "", "03:05"},
      {0, "02:75", "Os segundos do campo 'Tempo' devem estar entre 00 e 59!", ""},
      {0, "-1:30", "Valor do campo 'Tempo' não pode ser negativo!", ""},
      {0, "04:-5", "Valor do campo 'Tempo' não pode ser negativo!", ""},
      {2, "03:00", menor, ""},
      {2, "00:30", maior, ""},
      {2, "02:60", "Os segundos do campo 'Tempo' devem estar entre 00 e 59!", ""},
      {2, "3:5", "", "02:00"},  // unreadable: the stage's own time is kept
      {2, "0230", "", "02:00"},
      {2, "02:30", "", "02:30"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.estagio) + " " + caso.tempo.toStdString());
    // Dialogs of the previous case must not count in this one.
    respostas.Limpa();
    if (caso.estagio == 0) {
      e.Append();
      PreencheEstagio(caso.tempo);
    } else {
      ASSERT_TRUE(e.Locate("NUMEROESTAGIO", caso.estagio));
      e.Edit();
      e.FieldByName("TEMPO").SetAsString(caso.tempo);
    }
    // An empty message marks a time that must be accepted.
    if (caso.mensagem.isEmpty()) {
      e.Post();
      EXPECT_TRUE(respostas.Perguntas().isEmpty());
      EXPECT_EQ(e.FieldByName("TEMPO").AsString(), caso.gravado);
      // The stage number alone finds the row because this test has a single protocol.
      EXPECT_EQ(dm.pDatabaseTolvex
                    ->Consulta("SELECT TEMPO FROM ESTAGIOS WHERE NUMEROESTAGIO = ?",
                               {e.FieldByName("NUMEROESTAGIO").AsInteger()})
                    .value(0)
                    .value(0)
                    .toString(),
                caso.gravado);
      // An accepted new stage is removed, so the following cases again end at 03:00.
      if (caso.estagio == 0) e.Delete();
    } else {
      EXPECT_THROW(e.Post(), EAbort);
      ASSERT_EQ(respostas.Textos(), QStringList{caso.mensagem});
      EXPECT_EQ(respostas.Perguntas().first().titulo, "Atenção!");
      // The refused row stays open in its former state, and the Cancel below clears it for the
      // next case.
      EXPECT_EQ(e.State(), caso.estagio == 0 ? TDataSetState::dsInsert : TDataSetState::dsEdit);
      e.Cancel();
    }
  }
  // Only the accepted edit of stage 2 changed anything; the refused cases left no trace in the
  // base.
  EXPECT_EQ(dm.pDatabaseTolvex
                ->Consulta("SELECT LIST(TEMPO, ' ') FROM (SELECT TEMPO FROM ESTAGIOS ORDER BY "
                           "NUMEROESTAGIO)")
                .value(0)
                .value(0)
                .toString(),
            "01:00 02:30 03:00");
}

TEST_F(ProtocolosTest, RampaTemUmaUnicaLinha) {
  NovoProtocolo("Rampa individual", "Rampa");
  e.Append();
  // In a stage protocol this field starts as "00:00"; in a ramp it starts null, so it has to be
  // filled in.
  EXPECT_TRUE(e.FieldByName("TEMPORAMPAPROVA").IsNull());
  PreencheEstagio("00:30");
  e.FieldByName("TEMPORAMPAPROVA").SetAsString("10:00");
  e.Post();
  // The second row is refused by Append itself, with no message, so the table never enters insert.
  EXPECT_THROW(e.Append(), EAbort);
  EXPECT_EQ(e.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(EstagiosNaBase(), 1);

  e.Edit();
  e.FieldByName("TEMPO").SetAsString("-1:00");
  EXPECT_THROW(e.Post(), EAbort);
  // In a ramp the same TEMPO field is named differently in the message.
  EXPECT_EQ(respostas.Textos(), QStringList{"Valor do campo 'Tempo entre Registros' não pode ser negativo!"});
  e.Cancel();
}

TEST_F(ProtocolosTest, MudarOTipoApagaOsEstagiosSoComSim) {
  NovoProtocolo("Cinco");
  // The number is padded to two digits, giving "01:00" to "05:00".
  for (int i = 1; i <= 5; ++i) NovoEstagio(QString("%1:00").arg(i, 2, 10, QChar('0')));
  ASSERT_EQ(EstagiosNaBase(), 5);

  p.Edit();
  p.FieldByName("TIPO").SetAsString("Rampa");
  respostas.Responde(IDNO);
  EXPECT_THROW(p.Post(), EAbort);
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  const PerguntaDialogo pergunta = respostas.Perguntas().first();
  EXPECT_EQ(pergunta.texto, "Mudando para 'Rampa', todo o Protocolo será apagado!\nDeseja continuar?");
  EXPECT_EQ(pergunta.titulo, "Atenção!");
  EXPECT_EQ(pergunta.botoes, MB_YESNO);
  EXPECT_EQ(pergunta.icone, IconeDialogo::Nenhum);
  // Answering no keeps the edit open with the new type still in it, and all five stages stay.
  EXPECT_EQ(p.State(), TDataSetState::dsEdit);
  EXPECT_EQ(e.RecordCount(), 5);

  // A post refused after the question puts the stages back.
  p.Cancel();
  NovoProtocolo("Outro");
  // Adding "Outro" moved the table, so the protocol under test is found again.
  ASSERT_TRUE(p.Locate("NOME", "Cinco"));
  p.Edit();
  p.FieldByName("TIPO").SetAsString("Rampa");
  // Differs from "Outro" only in case, which is enough to count as the same name.
  p.FieldByName("NOME").SetAsString("OUTRO");
  respostas.Limpa();
  respostas.Responde(IDYES);
  EXPECT_THROW(p.Post(), EAbort);
  // The question about the type comes first, so the refusal of the name is the last text.
  EXPECT_EQ(respostas.Textos().last(), "Já existe um protocolo com o mesmo nome cadastrado.");
  EXPECT_EQ(e.RecordCount(), 5);
  // Zero pending changes shows the stages were really put back, with no deletion waiting to be
  // applied later.
  EXPECT_EQ(e.ChangeCount(), 0);
  EXPECT_EQ(EstagiosNaBase(), 5);
  // The refused post left the row in edit, so correcting the name goes on with the same type
  // change, and the question is asked again.
  p.FieldByName("NOME").SetAsString("Cinco");

  respostas.Limpa();
  respostas.Responde(IDYES);
  p.Post();
  EXPECT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(e.RecordCount(), 0);
  EXPECT_EQ(EstagiosNaBase(), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS WHERE TIPO = 'Rampa'"), 1);

  // Without stages, or without a change of type, no question.
  respostas.Limpa();
  p.Edit();
  p.FieldByName("TIPO").SetAsString("Estágios");
  p.Post();
  // There is now a stage that could be lost, but the next edit touches only the speed unit, so
  // nothing is asked.
  NovoEstagio("01:00");
  p.Edit();
  p.FieldByName("TIPO_VELOCIDADE").SetAsString("km/h");
  p.Post();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
}

TEST_F(ProtocolosTest, ExcluirProtocoloLevaOsEstagios) {
  NovoProtocolo("Fica");
  NovoEstagio("01:00");
  NovoProtocolo("Sai");
  for (const char* tempo : {"01:00", "02:00"}) NovoEstagio(tempo);

  respostas.Responde(IDNO);
  EXPECT_THROW(p.Delete(), EAbort);
  EXPECT_EQ(respostas.Textos(), QStringList{"Deseja deletar este protocolo e todos os seus estágios?"});
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 3);
  // The table holds only the two stages of "Sai", while the base also has the one of "Fica".
  EXPECT_EQ(e.RecordCount(), 2);

  respostas.Responde(IDYES);
  p.Delete();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS"), 1);
  // The stage left is the one of "Fica": the deletion took only the stages of its own protocol.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 1);

  // The factory restore deletes without asking.
  respostas.Limpa();
  dm.ConfirmaExclusao = false;
  p.First();
  p.Delete();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS"), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 0);
}

TEST_F(ProtocolosTest, FalhaNaBaseNaoApagaNadaEAvisa) {
  NovoProtocolo("Preso");
  for (const char* tempo : {"01:00", "02:00", "03:00"}) NovoEstagio(tempo);
  // Created before the triggers below, which raise it by name and so make the base refuse the
  // operation.
  dm.pDatabaseTolvex->ExecSQL("CREATE EXCEPTION LINHA_PRESA 'linha presa'");
  // The answer is queued first because Delete asks before it acts.
  const auto exclui = [&] {
    respostas.Responde(IDYES);
    p.Delete();
  };
  const auto mudaTipo = [&] {
    p.Edit();
    p.FieldByName("TIPO").SetAsString("Rampa");
    respostas.Responde(IDYES);
    p.Post();
  };
  struct Caso {
    const char* nome;
    QString tabela, gatilho;
    std::function<void()> operacao;
  };
  // The refusal comes from the protocol table, then from the stage table, then from the protocol
  // update that a change of type makes. Wherever it happens, nothing may be lost.
  const Caso casos[] = {
      {"exclusao", "PROTOCOLOS", "BEFORE DELETE", exclui},
      {"exclusao", "ESTAGIOS", "BEFORE DELETE", exclui},
      {"mudanca de tipo", "PROTOCOLOS", "BEFORE UPDATE", mudaTipo},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.nome) + " " + caso.tabela.toStdString());
    dm.pDatabaseTolvex->ExecSQL("CREATE TRIGGER PRESO FOR " + caso.tabela + " " + caso.gatilho +
                                " AS BEGIN EXCEPTION LINHA_PRESA; END");
    QStringList relatorios;
    {
      RoteiroModal roteiro = FechaErroBD(relatorios);
      caso.operacao();
    }
    // Dropped before the checks, since the next case creates a trigger of the same name.
    dm.pDatabaseTolvex->ExecSQL("DROP TRIGGER PRESO");
    ASSERT_EQ(relatorios.size(), 1);
    EXPECT_TRUE(relatorios.first().contains("linha presa"));
    // The report names the table whose statement failed, so a stage failure is not blamed on the
    // protocol.
    EXPECT_TRUE(relatorios.first().contains("Tabela : " + caso.tabela));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS WHERE TIPO = 'Estágios'"), 1);
    EXPECT_EQ(p.FieldByName("NOME").AsString(), "Preso");
    EXPECT_EQ(p.FieldByName("TIPO").AsString(), "Estágios");
    EXPECT_EQ(e.RecordCount(), 3);
    // The tables must match the base again with nothing pending, or a later save could send the
    // failed deletion or change.
    EXPECT_EQ(e.ChangeCount(), 0);
    EXPECT_EQ(p.ChangeCount(), 0);
    respostas.Limpa();
  }

  // Once the database accepts it, the same deletion goes through.
  exclui();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS"), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 0);
}

TEST_F(ProtocolosTest, VelocidadeEElevacaoGuardamUmaDecimal) {
  NovoProtocolo("Decimais");
  e.Append();
  struct Caso {
    const char* campo;
    QString texto;
    double gravado;
  };
  // Rounding to one decimal happens as the text is set, before any post. 3.25 is an exact half in
  // binary, so getting 3.3 and not 3.2 shows that halves go up.
  for (const Caso& caso :
       {Caso{"VELOCIDADE", "3,27", 3.3}, Caso{"VELOCIDADE", "3,24", 3.2}, Caso{"VELOCIDADE", "3,25", 3.3},
        Caso{"ELEVACAO", "12,05", 12.1}, Caso{"ELEVACAO", "7", 7.0}}) {
    SCOPED_TRACE(caso.texto.toStdString());
    e.FieldByName(caso.campo).SetText(caso.texto);
    EXPECT_DOUBLE_EQ(e.FieldByName(caso.campo).AsFloat(), caso.gravado);
  }
  EXPECT_THROW(e.FieldByName("VELOCIDADE").SetText("rápido"), EConvertError);
  // The refused text leaves the earlier value, the 3.3 that came from "3,25".
  EXPECT_DOUBLE_EQ(e.FieldByName("VELOCIDADE").AsFloat(), 3.3);
  e.Cancel();
}

TEST_F(ProtocolosTest, ProtocoloRecusadoExplicaOMotivo) {
  NovoProtocolo("Bruce");
  const int numeroBruce = Numero();

  struct Caso {
    QString nome;
    QString mensagem;
  };
  // A blank name and a name differing only in case are both refused. Each case expects exactly one
  // message, and the insert stays open until it is cancelled.
  for (const Caso& caso : {Caso{"", "O nome do protocolo não pode ficar em branco!"},
                           Caso{"BRUCE", "Já existe um protocolo com o mesmo nome cadastrado."}}) {
    SCOPED_TRACE(caso.nome.toStdString());
    respostas.Limpa();
    p.Append();
    p.FieldByName("NOME").SetAsString(caso.nome);
    EXPECT_THROW(p.Post(), EAbort);
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    EXPECT_EQ(p.State(), TDataSetState::dsInsert);
    p.Cancel();
  }

  // A number already taken is replaced by the next one of the sequence.
  respostas.Limpa();
  p.Append();
  p.FieldByName("NOME").SetAsString("Naughton");
  p.FieldByName("NUMERO").SetAsInteger(numeroBruce);
  p.Post();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  // The clash is settled without a message, and the row gets a number above the one already taken.
  EXPECT_GT(Numero(), numeroBruce);
  EXPECT_EQ(Conta("SELECT COUNT(DISTINCT NUMERO) FROM PROTOCOLOS"), 2);

  // Renaming a protocol to another's name is refused; to its own in other case is not.
  p.Edit();
  p.FieldByName("NOME").SetAsString("bruce");
  // The row stays in edit after the refusal, so the next name goes into the same edit. "NAUGHTON"
  // then passes because a protocol is not compared with itself.
  EXPECT_THROW(p.Post(), EAbort);
  EXPECT_EQ(respostas.Textos(), QStringList{"Já existe um protocolo com o mesmo nome cadastrado."});
  p.FieldByName("NOME").SetAsString("NAUGHTON");
  p.Post();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PROTOCOLOS WHERE NOME = 'NAUGHTON'"), 1);
}

TEST_F(ProtocolosTest, EstagioRecusadoNomeiaOCampo) {
  struct Caso {
    QString ergometro, tipo, tempo, velocidade, elevacao, mensagem;
  };
  // Each row expects one message, so these cases also fix which check comes first. With all fields
  // blank a stage protocol complains of the time, but a ramp complains of the speed and reaches
  // the time only when speed and elevation are filled. On a bicycle the same VELOCIDADE field is
  // called "Carga".
  const Caso casos[] = {
      {"Esteira", "Estágios", "", "", "", "Campo 'Tempo' não pode ficar em branco!"},
      {"Esteira", "Estágios", "01:00", "", "", "Campo 'Velocidade' não pode ficar em branco!"},
      {"Bicicleta", "Estágios", "01:00", "", "0", "Campo 'Carga' não pode ficar em branco!"},
      {"Esteira", "Estágios", "01:00", "2", "", "Campo 'Elevação' não pode ficar em branco!"},
      {"Esteira", "Rampa", "", "", "", "Campo 'Velocidade' não pode ficar em branco!"},
      {"Esteira", "Rampa", "", "2", "1", "Campo 'Tempo entre Registros' não pode ficar em branco!"},
      {"Esteira", "Estágios", "01:00", "-2", "1", "Valor do campo 'Velocidade' não pode ser negativo!"},
      {"Bicicleta", "Rampa", "01:00", "-25", "0", "Valor do campo 'Carga' não pode ser negativo!"},
      {"Esteira", "Rampa", "01:00", "2", "-1", "Valor do campo 'Elevação' não pode ser negativo!"},
  };
  int n = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.mensagem.toStdString());
    dm.Ergometro = caso.ergometro;
    // The ergometer is set just before, because the new protocol copies it. The counter gives P1,
    // P2 and so on, since a repeated name would be refused.
    NovoProtocolo(QString("P%1").arg(++n), caso.tipo);
    respostas.Limpa();
    e.Append();
    e.FieldByName("TEMPO").SetAsString(caso.tempo);
    if (!caso.velocidade.isEmpty()) e.FieldByName("VELOCIDADE").SetText(caso.velocidade);
    // A new stage starts with elevation 0, so a blank has to be made by clearing the field; the
    // speed has no starting value and is blank if left alone.
    if (caso.elevacao.isEmpty())
      e.FieldByName("ELEVACAO").Clear();
    else
      e.FieldByName("ELEVACAO").SetText(caso.elevacao);
    EXPECT_THROW(e.Post(), EAbort);
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    EXPECT_EQ(e.State(), TDataSetState::dsInsert);
    e.Cancel();
  }
  // Each refused stage was cancelled, so none may have reached the base.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM ESTAGIOS"), 0);
}

}  // namespace
