/*
 * Tests the data module's record, pressure, gas sample and mask tables, and the key filter of
 * numeric edits, on a new local database per test. Exam tests insert rows by SQL and open the
 * client tables over them. Edits go through the client tables and results are also read back by
 * SQL, which tells a pending change from a stored one. Dialogs raised on the way land in a queue
 * that the tests inspect, so missing and unexpected messages both show.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "../AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TFiltroFaixa.h"

namespace {

// The dialog queue is declared before the data module, so it is built first and destroyed last and
// exists for the module's whole life.
class RegistrosTest : public ::testing::Test {
 protected:
  // The settings must name the new base before the data module starts, because the start is given
  // no path. If the assertion fails, gtest skips the test body.
  void SetUp() override {
    GravaDBCLocal(NovaBaseVoran());
    ASSERT_TRUE(dm.IniciaBaseDeDados());
  }
  // Asks the database and not the client tables, so edits still waiting for ApplyUpdates do not
  // show. NULL also comes out as 0, so emptiness has to be tested in the SQL itself.
  int Conta(const QString& sql) { return dm.pDatabaseTolvex->Consulta(sql).value(0).value(0).toInt(); }
  // One patient with exam 7 and its rows, the exam tables open on it.
  void AbreExame(const QStringList& linhas) {
    dm.pDatabaseTolvex->ExecSQL(
        "INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO) VALUES ('Ana', '1970-01-02', 1)");
    dm.pDatabaseTolvex->ExecSQL(
        "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE) VALUES (7, 'ERGOMETRIA', 1)");
    for (const QString& linha : linhas) dm.pDatabaseTolvex->ExecSQL(linha);
    // The rows went in by SQL, behind the client tables, so the patients are closed and opened
    // again to load them.
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    for (TClientDataSet* t : {&dm.pTableRegistros, &dm.pTableRegistrosPressao, &dm.pTableAmostrasGas})
      t->Open();
    ASSERT_EQ(dm.pTableExames.FieldByName("NUMEROEXAME").AsInteger(), 7);
  }
  RespondedorFila respostas;
  TpDataModuleTolvex dm;
};

TEST_F(RegistrosTest, VerificaFaixaFiltraAsTeclasDoCampo) {
  QLineEdit edit;
  edit.show();
  struct Caso {
    QString texto;
    // Start and length of the selection; with length 0 the start is the cursor position.
    int inicio, selecionados;
    Qt::Key tecla;
    int minimo, maximo;
    // Lets a value below the minimum stay, since more digits may still raise it: with 7 to 20, a 1
    // can become 10.
    bool aceitaAbaixo;
    QString resultado;
    int cursor;
    QString mensagem;
  };
  // The filter judges the text the key would produce: 0 after 24 gives 240 and passes, 1 gives 241
  // and is refused with a message, and a 5 typed over the selected 2 of 12 gives 15. The upper
  // limit holds even where lower values are accepted, so 21 is refused for 7 to 20. Letters and
  // the minus sign are dropped without a message.
  const Caso casos[] = {
      {"24", 2, 0, Qt::Key_0, 0, 240, false, "240", 3, ""},
      {"24", 2, 0, Qt::Key_1, 0, 240, false, "24", 2, "O valor digitado deve estar entre 0 e 240."},
      {"24", 0, 2, Qt::Key_9, 0, 240, false, "9", 1, ""},
      {"24", 1, 0, Qt::Key_0, 0, 240, false, "204", 2, ""},
      {"5", 0, 0, Qt::Key_0, 0, 300, false, "5", 1, ""},  // "05" written plainly
      {"12", 1, 1, Qt::Key_5, 0, 100, false, "15", 2, ""},
      {"", 0, 0, Qt::Key_1, 7, 20, true, "1", 1, ""},
      {"", 0, 0, Qt::Key_1, 7, 20, false, "", 0, "O valor digitado deve estar entre 7 e 20."},
      {"2", 1, 0, Qt::Key_1, 7, 20, true, "2", 1, "O valor digitado deve estar entre 7 e 20."},
      {"12", 2, 0, Qt::Key_A, 0, 240, false, "12", 2, ""},
      {"12", 2, 0, Qt::Key_Minus, 0, 240, false, "12", 2, ""},
      {"12", 2, 0, Qt::Key_Backspace, 0, 240, false, "1", 1, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto.toStdString() + " " + std::to_string(caso.tecla));
    respostas.Limpa();
    // One filter per case, deleted at the end of the loop, so the limits of an earlier case do not
    // act on a later key.
    auto* filtro = new TFiltroFaixa(&edit, caso.minimo, caso.maximo, caso.aceitaAbaixo);
    edit.setText(caso.texto);
    edit.setSelection(caso.inicio, caso.selecionados);
    if (caso.selecionados == 0) edit.setCursorPosition(caso.inicio);
    QTest::keyClick(&edit, caso.tecla);
    EXPECT_EQ(edit.text(), caso.resultado);
    EXPECT_EQ(edit.cursorPosition(), caso.cursor);
    if (caso.mensagem.isEmpty()) {
      EXPECT_TRUE(respostas.Perguntas().isEmpty());
    } else {
      ASSERT_EQ(respostas.Textos(), QStringList{caso.mensagem});
      EXPECT_EQ(respostas.Perguntas().first().titulo, "Valor fora de faixa");
      EXPECT_EQ(respostas.Perguntas().first().botoes, MB_OK);
    }
    delete filtro;
  }
}

// The keys that belong to the window pass the filter: Tab and Shift+Tab move on, Esc cancels the
// window, as from any other edit; the filtered field asks nothing.
TEST_F(RegistrosTest, FiltroDeixaAsTeclasDaJanela) {
  for (const Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape}) {
    SCOPED_TRACE(tecla);
    QDialog janela;
    auto* antes = new QLineEdit(&janela);
    auto* filtrada = new QLineEdit(&janela);
    auto* depois = new QLineEdit(&janela);
    new TFiltroFaixa(filtrada, 0, 300);
    QWidget::setTabOrder(antes, filtrada);
    QWidget::setTabOrder(filtrada, depois);
    bool cancelada = false;
    QObject::connect(&janela, &QDialog::rejected, [&] { cancelada = true; });
    janela.show();
    // Keyboard focus belongs to the active window, so the hasFocus check below depends on this.
    QApplication::setActiveWindow(&janela);
    filtrada->setFocus();
    filtrada->setText("120");
    respostas.Limpa();
    QTest::keyClick(filtrada, tecla);
    EXPECT_EQ(filtrada->text(), "120");
    EXPECT_TRUE(respostas.Perguntas().isEmpty());
    EXPECT_EQ(cancelada, tecla == Qt::Key_Escape);
    if (tecla != Qt::Key_Escape) {
      EXPECT_TRUE((tecla == Qt::Key_Tab ? depois : antes)->hasFocus());
    }
  }
}

// The pressure entry is found by exam, FASE and SEGUNDOSTOTAL: record 1 and the pressure both have
// 30 and 120, while record 2, at 180, has no partner.
TEST_F(RegistrosTest, CorrecaoDaFCDoRegistroSegueParaAPressaoTomadaComEle) {
  AbreExame({
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, FC)"
      " VALUES (7, 1, 30, 120, 140, 80, 100)",
      "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FASE, SEGUNDOSTOTAL, FC)"
      " VALUES (7, 1, 0, 30, 120, 100)",
      "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FASE, SEGUNDOSTOTAL, FC)"
      " VALUES (7, 2, 0, 30, 180, 110)",
  });
  TClientDataSet& r = dm.pTableRegistros;
  TClientDataSet& pressoes = dm.pTableRegistrosPressao;

  // A record without a pressure entry and an edit that keeps FC change nothing else.
  ASSERT_TRUE(r.Locate("NUMEROREGISTRO", 2));
  r.Edit();
  r.FieldByName("FC").SetAsInteger(115);
  r.Post();
  ASSERT_TRUE(r.Locate("NUMEROREGISTRO", 1));
  r.Edit();
  r.FieldByName("NOTA").SetAsString("sem mudar a FC");
  r.Post();
  EXPECT_EQ(pressoes.ChangeCount(), 0);

  r.Edit();
  r.FieldByName("FC").SetAsInteger(96);
  r.Post();
  EXPECT_EQ(pressoes.FieldByName("FC").AsInteger(), 96);
  EXPECT_EQ(pressoes.ChangeCount(), 1);

  // The review windows call it with their own rows; no match does nothing.
  dm.AtualizaFCRegistroPressao(7, 30, 121, 50);
  // This call and the one before each miss by one key, FASE 40 instead of 30 and 121 seconds
  // instead of 120, so the 96 stays.
  dm.AtualizaFCRegistroPressao(7, 40, 120, 50);
  EXPECT_EQ(pressoes.FieldByName("FC").AsInteger(), 96);
  dm.AtualizaFCRegistroPressao(7, 30, 120, 101);
  EXPECT_EQ(pressoes.FieldByName("FC").AsInteger(), 101);

  // The pressure entry waits for the exam's save, as the record does.
  EXPECT_EQ(Conta("SELECT FC FROM REGISTROSPRESSAO"), 100);
  // Until here the 101 lives in the client table alone and SQL still reads 100. The argument is
  // the number of errors tolerated, none.
  pressoes.ApplyUpdates(0);
  EXPECT_EQ(Conta("SELECT FC FROM REGISTROSPRESSAO"), 101);
}

// A record's heart rate emptied (not measured) leaves the pressure entry taken with it without a rate
// and without the double product computed from it, never at 0; the review windows' calls do the same.
TEST_F(RegistrosTest, FCDoRegistroEsvaziadaEsvaziaAPressaoTomadaComEle) {
  // DP is PAS times FC, 140 x 100 = 14000 and 150 x 110 = 16500, so it cannot outlive the rate.
  // The pressure at 120 follows its record; the one at 180 has no record and is reached by the
  // direct call.
  AbreExame({
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, FC, DP)"
      " VALUES (7, 1, 30, 120, 140, 80, 100, 14000)",
      "INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, FASE, SEGUNDOSTOTAL, PAS, PAD, FC, DP)"
      " VALUES (7, 2, 30, 180, 150, 80, 110, 16500)",
      "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FASE, SEGUNDOSTOTAL, FC)"
      " VALUES (7, 1, 0, 30, 120, 100)",
  });
  TClientDataSet& r = dm.pTableRegistros;
  TClientDataSet& pressoes = dm.pTableRegistrosPressao;
  r.Edit();
  r.FieldByName("FC").Clear();
  r.Post();
  dm.AtualizaFCRegistroPressao(7, 30, 180, std::nullopt);
  pressoes.ApplyUpdates(0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGISTROSPRESSAO WHERE FC IS NULL AND DP IS NULL AND PAS > 0"), 2);
}

TEST_F(RegistrosTest, TextosDasAmostrasDeGasSemValor) {
  AbreExame({
      "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, SPO2, PAS, PAD) VALUES (7, 1, 97.6, 120, 80)",
      "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, SPO2, PAS, PAD) VALUES (7, 2, -1, -1, -1)",
      "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, SPO2, PAS, PAD) VALUES (7, 3, NULL, NULL, NULL)",
      "INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, SPO2, PAS, PAD) VALUES (7, 4, 0, 0, 64.6)",
  });
  TClientDataSet& gas = dm.pTableAmostrasGas;
  // A stored -1 and NULL both show as empty text, while 0 is a real value and shows as 0.
  // Fractions are rounded, not cut: 97.6 gives 98 and 64.6 gives 65.
  const QStringList esperados[] = {{"98", "120", "80"}, {"", "", ""}, {"", "", ""}, {"0", "0", "65"}};
  for (const QStringList& esperado : esperados) {
    SCOPED_TRACE(gas.RecNo());
    QStringList exibidos, editados;
    for (const char* campo : {"SPO2", "PAS", "PAD"}) {
      exibidos << gas.FieldByName(campo).DisplayText();
      editados << gas.FieldByName(campo).Text();
    }
    EXPECT_EQ(exibidos, esperado);
    EXPECT_EQ(editados, esperado);
    gas.Next();
  }
}

class MascarasTest : public RegistrosTest {
 protected:
  void SetUp() override {
    RegistrosTest::SetUp();
    // The callback reads the member when it is called, so a test changes the analyzer of the next
    // mask just by assigning analisador.
    dm.AnalisadorEscolhidoMascaras = [this] { return analisador; };
  }
  QVariantList Linha(int id) {
    return dm.pDatabaseTolvex
        ->Consulta("SELECT NOME, ANALISADOR, ORDEM, SISTEMA, FOI_DELETADA FROM MASCARAS WHERE ID = ?", {id})
        .value(0);
  }
  // Sets only the name and the dead space; the ID, analyzer and order are filled in during the
  // insertion, so the ID is read after Post.
  int NovaMascara(const QString& nome, double espacoMorto) {
    m.Append();
    m.FieldByName("NOME").SetAsString(nome);
    m.FieldByName("ESPACO_MORTO").SetAsFloat(espacoMorto);
    m.Post();
    return m.FieldByName("ID").AsInteger();
  }
  int analisador = 7;
  TClientDataSet& m = dm.pTableMascaras;
};

TEST_F(MascarasTest, MascaraDoUsuarioNumeradaNaInclusaoEGuardaIdELugar) {
  const int studio = NovaMascara("Minha máscara", 55);
  EXPECT_GE(studio, 1000);
  EXPECT_EQ(Linha(studio), QVariantList({"Minha máscara", 7, 20, 0, 0}));  // default masks of 7: ORDEM 1-19
  analisador = 0;
  // ORDEM counts per analyzer and starts at 1 here, while the IDs keep rising from one analyzer to
  // the next.
  const int teem = NovaMascara("TEEM própria", 30);
  EXPECT_GT(teem, studio);
  EXPECT_EQ(Linha(teem), QVariantList({"TEEM própria", 0, 1, 0, 0}));

  // Renaming a mask, with another analyzer chosen, keeps its ID, analyzer and place.
  ASSERT_TRUE(m.Locate("ID", studio));
  m.Edit();
  m.FieldByName("NOME").SetAsString("Renomeada");
  m.Post();
  EXPECT_EQ(Linha(studio), QVariantList({"Renomeada", 7, 20, 0, 0}));

  // Deleting it only flags it; the window's filter no longer shows it.
  m.SetFilter("FOI_DELETADA=0 AND ANALISADOR=7");
  m.SetFiltered(true);
  ASSERT_TRUE(m.Locate("ID", studio));
  dm.Protege(nullptr, [&] { m.Delete(); });  // as a window's handler runs it
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(Linha(studio), QVariantList({"Renomeada", 7, 20, 0, 1}));
  EXPECT_FALSE(m.Locate("ID", studio));
  // The 19 default masks of analyzer 7 are left. The 63 below are the 61 of a new base plus the
  // two added here, the flagged one included.
  EXPECT_EQ(m.RecordCount(), 19);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM MASCARAS"), 63);
}

TEST_F(MascarasTest, SemEspacoMortoGravaOPadraoZero) {
  m.Append();
  m.FieldByName("NOME").SetAsString("Sem espaço morto");
  m.Post();
  const int id = m.FieldByName("ID").AsInteger();
  EXPECT_EQ(m.ChangeCount(), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM MASCARAS WHERE ID = " + QString::number(id) + " AND ESPACO_MORTO = 0"), 1);
}

TEST_F(MascarasTest, NomeLimitadoAoTamanhoDaTabela) {
  EXPECT_EQ(m.FieldByName("NOME").Size, 40);
  // 25 characters three times make 75, of which the first 40 are kept.
  const QString longo = QString("Máscara de nome comprido ").repeated(3);
  const int id = NovaMascara(longo, 10);
  EXPECT_EQ(Linha(id).value(0).toString(), longo.left(40));
  EXPECT_EQ(m.ChangeCount(), 0);
}

TEST_F(MascarasTest, MascarasPadraoNaoMudam) {
  const QVariantList antes = Linha(5);
  ASSERT_TRUE(m.Locate("ID", 5));
  struct Caso {
    std::function<void()> operacao;
    QString mensagem;
  };
  const Caso casos[] = {
      {[&] { m.Delete(); }, "Não é possível excluir uma máscara padrão."},
      {[&] {
         m.Edit();
         m.FieldByName("ESPACO_MORTO").SetAsFloat(99);
         m.Post();
       },
       "Não é possível alterar uma máscara padrão."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.mensagem.toStdString());
    respostas.Limpa();
    // The message comes before EAbort, which is itself a silent exception, so the queue must hold
    // just that one text.
    EXPECT_THROW(caso.operacao(), EAbort);
    EXPECT_EQ(respostas.Textos(), QStringList{caso.mensagem});
    EXPECT_EQ(respostas.Perguntas().first().titulo, "Atenção!");
    m.Cancel();
    EXPECT_EQ(Linha(5), antes);
  }
  // Linha does not read ESPACO_MORTO, so the column the edit tried to change is checked apart:
  // still 32, not 99.
  EXPECT_EQ(Conta("SELECT ESPACO_MORTO FROM MASCARAS WHERE ID = 5"), 32);
}

}  // namespace
