#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "BaseTeste.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "TClientDataSet.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "TDBImage.h"
#include "TDBLookupComboBox.h"
#include "TDBMemo.h"
#include "TDataSource.h"
#include "TestEnv.h"

namespace {

const QStringList EsquemaControles = {
    "CREATE TABLE PESSOAS (NUMERO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL, NASC DATE,"
    " SEXO VARCHAR(10), NOTA VARCHAR(30), FOTO BLOB SUB_TYPE 0, MEDICO VARCHAR(20))",
    "CREATE TABLE MEDICOS (NOME VARCHAR(20) NOT NULL PRIMARY KEY, CRM VARCHAR(15))",
};

class ControlesDadosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conexao = NovaBaseTeste(EsquemaControles);
    for (TClientDataSet* ds : {&pessoas, &medicos}) ds->Connection = conexao.get();
    pessoas.CommandText = "PESSOAS";
    pessoas.AddIndex("Primario", {"NUMERO"}, ixPrimary);
    pessoas.AddIndex("IndiceNome", {"NOME", "NASC"}, ixCaseInsensitive);
    pessoas.SetIndexName("IndiceNome");
    pessoas.Open();
    medicos.CommandText = "MEDICOS";
    medicos.AddIndex("Primario", {"NOME"}, ixPrimary);
    medicos.Open();
    int numero = 1;
    for (const char* nome : {"Bruno", "André", "Ana"}) {
      pessoas.Append();
      pessoas.FieldByName("NUMERO").SetAsInteger(numero++);
      pessoas.FieldByName("NOME").SetAsString(nome);
      pessoas.FieldByName("NASC").SetValue(QDate(1980, 6, 15));
      pessoas.Post();
    }
    for (const auto& [nome, crm] : {std::pair{"Dr. Luz", "111"}, std::pair{"Dra. Sol", "222"}}) {
      medicos.Append();
      medicos.FieldByName("NOME").SetAsString(nome);
      medicos.FieldByName("CRM").SetAsString(crm);
      medicos.Post();
    }
    pessoas.First();
    TDataSource::TratadorTextoInvalido = [this](const QString& texto, const TField& campo) {
      invalidos << texto + "|" + campo.FieldName;
    };
  }
  void TearDown() override { TDataSource::TratadorTextoInvalido = nullptr; }

  QString Nome() const { return pessoas.FieldByName("NOME").AsString(); }

  std::unique_ptr<TSQLConnection> conexao;
  TClientDataSet pessoas{"pessoas"}, medicos{"medicos"};
  TDataSource fonte{&pessoas}, fonteMedicos{&medicos};
  QStringList invalidos;
  RespondedorFila respostas;
};

TEST_F(ControlesDadosTest, FindNearestNaOrdemEMaiusculasDoIndice) {
  struct Caso {
    QString chave, nome;
  };
  for (const Caso& caso : std::vector<Caso>{{"AN", "Ana"},
                                            {"and", "André"},
                                            {"br", "Bruno"},
                                            {"", "Ana"},
                                            {"Anb", "André"},
                                            {"zz", "Bruno"}}) {
    pessoas.FindNearest({caso.chave});
    EXPECT_EQ(Nome(), caso.nome) << caso.chave.toStdString();
  }
  pessoas.FindNearest({"André", QDate(1980, 6, 16)});  // past André's date: the next name
  EXPECT_EQ(Nome(), "Bruno");
  EXPECT_THROW(pessoas.FindNearest({"a", QDate(), 1}), EDatabaseError);
}

TEST_F(ControlesDadosTest, TextoMaiorQueAColunaFicaNoTamanho) {
  pessoas.Edit();
  pessoas.FieldByName("NOME").SetAsString("Maria da Conceição Aparecida");
  pessoas.FieldByName("SEXO").SetValue(QString("Masculino e mais"));
  pessoas.Post();
  pessoas.ApplyUpdates(0);
  const auto linhas = conexao->Consulta("SELECT NOME, SEXO FROM PESSOAS WHERE NUMERO = ?",
                                        {pessoas.FieldByName("NUMERO").AsInteger()});
  EXPECT_EQ(linhas.value(0).value(0).toString(), "Maria da Conceição A");
  EXPECT_EQ(linhas.value(0).value(1).toString(), "Masculino ");
}

