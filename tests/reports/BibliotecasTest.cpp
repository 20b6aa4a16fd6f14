/*
 * Drives the library dialogs through their own buttons, combo box, grids and memos, and checks the
 * outcome at three levels: what the grid shows, the state of the dataset in dm, and the rows found
 * by SQL. Rows written with Executa bypass the datasets, so a table has to be reopened before a
 * dialog can show them. Message boxes draw their answers from the queue in respostas, while modal
 * windows opened by a click are handled by a RoteiroModal set up beforehand. The last test reaches
 * the dialogs through the global service object instead of building them itself.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "BaseRelatorio.h"
#include "BibliotecasRelatorio.h"
#include "Frmalteracaoresponsavel.h"
#include "GradeBiblioteca.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "frmBiblioRespostaPA.h"
#include "frmBiblioSimples.h"
#include "frmBibliotecaDuasLinhas.h"
#include "frmResultados.h"

namespace {

// Types texto into the grid's current row, column coluna, and confirms it with Enter.
void DigitaNaGrade(TDBGrid* grade, int coluna, const QString& texto) {
  // The search below takes a QLineEdit child of the viewport. An editor from an earlier call that
  // still waits for its deferred deletion could be found instead of the new one, and the keys
  // would go to the wrong cell.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors closed before
  const QModelIndex celula = grade->model()->index(grade->LinhaAtual(), coluna);
  grade->setCurrentIndex(celula);
  grade->edit(celula);
  auto* editor = grade->viewport()->findChild<QLineEdit*>();
  // An ASSERT leaves just this helper, not the test that called it, so the caller goes on with its
  // own checks after a failure here.
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, texto);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's text from the event loop
}

// Reads through the model, so rows hidden by the dataset's filter are absent from the list. An
// empty grid gives an empty list.
QStringList Coluna(TDBGrid* grade, int coluna = 0) {
  QStringList textos;
  for (int i = 0; i < grade->model()->rowCount(); ++i)
    textos << grade->model()->index(i, coluna).data().toString();
  return textos;
}

class BibliotecasTest : public BaseRelatorio {
 protected:
  // Tests that check focus or send keys need the window to be active first. A timeout is recorded
  // as a failure, but the calling test still continues.
  static void Mostra(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
  }
};

// Follows the mask page through its two kinds of row: default masks, which can be neither deleted
// nor changed, and the user's masks, whose deletion sets FOI_DELETADA and keeps the row.
TEST_F(BibliotecasTest, MascarasAbremNoMetasoftStudioEExcluemSoOsDoUsuario) {
  // The row belongs to analyzer 7 and has SISTEMA 0, the value that a mask inserted by the user
  // gets further down. It is one of the 20 rows counted below, which is why 19 remain after its
  // deletion.
  Executa(
      "INSERT INTO MASCARAS (ID, NOME, ESPACO_MORTO, ANALISADOR, ORDEM, SISTEMA, FOI_DELETADA)"
      " VALUES (900, 'Minha', 12, 7, 40, 0, 0)");
  Reabre(dm.pTableMascaras);
  TpFrmBibliotecaUmaLinha dialogo;
  // The test builds the dialog itself, so it also sets the global pointer by hand, and resets it
  // at the end.
  pFrmBibliotecaUmaLinha = &dialogo;
  Mostra(dialogo);
  ASSERT_TRUE(dialogo.SelecionaPagina("Máscaras"));
  TDBGrid* grade = dialogo.pGrades[TpFrmBibliotecaUmaLinha::PaginaMascaras];
  EXPECT_EQ(dialogo.pComboBoxMascarasAnalisador->currentText(), "Metasoft Studio");
  EXPECT_EQ(grade->model()->rowCount(), 20);
  EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), "Espaço morto (ml)");

  // Another analyzer, then back through another page: the studio's masks again.
  dialogo.pComboBoxMascarasAnalisador->setCurrentIndex(6);
  // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
  // the test emits it to have the page filter its rows again.
  emit dialogo.pComboBoxMascarasAnalisador->activated(6);
  EXPECT_EQ(grade->model()->rowCount(), 14);
  dialogo.pPageControl->setCurrentIndex(0);
  dialogo.pPageControl->setCurrentIndex(TpFrmBibliotecaUmaLinha::PaginaMascaras);
  EXPECT_EQ(dialogo.pComboBoxMascarasAnalisador->currentIndex(), 7);
  EXPECT_EQ(grade->model()->rowCount(), 20);

  // A default mask refuses deletion and change.
  ASSERT_TRUE(dm.pTableMascaras.Locate("ID", 1));
  dialogo.pBotaoDeletar->click();
  DigitaNaGrade(grade, 0, "Outro nome");
  // One message comes from the delete button and one from the typed name, in that order. The index
  // 1 used below is therefore the refused change.
  ASSERT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_EQ(respostas.Textos(), (QStringList{"Não é possível excluir uma máscara padrão.",
                                             "Não é possível alterar uma máscara padrão."}));
  EXPECT_EQ(respostas.Perguntas()[1].titulo, "Atenção!");
  // The refused change must not leave the dataset in edit mode, or the next Locate would start
  // with a pending edit.
  EXPECT_EQ(dm.pTableMascaras.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Linha("SELECT NOME, FOI_DELETADA FROM MASCARAS WHERE ID = 1"),
            (QVariantList{"Cortex Adulto Peq 4", 0}));

  // A user mask leaves the grid and stays in the table.
  ASSERT_TRUE(dm.pTableMascaras.Locate("ID", 900));
  dialogo.pBotaoDeletar->click();
  EXPECT_EQ(grade->model()->rowCount(), 19);
  EXPECT_FALSE(Coluna(grade).contains("Minha"));
  EXPECT_EQ(Conta("SELECT FOI_DELETADA FROM MASCARAS WHERE ID = 900"), 1);

  // A new mask takes the analyzer chosen; closing switches the filter off.
  dialogo.pComboBoxMascarasAnalisador->setCurrentIndex(6);
  emit dialogo.pComboBoxMascarasAnalisador->activated(6);
  // Without a dead space typed it gets the column's default.
  dialogo.pBotaoInserir->click();
  // Fifty characters are typed and the query below finds 40, so the name is cut to 40 characters
  // and not refused.
  DigitaNaGrade(grade, 0, QString(50, 'M'));
  EXPECT_EQ(dm.pTableMascaras.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Linha("SELECT ANALISADOR, SISTEMA, CHAR_LENGTH(NOME), ESPACO_MORTO FROM MASCARAS WHERE NOME "
                  "STARTING WITH 'MMM'"),
            (QVariantList{6, 0, 40, 0.0}));
  dialogo.pBotaoOk->click();
  EXPECT_FALSE(dm.pTableMascaras.Filtered());
  pFrmBibliotecaUmaLinha = nullptr;
}

// Covers moving through the grid, the pending edit on a page change and the delete question, using
// one table that starts with two rows.
TEST_F(BibliotecasTest, TrocaDePaginaPostaELinhaDeBaixoNaoAcrescenta) {
  Executa("INSERT INTO CONVENIOS (NOME) VALUES ('Alfa')");
  Executa("INSERT INTO CONVENIOS (NOME) VALUES ('Beta')");
  Reabre(dm.pTableConvenios);
  TpFrmBibliotecaUmaLinha dialogo;
  Mostra(dialogo);
  ASSERT_TRUE(dialogo.SelecionaPagina("Convênios"));
  TDBGrid* grade = dialogo.pGrades[0];
  EXPECT_EQ(dialogo.DataSetAtual(), &dm.pTableConvenios);
  EXPECT_TRUE(dialogo.pBotaoDeletar->isEnabled());
  grade->setFocus();
  // From the last row the Down key must neither append a blank row nor move the focus out of the
  // grid. From the first row it simply goes on to the second, "Beta".
  dm.pTableConvenios.Last();
  QTest::keyClick(grade, Qt::Key_Down);
  EXPECT_EQ(grade->model()->rowCount(), 2);
  EXPECT_EQ(dm.pTableConvenios.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(QApplication::focusWidget(), grade);
  dm.pTableConvenios.First();
  QTest::keyClick(grade, Qt::Key_Down);
  EXPECT_EQ(dm.pTableConvenios.FieldByName("NOME").AsString(), "Beta");

  // An edit left pending is posted when another page becomes current.
  const QModelIndex celula = grade->model()->index(1, 0);
  // Writing through the model skips the grid's editor, so nothing posts the value and the dataset
  // stays in dsEdit, the state that the page change has to resolve.
  EXPECT_TRUE(grade->model()->setData(celula, "Gama"));
  EXPECT_EQ(dm.pTableConvenios.State(), TDataSetState::dsEdit);
  dialogo.pPageControl->setCurrentIndex(3);
  EXPECT_EQ(dm.pTableConvenios.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dialogo.DataSetAtual(), &dm.pTableTitulosDoRelatorio);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONVENIOS WHERE NOME = 'Gama'"), 1);

  // Deleting asks first; No keeps the row; an empty list disables Deletar.
  dialogo.pPageControl->setCurrentIndex(0);
  // Answers are used up in order. IDNO serves the first click, which keeps both rows; the two
  // IDYES serve the next two clicks, which remove one row apiece and bring the count from 2 to 0.
  respostas.Responde(IDNO);
  dialogo.pBotaoDeletar->click();
  EXPECT_EQ(respostas.Perguntas().last().texto, "Deseja realmente excluir o convênio selecionado?");
  EXPECT_EQ(grade->model()->rowCount(), 2);
  respostas.Responde(IDYES);
  respostas.Responde(IDYES);
  dialogo.pBotaoDeletar->click();
  dialogo.pBotaoDeletar->click();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONVENIOS"), 0);
  EXPECT_FALSE(dialogo.pBotaoDeletar->isEnabled());
}

TEST_F(BibliotecasTest, InserirResponsavelAbreODialogoDoMedico) {
  TpFrmBibliotecaUmaLinha dialogo;
  Mostra(dialogo);
  ASSERT_TRUE(dialogo.SelecionaPagina("Responsáveis"));
  // The script must exist before the click on Inserir, because the dialog opens during that click.
  // The check of Executados() matters as well: a step that never ran would fail none of its own
  // assertions.
  RoteiroModal roteiro({[](QWidget* janela) {
    auto* medico = qobject_cast<TpFrmAlteracaoResponsavel*>(janela);
    ASSERT_NE(medico, nullptr);
    medico->pDBEditNome->setFocus();
    QTest::keyClicks(medico->pDBEditNome, "Dra. Lua");
    QTest::keyClicks(medico->pDBEditCRM, "123");
    medico->pBotaoOk->click();
  }});
  dialogo.pBotaoInserir->click();
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(Linha("SELECT NOME, CRM FROM RESPONSAVEIS"), (QVariantList{"Dra. Lua", "123"}));
  EXPECT_EQ(Coluna(dialogo.pGrades[TpFrmBibliotecaUmaLinha::PaginaResponsaveis], 1), QStringList{"123"});
}

// Goes through the four phrase pages, which share the one table dm.pTableFrases and tell their
// rows apart by filter and Tag.
TEST_F(BibliotecasTest, PaginasDeFrasesFiltramEDaoGrupoAsNovas) {
  struct Caso {
    QString pagina, superGrupo, grupo;
    int tag;
  };
  // The filter value and the group given to a new row can differ: on the page with tag 3 the rows
  // are filtered by "RiscoFam" but get the group "Risco Familiar". The tag is also the index into
  // pGrades.
  const Caso casos[] = {
      {"Indicações", "Indicação", "Indicação", 0},
      {"Avaliações iniciais", "Avaliação", "Avaliação", 1},
      {"Medicamentos", "Medicamen", "Medicamentos", 2},
      {"Fatores de risco familiar", "RiscoFam", "Risco Familiar", 3},
  };
  // This row belongs to none of the four pages. It keeps the table from being empty, so a disabled
  // delete button proves that the filter hides the row.
  Executa("INSERT INTO FRASES (GRUPO, MNEMONICO, SUPERGRUPO) VALUES ('Laudo1', 'F1', 'Laudo')");
  Reabre(dm.pTableFrases);
  TpFrmBibliotecaDuasLinhas dialogo;
  Mostra(dialogo);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.pagina.toStdString());
    ASSERT_TRUE(dialogo.SelecionaPagina(caso.pagina));
    EXPECT_EQ(dm.pTableFrases.Filter(), "SUPERGRUPO = '" + caso.superGrupo + "'");
    EXPECT_EQ(dm.pTableFrases.Tag, caso.tag);
    EXPECT_FALSE(dialogo.pBotaoDeletar->isEnabled());
    dialogo.pBotaoInserir->click();
    TGradeBiblioteca* grade = dialogo.pGrades[caso.tag];
    EXPECT_EQ(QApplication::focusWidget(), grade);
    if (caso.tag == 0) {
      DigitaNaGrade(grade, 0, "Dor toracica");
    } else {
      // The page with tag 0 has no memo in this array, so the index is one less than the tag: tag
      // 1 uses pMemos[0] and tag 3 uses pMemos[2].
      TDBMemo* memo = dialogo.pMemos[caso.tag - 1];
      memo->setFocus();
      // The memo stops at 160 characters, so the last 10 of the 170 typed are dropped. Enter on
      // the grid then posts the row.
      QTest::keyClicks(memo, QString(170, 'x'));
      EXPECT_EQ(memo->toPlainText().size(), 160);
      QTest::keyClick(grade, Qt::Key_Return);
    }
    EXPECT_EQ(dm.pTableFrases.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES WHERE SUPERGRUPO = ? AND GRUPO = ?",
                    {caso.superGrupo, caso.grupo}),
              1);
    EXPECT_TRUE(dialogo.pBotaoDeletar->isEnabled());
  }
  // Esc closes as Ok does, posting what is being typed.
  ASSERT_TRUE(dialogo.SelecionaPagina("Indicações"));
  dialogo.pBotaoInserir->click();
  dm.pTableFrases.FieldByName("FRASE").SetAsString("Pré-operatório");
  QTest::keyClick(&dialogo, Qt::Key_Escape);
  EXPECT_EQ(dialogo.result(), QDialog::Accepted);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES WHERE FRASE = 'Pré-operatório'"), 1);
}

TEST_F(BibliotecasTest, RespostaPAOkPostaCaixaDeFecharNao) {
  // Both rounds expect a count of 1. The first posts "Normal" through Ok; the second closes the
  // window with "Hipertensiva" still pending, so no second row reaches the database.
  for (const bool pelaCaixa : {false, true}) {
    SCOPED_TRACE(pelaCaixa);
    TpFrmBiblioRespostaPA dialogo;
    Mostra(dialogo);
    EXPECT_EQ(dm.pTableFrases.Filter(), "SUPERGRUPO = 'RespPA'");
    EXPECT_EQ(dm.pTableFrases.Tag, 4);
    dialogo.pBotaoInserir->click();
    dm.pTableFrases.FieldByName("FRASE").SetAsString(pelaCaixa ? "Hipertensiva" : "Normal");
    if (pelaCaixa)
      dialogo.close();
    else
      dialogo.pBotaoOk->click();
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FRASES WHERE GRUPO = 'Resposta PA'"), 1);
    if (pelaCaixa) {
      // Closing by the window's box leaves the insertion open in the shared dataset, so the test
      // cancels it to end with the table in browse state.
      EXPECT_EQ(dm.pTableFrases.State(), TDataSetState::dsInsert);
      dm.pTableFrases.Cancel();
    }
  }
}

TEST_F(BibliotecasTest, ServicoAbreAPaginaPedidaComOObjetoGlobal) {
  TBibliotecasRelatorio bibliotecas;
  // Constructing the object is enough to register it as the global service.
  EXPECT_EQ(pServicosBibliotecas, &bibliotecas);
  QStringList vistos;
  // The steps follow the order in which the windows open: the one-line library, the two-line
  // library and the blood pressure answers. Each step checks that the open window is the one held
  // by the global pointer, and closes it so that the call which opened it can return.
  RoteiroModal roteiro({[&](QWidget* janela) {
                          auto* d = qobject_cast<TpFrmBibliotecaUmaLinha*>(janela);
                          ASSERT_EQ(d, pFrmBibliotecaUmaLinha.data());
                          vistos << d->pPageControl->tabText(d->pPageControl->currentIndex());
                          d->pBotaoOk->click();
                        },
                        [&](QWidget* janela) {
                          auto* d = qobject_cast<TpFrmBibliotecaDuasLinhas*>(janela);
                          ASSERT_EQ(d, pFrmBibliotecaDuasLinhas.data());
                          vistos << d->pPageControl->tabText(d->pPageControl->currentIndex());
                          d->pBotaoOk->click();
                        },
                        [&](QWidget* janela) {
                          ASSERT_EQ(qobject_cast<TpFrmBiblioRespostaPA*>(janela),
                                    pFrmBiblioRespostaPA.data());
                          vistos << "PA";
                          qobject_cast<TpFrmBiblioRespostaPA*>(janela)->pBotaoOk->click();
                        }});
  pServicosBibliotecas->AbreBiblioteca(TServicosBibliotecas::Tipo::UmaLinha, "Títulos do relatório");
  pServicosBibliotecas->AbreBiblioteca(TServicosBibliotecas::Tipo::DuasLinhas, "Medicamentos");
  // The hook is a callable that may be empty, so it is tested before it is called. The
  // calculations window reaches the library through it.
  ASSERT_TRUE(TpFrmCalculos::BibliotecaRespostaPA());
  TpFrmCalculos::BibliotecaRespostaPA()(nullptr);
  EXPECT_EQ(vistos, (QStringList{"Títulos do relatório", "Medicamentos", "PA"}));
  // The global pointer is null again once the service call has returned, so no dangling pointer to
  // the closed dialog remains.
  EXPECT_TRUE(pFrmBibliotecaUmaLinha.isNull());
  EXPECT_FALSE(dm.AnalisadorEscolhidoMascaras);
}

}  // namespace
