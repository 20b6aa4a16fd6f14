/*
 * Runs the data module's handling of new, edited and deleted rows in its library tables against a
 * database created for each test. Rows go in through Append, field assignments and Post, and out
 * through Delete; a refused post or a declined deletion surfaces as EAbort. Checks then compare
 * the dialogs recorded in respostas, the dataset state, and figures read back by SQL. The answer
 * to a confirmation has to be queued in respostas before the Delete that asks for it.
 */
#include <gtest/gtest.h>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"

namespace {

// Member order matters: respostas is built before dm and destroyed after it, so it is in place for
// the data module's whole life.
class BibliotecaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // IniciaBaseDeDados receives no path, so the new base has to be registered first. A failed
    // ASSERT here keeps the test body from running on an unopened database.
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
  }
  // Goes through SQL instead of the dataset, so it sees what reached the database and ignores the
  // filter set on the table. The query must yield a number in its first column.
  int Conta(const QString& sql) { return dm.pDatabaseTolvex->Consulta(sql).value(0).value(0).toInt(); }
  // Sets the text alone. Group and mnemonic come from what Append proposes, so Tag and any filter
  // must be set before the call.
  void NovaFrase(const QString& texto) {
    dm.pTableFrases.Append();
    dm.pTableFrases.FieldByName("FRASE").SetAsString(texto);
    dm.pTableFrases.Post();
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(BibliotecaTest, FrasesPropoemMnemonicoLivreDoGrupoDaBiblioteca) {
  TClientDataSet& frases = dm.pTableFrases;
  frases.Tag = 0;
  frases.SetFilter("GRUPO = 'Indicação'");
  for (int i = 0; i < 4; ++i) NovaFrase(QString("frase %1").arg(i));
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES WHERE SUPERGRUPO = 'Indicação' AND GRUPO = 'Indicação'"), 4);
  // Removing number 2 leaves 1, 3 and 4. Counting the shown rows and adding one would give 4
  // again, so the proposal has to move on to 5.
  ASSERT_TRUE(frases.Locate("MNEMONICO", "Indicação 2"));
  respostas.Responde(IDYES);
  frases.Delete();
  EXPECT_EQ(respostas.Perguntas().last().texto, "Deseja excluir esta frase?");
  EXPECT_EQ(respostas.Perguntas().last().titulo, "Atenção!");
  frases.Append();
  EXPECT_EQ(dm.MnemonicoNovaFrase, "Indicação 5");  // three shown, "Indicação 4" taken
  EXPECT_EQ(frases.FieldByName("MNEMONICO").AsString(), "Indicação 5");
  frases.Cancel();

  struct Caso {
    int tag;
    QString superGrupo, grupo, mnemonico;
  };
  // Tag decides the supergroup while the filter supplies the group: with Tag 2 they differ,
  // "Medicamen" against "Medicamentos". Numbering starts at 1 in a group without phrases, and an
  // empty group gets no proposed mnemonic.
  for (const Caso& caso :
       {Caso{2, "Medicamen", "Medicamentos", "Medicamentos 1"},
        Caso{3, "RiscoFam", "Risco Familiar", "Risco Familiar 1"}, Caso{5, "Laudo", "", ""}}) {
    frases.Tag = caso.tag;
    frases.SetFilter("GRUPO = '" + caso.grupo + "'");
    frases.Append();
    EXPECT_EQ(frases.FieldByName("SUPERGRUPO").AsString(), caso.superGrupo);
    EXPECT_EQ(frases.FieldByName("GRUPO").AsString(), caso.grupo);
    EXPECT_EQ(frases.FieldByName("MNEMONICO").AsString(), caso.mnemonico);
    frases.Cancel();
  }
}

TEST_F(BibliotecaTest, MnemonicoRepetidoOuVazioDescartaANovaFrase) {
  TClientDataSet& frases = dm.pTableFrases;
  frases.Tag = 1;
  // Under Tag 1 this phrase is named "Avaliação 1", the name the first case below repeats.
  NovaFrase("primeira");
  struct Caso {
    QVariant mnemonico;
    QString mensagem;
  };
  for (const Caso& caso :
       {Caso{"Avaliação 1", "Este mnemônico já está sendo usado.\nPor favor, escolha um outro."},
        Caso{QVariant(), "O menemônico não pode ficar em branco.\nPor favor, escolha um outro."},
        // Empty text is kept for report placeholders only: a library phrase still needs a name.
        Caso{QString(""), "O menemônico não pode ficar em branco.\nPor favor, escolha um outro."}}) {
    respostas.Limpa();
    frases.Append();
    frases.FieldByName("MNEMONICO").SetValue(caso.mnemonico);
    EXPECT_THROW(frases.Post(), EAbort);
    ASSERT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    EXPECT_EQ(respostas.Perguntas().first().titulo, "Atenção!");
    // The refused phrase is thrown away, and the dataset is back in browse without a Cancel.
    // Responsáveis behave differently: there the row stays in insert.
    EXPECT_EQ(frases.State(), TDataSetState::dsBrowse);
  }
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES"), 1);
}

TEST_F(BibliotecaTest, FraseDeLaudoSaiSemPerguntaAsOutrasSoComSim) {
  TClientDataSet& frases = dm.pTableFrases;
  frases.Tag = 5;
  frases.Append();
  // Tag 5 proposes no name when there is no group, so both are filled in by hand.
  frases.FieldByName("GRUPO").SetAsString("Conclusão");
  frases.FieldByName("MNEMONICO").SetAsString("normal");
  frases.Post();
  frases.Tag = 4;
  frases.SetFilter("GRUPO = 'Resposta PA'");
  NovaFrase("pressão normal");
  ASSERT_EQ(Conta("SELECT COUNT(*) FROM FRASES"), 2);

  ASSERT_TRUE(frases.Locate("MNEMONICO", "Resposta PA 1"));
  // Answering no makes Delete throw, and the row must still be in the database afterwards.
  respostas.Responde(IDNO);
  EXPECT_THROW(frases.Delete(), EAbort);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES"), 2);

  respostas.Limpa();
  // Tag is still 4 here, so it is not the current Tag that makes this deletion silent. No answer
  // is queued, and the empty question list proves none was needed.
  frases.SetFilter("GRUPO = 'Conclusão'");
  ASSERT_TRUE(frases.Locate("MNEMONICO", "normal"));
  frases.Delete();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES"), 1);
}

TEST_F(BibliotecaTest, ResponsaveisNumeradosPelaSequenciaENomeUnicoSemCaixa) {
  TClientDataSet& r = dm.pTableResponsaveis;
  r.Append();
  r.FieldByName("NOME").SetAsString("Dra. Ana");
  r.Post();
  // Read straight after Post without reopening the table, so the generated number must already be
  // in the row. The next one has to be greater, not necessarily consecutive.
  const int id = r.FieldByName("ID").AsInteger();
  EXPECT_GT(id, 0);
  r.Append();
  r.FieldByName("NOME").SetAsString("Dr. Bruno");
  r.Post();
  EXPECT_GT(r.FieldByName("ID").AsInteger(), id);

  ASSERT_TRUE(r.Locate("NOME", "Dra. Ana"));
  // Saving an existing row must not count its own name as a duplicate, nor give it a new ID.
  r.Edit();
  r.FieldByName("CRM").SetAsString("1234");
  r.Post();
  EXPECT_EQ(Conta("SELECT ID FROM RESPONSAVEIS WHERE NOME = 'Dra. Ana'"), id);

  struct Caso {
    QString nome, mensagem;
  };
  for (const Caso& caso : {Caso{"DRA. ANA", "Já existe um responsável com o mesmo nome cadastrado."},
                           Caso{"", "O nome não pode ficar vazio."}}) {
    respostas.Limpa();
    r.Append();
    r.FieldByName("NOME").SetAsString(caso.nome);
    EXPECT_THROW(r.Post(), EAbort);
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    // The refused row stays in insert with its values, so it can be corrected and posted again;
    // the test has to Cancel it before the next Append.
    EXPECT_EQ(r.State(), TDataSetState::dsInsert);
    r.Cancel();
  }
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM RESPONSAVEIS"), 2);
}

TEST_F(BibliotecaTest, NomesRepetidosEExclusoesDasOutrasBibliotecas) {
  struct Caso {
    TClientDataSet* tabela;
    QString tabelaSql, campo, duplicado, pergunta;
  };
  const Caso casos[] = {
      {&dm.pTableSolicitantes, "SOLICITANTES", "NOME",
       "Já existe um solicitante com o mesmo nome cadastrado.",
       "Deseja realmente excluir o nome selecionado?"},
      {&dm.pTableTitulosDoRelatorio, "TITULOSDORELATORIO", "TITULO",
       "Já existe um solicitante com o mesmo nome cadastrado.",
       "Deseja realmente excluir o nome selecionado?"},
      {&dm.pTableConvenios, "CONVENIOS", "NOME", "Já existe um convênio com o mesmo nome cadastrado.",
       "Deseja realmente excluir o convênio selecionado?"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.tabelaSql.toStdString());
    TClientDataSet& t = *caso.tabela;
    if (!t.Active()) t.Open();
    // Counts are compared with this starting figure, so the test does not depend on the tables
    // being empty in a new base.
    const int antes = Conta("SELECT COUNT(*) FROM " + caso.tabelaSql);
    // The first pass stores the name; the second posts it again and must be refused, leaving a
    // single new row.
    for (int vez = 0; vez < 2; ++vez) {
      respostas.Limpa();
      t.Append();
      t.FieldByName(caso.campo).SetAsString("Unimedic");
      if (vez == 0) {
        t.Post();
      } else {
        EXPECT_THROW(t.Post(), EAbort);
        EXPECT_EQ(respostas.Textos(), QStringList{caso.duplicado});
        t.Cancel();
      }
    }
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM " + caso.tabelaSql), antes + 1);
    ASSERT_TRUE(t.Locate(caso.campo, "Unimedic"));
    // The refusal comes first so that the row is still there to be deleted by the yes, which
    // brings the count back to antes.
    for (int resposta : {IDNO, IDYES}) {
      respostas.Limpa();
      respostas.Responde(resposta);
      if (resposta == IDNO)
        EXPECT_THROW(t.Delete(), EAbort);
      else
        t.Delete();
      ASSERT_EQ(respostas.Perguntas().size(), 1);
      EXPECT_EQ(respostas.Perguntas().first().texto, caso.pergunta);
      EXPECT_EQ(respostas.Perguntas().first().titulo, "Voran");
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM " + caso.tabelaSql), antes);
  }
}

TEST_F(BibliotecaTest, UsuarioSemNome) {
  dm.pTableUsuarios.Append();
  dm.pTableUsuarios.FieldByName("NUMERO").SetAsInteger(1);
  EXPECT_THROW(dm.pTableUsuarios.Post(), EAbort);
  EXPECT_EQ(respostas.Textos(), QStringList{"O nome do usuário não pode ficar em branco."});
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM USUARIOS"), 0);
}

}  // namespace