TEST_F(ControlesDadosTest, GradeSegueOCursorEMoveOCursor) {
  TDBGrid grade;
  grade.DefineFonte(&fonte);
  grade.AdicionaColuna("NOME", "Nome", 120);
  grade.AdicionaColuna("NASC", "Data de nasc.", 94);
  grade.resize(300, 200);
  grade.show();
  ASSERT_EQ(grade.model()->rowCount(), 3);
  EXPECT_EQ(grade.model()->headerData(1, Qt::Horizontal).toString(), "Data de nasc.");
  EXPECT_EQ(grade.model()->index(1, 0).data().toString(), "André");
  EXPECT_EQ(grade.model()->index(1, 1).data().toString(), "15/06/1980");
  EXPECT_EQ(grade.columnWidth(1), 94);

  pessoas.Last();
  EXPECT_EQ(grade.currentIndex().row(), 2);
  // A click moves the dataset; a double-click tells after moving.
  QSignalSpy duplo(&grade, &TDBGrid::DuploClique);
  const QRect celula = grade.visualRect(grade.model()->index(1, 0));
  QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
  EXPECT_EQ(Nome(), "André");
  const QPoint primeira = grade.visualRect(grade.model()->index(0, 0)).center();
  QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, primeira);
  QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, primeira);
  EXPECT_EQ(duplo.count(), 1);
  EXPECT_EQ(Nome(), "Ana");

  // Rows follow edits, deletions and filters; reading a row leaves the cursor.
  pessoas.Edit();
  pessoas.FieldByName("NOME").SetAsString("Aninha");
  EXPECT_EQ(grade.model()->index(0, 0).data().toString(), "Aninha");
  EXPECT_EQ(grade.model()->index(2, 0).data().toString(), "Bruno");
  EXPECT_EQ(Nome(), "Aninha");
  pessoas.Post();
  pessoas.Delete();
  EXPECT_EQ(grade.model()->rowCount(), 2);
  pessoas.SetFilter("NOME = 'Bruno'");
  pessoas.SetFiltered(true);
  EXPECT_EQ(grade.model()->rowCount(), 1);
  pessoas.Close();
  EXPECT_EQ(grade.model()->rowCount(), 0);
}

TEST_F(ControlesDadosTest, GradeEditavelGravaNoCampoEMostraALinhaInserida) {
  TDBGrid grade;
  grade.DefineFonte(&fonte);
  grade.AdicionaColuna("NOME");
  grade.AdicionaColuna("NOTA");
  grade.resize(300, 200);
  grade.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grade));
  // Read-only unless asked.
  EXPECT_FALSE(grade.model()->setData(grade.model()->index(1, 1), "x"));
  EXPECT_EQ(pessoas.State(), TDataSetState::dsBrowse);

  grade.DefineEditavel(true);
  const QModelIndex nota = grade.model()->index(1, 1);
  grade.setCurrentIndex(nota);
  grade.edit(nota);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->maxLength(), 30);
  QTest::keyClicks(editor, "alergia");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's text from the event loop
  EXPECT_EQ(pessoas.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Nome(), "André");
  EXPECT_EQ(pessoas.FieldByName("NOTA").AsString(), "alergia");
  EXPECT_EQ(grade.model()->index(1, 1).data().toString(), "alergia");
  pessoas.Post();

  // A row being appended is shown last and stays current while its cells are typed.
  pessoas.Append();
  pessoas.FieldByName("NUMERO").SetAsInteger(9);
  ASSERT_EQ(grade.model()->rowCount(), 4);
  EXPECT_EQ(grade.currentIndex().row(), 3);
  EXPECT_TRUE(grade.model()->setData(grade.model()->index(3, 0), "Zélia"));
  EXPECT_EQ(pessoas.State(), TDataSetState::dsInsert);
  EXPECT_EQ(grade.model()->index(3, 0).data().toString(), "Zélia");
  pessoas.Post();
  EXPECT_EQ(grade.model()->rowCount(), 4);
  EXPECT_EQ(grade.model()->index(3, 0).data().toString(), "Zélia");
}

TEST_F(ControlesDadosTest, EditDigitadoVaiAoCampoAoGravar) {
  TDBEdit nome, nascimento;
  nome.DefineCampo(&fonte, "NOME");
  nascimento.DefineCampo(&fonte, "NASC");
  nascimento.DefineMascara("!99/99/0000;1;_");
  EXPECT_EQ(nome.text(), "Ana");
  EXPECT_EQ(nome.maxLength(), 20);
  EXPECT_EQ(nascimento.Texto(), "15/06/1980");
  QSignalSpy alterado(&nome, &TDBEdit::Alterado);

  nome.selectAll();
  QTest::keyClicks(&nome, "Anita");
  EXPECT_EQ(pessoas.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Nome(), "Ana");  // written at the post
  EXPECT_GE(alterado.count(), 1);
  pessoas.Post();
  EXPECT_EQ(Nome(), "Anita");

  // Esc puts the field back; moving away drops what was typed.
  nome.selectAll();
  QTest::keyClicks(&nome, "X");
  QTest::keyClick(&nome, Qt::Key_Escape);
  EXPECT_EQ(nome.text(), "Anita");
  pessoas.Cancel();

  // An empty masked edit reads blanks and clears the date; a date that does not exist stops the post.
  pessoas.Append();
  pessoas.FieldByName("NUMERO").SetAsInteger(9);
  EXPECT_EQ(nascimento.Texto(), "  /  /    ");
  QTest::keyClicks(&nome, "Carla");
  nascimento.setFocus();
  nascimento.setCursorPosition(0);
  QTest::keyClicks(&nascimento, "31021980");
  EXPECT_EQ(nascimento.Texto(), "31/02/1980");
  EXPECT_THROW(pessoas.Post(), EAbort);
  EXPECT_EQ(invalidos, QStringList({"31/02/1980|NASC"}));
  EXPECT_EQ(pessoas.State(), TDataSetState::dsInsert);
  nascimento.setCursorPosition(0);
  QTest::keyClicks(&nascimento, "28021980");
  pessoas.Post();
  EXPECT_EQ(pessoas.FieldByName("NASC").Value().toDate(), QDate(1980, 2, 28));
  EXPECT_EQ(Nome(), "Carla");
}

// Enter in an edit whose text the field refuses keeps the dialog's default button from being pressed,
// as the refusal on leaving the edit keeps a click; a text the field takes goes on to the button.
TEST_F(ControlesDadosTest, EnterRecusadoNaoPressionaOBotaoPadrao) {
  QDialog janela;
  auto* linha = new QHBoxLayout(&janela);
  auto* nascimento = new TDBEdit;
  auto* ok = new QPushButton("OK");
  linha->addWidget(nascimento);
  linha->addWidget(ok);
  ok->setDefault(true);
  int clicado = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++clicado; });
  nascimento->DefineCampo(&fonte, "NASC");
  nascimento->DefineMascara("!99/99/0000;1;_");
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
  nascimento->setFocus();
  nascimento->setCursorPosition(0);
  QTest::keyClicks(nascimento, "31021980");
  QTest::keyClick(nascimento, Qt::Key_Return);
  EXPECT_EQ(invalidos, QStringList({"31/02/1980|NASC"}));
  EXPECT_EQ(clicado, 0);
  EXPECT_TRUE(nascimento->hasFocus());

  nascimento->setCursorPosition(0);
  QTest::keyClicks(nascimento, "28021980");
  QTest::keyClick(nascimento, Qt::Key_Return);
  EXPECT_EQ(clicado, 1);
  EXPECT_EQ(pessoas.FieldByName("NASC").Value().toDate(), QDate(1980, 2, 28));
  EXPECT_EQ(invalidos.size(), 1);
}

TEST_F(ControlesDadosTest, ListaMemoEImagem) {
  TDBComboBox sexo;
  sexo.addItems({"Masculino", "Feminino"});
  sexo.DefineCampo(&fonte, "SEXO");
  EXPECT_EQ(sexo.currentIndex(), -1);
  QSignalSpy escolhido(&sexo, &TDBComboBox::Alterado);
  sexo.activated(1);
  EXPECT_EQ(escolhido.count(), 1);
  EXPECT_EQ(pessoas.FieldByName("SEXO").AsString(), "Feminino");
  pessoas.Post();
  pessoas.Next();
  EXPECT_EQ(sexo.currentIndex(), -1);
  pessoas.Prior();
  EXPECT_EQ(sexo.currentText(), "Feminino");

  TDBMemo nota;
  nota.DefineCampo(&fonte, "NOTA");
  nota.setPlainText(QString(40, 'x'));
  EXPECT_EQ(nota.toPlainText().size(), 30);
  pessoas.Post();
  EXPECT_EQ(pessoas.FieldByName("NOTA").AsString(), QString(30, 'x'));

  QImage figura(40, 10, QImage::Format_RGB32);
  figura.fill(Qt::red);
  const QString arquivo = TestEnv::NovaPasta() + "/a.bmp";
  ASSERT_TRUE(figura.save(arquivo));
  TDBImage imagem;
  imagem.DefineCampo(&fonte, "FOTO");
  EXPECT_TRUE(imagem.Imagem().isNull());
  EXPECT_TRUE(imagem.CarregaArquivo(arquivo));
  EXPECT_EQ(imagem.Imagem().size(), QSize(40, 10));
  pessoas.Post();
  EXPECT_FALSE(pessoas.FieldByName("FOTO").IsNull());
  EXPECT_FALSE(imagem.CarregaArquivo(arquivo + ".nada"));
}

TEST_F(ControlesDadosTest, ListaDeConsultaEscreveAChaveEPosicionaALista) {
  TDBLookupComboBox medico;
  medico.DefineLista(&fonteMedicos, "NOME", "NOME;CRM");
  medico.DefineCampo(&fonte, "MEDICO");
  ASSERT_EQ(medico.count(), 2);
  EXPECT_EQ(medico.currentIndex(), -1);
  QSignalSpy entrando(&medico, &TDBLookupComboBox::Entrando);
  QSignalSpy escolhido(&medico, &TDBLookupComboBox::Escolhido);
  medico.showPopup();
  EXPECT_EQ(entrando.count(), 1);
  medico.hidePopup();
  medico.activated(1);
  EXPECT_EQ(escolhido.count(), 1);
  EXPECT_EQ(pessoas.FieldByName("MEDICO").AsString(), "Dra. Sol");
  EXPECT_EQ(medicos.FieldByName("CRM").AsString(), "222");
  EXPECT_EQ(medico.ValorChave().toString(), "Dra. Sol");
  // A name typed elsewhere that is not in the list shows no item; a filtered list refills.
  pessoas.FieldByName("MEDICO").SetAsString("Outro");
  EXPECT_EQ(medico.currentIndex(), -1);
  medicos.SetFilter("CRM = '111'");
  medicos.SetFiltered(true);
  EXPECT_EQ(medico.count(), 1);
  pessoas.Cancel();
}

}  // namespace
