/*
 * Tests the phrase tree, first as TArvoreFrases alone and then inside the report window
 * TpFrmLaudo, together with the report text itself. A text travels from the editor to
 * dm.pTableErgometrias when the window closes, reaches the database with ApplyUpdates, and comes
 * back into the dataset through Abre. Tests therefore insert phrases first, then call NovaArvore
 * or CriaExame so that the datasets see them, and after that build the window. Linhas and
 * LaudoGravado read the database, while Nomes reads the tree in memory, so comparing them shows
 * whether the two agree. The filter and Tag of dm.pTableFrases, the flag ArvoreNaoCarregada and
 * pServicosConsole are shared state that outlives a single window.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "ArvoreFrases.h"
#include "BaseRelatorio.h"
#include "BlocosSecoes.h"
#include "DBRichEditDVL.h"
#include "Dialogs.h"
#include "FormatacaoTexto.h"
#include "FrmFraseLaudo20.h"
#include "Impressoras.h"
#include "RtfEscritor.h"
#include "RtfLeitor.h"
#include "ServicosConsole.h"
#include "SettingsStore.h"
#include "frmBibliotecaDuasLinhas.h"
#include "frmLaudo20.h"

namespace {

// Types a text with accents as key events carrying their characters.
void DigitaLaudo(QWidget* alvo, const QString& texto) {
  // The key code is unknown, so the editor has to insert the event's text. The loop goes by QChar,
  // which suits accented letters; a character stored as a surrogate pair would arrive as two
  // separate key presses.
  for (const QChar c : texto) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(alvo, &release);
  }
}

// Stands in for the console: closing the exam does nothing, and the exam mode is whatever the test
// has put in modo.
class ConsoleLaudoTeste : public TServicosConsole {
 public:
  void FechaExame() override {}
  int ModoDoExame() const override { return modo; }
  int modo = 0;
};

// A patient with one exam (and its DICOM row when asked), the report phrases filtered.
class LaudoTest : public BaseRelatorio {
 protected:
  // The base must come first because it opens the data module. The flag is static and a window
  // shown by an earlier test leaves it false, so it is set again to make the next window load its
  // tree from the new database.
  void SetUp() override {
    BaseRelatorio::SetUp();
    TpFrmLaudo::ArvoreNaoCarregada = true;
    pServicosConsole = &console;
  }
  // The console is a member of the fixture, so the global pointer is cleared before the object
  // goes away.
  void TearDown() override {
    pServicosConsole = nullptr;
    BaseRelatorio::TearDown();
  }

  // Builds the smallest exam that the window can open. A null laudo is stored as NULL, and an
  // invalid statusDicom means that no DICOMDATA row is created. The patient is inserted before the
  // exam, and the exam before its ergometry, as the later rows carry the numbers of the earlier
  // ones. The tables are reopened last so that they see these rows.
  void CriaExame(const QByteArray& laudo = {}, QVariant statusDicom = {}) {
    Executa(
        "INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO)"
        " VALUES ('Maria da Conceição', ?, 1, 'Feminino', 'R1')",
        {QDate(1970, 5, 1)});
    Executa(
        "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (1, 'ERGOMETRIA', 1, ?)",
        {QDate(2024, 6, 15)});
    // isNull distinguishes QByteArray() from an empty but non-null array. The variant built from
    // the metatype is a null that still carries the byte array type for the parameter.
    Executa("INSERT INTO ERGOMETRIAS (NUMEROEXAME, LAUDO) VALUES (1, ?)",
            {laudo.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(laudo)});
    if (statusDicom.isValid())
      Executa("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME) VALUES (1, ?)", {statusDicom});
    Abre();
    Reabre(dm.pTableFrases);
  }
  // Closes from the exam's own tables up to the patients and opens in the opposite order, so the
  // patient and exam rows are there when the exam's tables need them. Changes not yet applied to
  // the database do not come back, which is why tests call ApplyUpdates first.
  void Abre() {
    dm.FechaTabelasDoExame();
    dm.pTableExames.Close();
    dm.pTablePacientes.Close();
    dm.pTablePacientes.Open();
    dm.pTableExames.Open();
    dm.AbreTabelasDoExame();
  }
  // Writes to the database alone. The dataset sees the row after NovaArvore, CriaExame or Reabre
  // has reopened the table. An empty mnemonico makes the placeholder row that represents a group
  // without phrases.
  void Frase(const QString& grupo, const QString& mnemonico, const QString& supergrupo = "Laudo") {
    Executa("INSERT INTO FRASES (GRUPO, MNEMONICO, SUPERGRUPO) VALUES (?, ?, ?)",
            {grupo, mnemonico, supergrupo});
  }
  // The report rows in key order as "GRUPO/MNEMONICO" ("+" when TEXTO is set).
  QStringList Linhas() {
    // Reads the database and not the dataset, so a change still pending in memory does not show
    // here. A placeholder row appears as "Grupo1/", and a phrase with stored text as
    // "Grupo1/Frase1+".
    QStringList linhas;
    for (const QVariantList& l :
         dm.pDatabaseTolvex->Consulta("SELECT GRUPO, MNEMONICO, TEXTO FROM FRASES WHERE SUPERGRUPO = 'Laudo' "
                                      "ORDER BY GRUPO, MNEMONICO"))
      linhas << l[0].toString() + "/" + l[1].toString() + (l[2].isNull() ? "" : "+");
    return linhas;
  }
  // Gives the groups in the order the tree holds them, for example "Grupo1(Frase1,Frase2)" or
  // "Grupo2()". This order can differ from the key order used by Linhas.
  QStringList Nomes(const TArvoreFrases& arvore) {
    QStringList nomes;
    for (const TGrupoFrases& g : arvore.Grupos()) nomes << g.Nome + "(" + g.Frases.join(',') + ")";
    return nomes;
  }
  // The filter goes on before loading so that the tree takes the report's phrases and not those of
  // other libraries. A second call replaces the tree, and references from the first call become
  // invalid.
  TArvoreFrases& NovaArvore() {
    Reabre(dm.pTableFrases);
    arvore_ = std::make_unique<TArvoreFrases>(dm, "frmLaudo20");
    arvore_->AtivaFiltro();
    arvore_->Carrega();
    return *arvore_;
  }
  static void Mostra(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
  }
  // A missing row and a NULL text both come back as an empty array. Call ApplyUpdates first if the
  // text was just posted by the window.
  QByteArray LaudoGravado() {
    return dm.pDatabaseTolvex->Consulta("SELECT LAUDO FROM ERGOMETRIAS WHERE NUMEROEXAME = 1")
        .value(0)
        .value(0)
        .toByteArray();
  }

  ConsoleLaudoTeste console;
  // As a member of the derived class it is destroyed before dm, which belongs to the base and
  // which the tree was built with.
  std::unique_ptr<TArvoreFrases> arvore_;
};

// Loading an empty library already writes to the database: it creates Grupo1 along with the
// placeholder row that keeps the group alive without phrases.
TEST_F(LaudoTest, BibliotecaVaziaGanhaOGrupo1ComSuaLinhaVazia) {
  TArvoreFrases& arvore = NovaArvore();
  EXPECT_EQ(Nomes(arvore), QStringList{"Grupo1()"});
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/"});
}

// New groups take the lowest free number. With Grupo1 and Grupo3 present, the first call fills the
// gap with Grupo2 and the second gives Grupo4.
TEST_F(LaudoTest, NomesDeGrupoLivresEmTodasAsBibliotecas) {
  Frase("Grupo1", "");
  Frase("Grupo3", "");
  TArvoreFrases& arvore = NovaArvore();
  EXPECT_EQ(arvore.Grupos()[arvore.CriaGrupo()].Nome, "Grupo2");
  EXPECT_EQ(arvore.Grupos()[arvore.CriaGrupo()].Nome, "Grupo4");
  // Another library's group holds the key's GRUPO as well.
  Frase("Grupo5", "x", "Indicação");
  // The tree looks for used names in the dataset, so the row written by SQL has to be loaded
  // first. Grupo5 belongs to another library and does not show in this tree, yet it is skipped and
  // the new group becomes Grupo6.
  Reabre(dm.pTableFrases);
  EXPECT_EQ(arvore.Grupos()[arvore.CriaGrupo()].Nome, "Grupo6");
  // New groups go to the end of the tree, after Grupo3, while the rows below come in key order.
  EXPECT_EQ(Nomes(arvore), (QStringList{"Grupo1()", "Grupo3()", "Grupo2()", "Grupo4()", "Grupo6()"}));
  EXPECT_EQ(Linhas(), (QStringList{"Grupo1/", "Grupo2/", "Grupo3/", "Grupo4/", "Grupo6/"}));
}

// Covers the rule that a group has a placeholder row exactly while it has no phrases: the first
// phrase renames that row, and deleting the last phrase turns it back into the placeholder.
TEST_F(LaudoTest, PrimeiraFraseUsaALinhaVaziaEAUltimaADevolve) {
  TArvoreFrases& arvore = NovaArvore();
  // CriaFrase returns the phrase's index within the group, so the first gives 0 and the second 1.
  // After the first there is still a single row, which shows that the placeholder was reused.
  ASSERT_EQ(arvore.CriaFrase(0), 0);
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/Frase1"});
  ASSERT_EQ(arvore.CriaFrase(0), 1);
  EXPECT_EQ(Nomes(arvore), QStringList{"Grupo1(Frase1,Frase2)"});
  // Gives Frase2 a text so that its later return to a placeholder can be seen to clear it:
  // "Grupo1/Frase2+" must become "Grupo1/" without the plus sign.
  Executa("UPDATE FRASES SET TEXTO = 'x' WHERE MNEMONICO = 'Frase2'");
  Reabre(dm.pTableFrases);

  respostas.Responde(IDYES);
  ASSERT_TRUE(arvore.ApagaFrase(0, 0));  // not the last: the row goes
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/Frase2+"});
  respostas.Responde(IDNO);
  EXPECT_FALSE(arvore.ApagaFrase(0, 0));
  respostas.Responde(IDYES);
  ASSERT_TRUE(arvore.ApagaFrase(0, 0));  // the last: its row is the placeholder again, text cleared
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/"});
  // Three deletions were tried and answered yes, no, yes. Creating phrases asks nothing, so the
  // first question is the one about Frase1.
  ASSERT_EQ(respostas.Perguntas().size(), 3);
  const PerguntaDialogo& p = respostas.Perguntas()[0];
  EXPECT_EQ(p.texto,
            "A Frase Frase1 está prestes a ser Excluída.\nUma vez Excluída, não poderá mais ser utilizada.\n"
            "Confirma a Exclusão da Frase Frase1 ?");
  EXPECT_EQ(p.titulo, "Confirmar Exclusão de Frase");
  EXPECT_EQ(p.botoes, MB_YESNO);
  // No is the default button, so an Enter pressed by mistake does not delete the phrase.
  EXPECT_EQ(p.padrao, IDNO);

  respostas.Limpa();
  ASSERT_TRUE(arvore.ApagaGrupo(0));  // without phrases: nothing asked
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_EQ(Linhas(), QStringList());
  EXPECT_TRUE(arvore.Grupos().isEmpty());
}

// First tries the names that must be refused, then renames a phrase, a group with phrases and an
// empty group.
TEST_F(LaudoTest, RenomearRecusaNomesEmUsoERenomeiaOGrupoInteiro) {
  Frase("Grupo1", "Frase1");
  Frase("Grupo1", "Frase2");
  Frase("Grupo2", "");
  Frase("Indicação", "Indicação 1", "Indicação");
  TArvoreFrases& arvore = NovaArvore();
  struct Caso {
    int grupo, frase;
    QString nome, mensagem, titulo;
  };
  // A frase of -1 marks a group rename. Giving an item its own current name is refused like any
  // other name in use, as the first and fourth cases show. "Indicação" is a group of another
  // library, so group names are compared beyond this tree.
  for (const Caso& c : {
           Caso{0, 0, "Frase1", "Já existe uma Frase com o nome Frase1 neste Grupo de Frases.", "Atenção!"},
           Caso{0, 0, "Frase2", "Já existe uma Frase com o nome Frase2 neste Grupo de Frases.", "Atenção!"},
           Caso{1, -1, "Grupo1", "Já existe um Grupo de Frases com o nome Grupo1", "Advertência!"},
           Caso{0, -1, "Grupo1", "Já existe um Grupo de Frases com o nome Grupo1", "Advertência!"},
           Caso{1, -1, "Indicação", "Já existe um Grupo de Frases com o nome Indicação", "Advertência!"},
       }) {
    respostas.Limpa();
    const bool ok =
        c.frase >= 0 ? arvore.RenomeiaFrase(c.grupo, c.frase, c.nome) : arvore.RenomeiaGrupo(c.grupo, c.nome);
    EXPECT_FALSE(ok) << c.nome.toStdString();
    ASSERT_EQ(respostas.Perguntas().size(), 1);
    EXPECT_EQ(respostas.Perguntas()[0].texto, c.mensagem);
    EXPECT_EQ(respostas.Perguntas()[0].titulo, c.titulo);
  }
  // An empty name is refused as well. It would look like the placeholder row, whose mnemonic is
  // blank.
  EXPECT_FALSE(arvore.RenomeiaFrase(0, 0, ""));
  respostas.Limpa();
  ASSERT_TRUE(arvore.RenomeiaFrase(0, 1, "Conclusão"));
  // Renaming a group has to change its rows together, since GRUPO is stored on each phrase. For
  // the empty group the placeholder row is what carries the new name.
  ASSERT_TRUE(arvore.RenomeiaGrupo(0, "Esforço"));
  ASSERT_TRUE(arvore.RenomeiaGrupo(1, "Vazio"));
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  // A renamed phrase keeps its place in the tree, so Conclusão stays second there although it
  // sorts first among the rows.
  EXPECT_EQ(Nomes(arvore), (QStringList{"Esforço(Frase1,Conclusão)", "Vazio()"}));
  EXPECT_EQ(Linhas(), (QStringList{"Esforço/Conclusão", "Esforço/Frase1", "Vazio/"}));
}

// MoveFrase returns the phrase's index in the target group, or -1 when it refuses. Moving also
// exchanges placeholders: the target's blank row disappears when a phrase arrives, and the source
// gets one when its last phrase leaves.
TEST_F(LaudoTest, MoverLevaAFraseEDeixaOGrupoDeOrigemComSuaLinhaVazia) {
  Frase("Grupo1", "Frase1");
  Frase("Grupo2", "");
  Frase("Grupo3", "Frase1");
  TArvoreFrases& arvore = NovaArvore();
  EXPECT_EQ(arvore.MoveFrase(0, 0, 0), -1);  // its own group
  EXPECT_EQ(arvore.MoveFrase(0, 0, 2), -1);  // a phrase of that name is there
  EXPECT_EQ(respostas.Textos(), (QStringList{"Já existe uma Frase com o nome Frase1 no Grupo Grupo1",
                                             "Já existe uma Frase com o nome Frase1 no Grupo Grupo3"}));
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Atenção!");
  EXPECT_EQ(Linhas(), (QStringList{"Grupo1/Frase1", "Grupo2/", "Grupo3/Frase1"}));
  ASSERT_EQ(arvore.MoveFrase(0, 0, 1), 0);
  EXPECT_EQ(Nomes(arvore), (QStringList{"Grupo1()", "Grupo2(Frase1)", "Grupo3(Frase1)"}));
  EXPECT_EQ(Linhas(), (QStringList{"Grupo1/", "Grupo2/Frase1", "Grupo3/Frase1"}));
}

// A row the database refuses undoes the whole change: rows, dataset and tree.
TEST_F(LaudoTest, LinhaRecusadaDesfazTodaAMudanca) {
  Frase("Grupo1", "Frase1");
  Frase("Grupo1", "Frase2");
  Frase("Grupo2", "");
  Executa("CREATE EXCEPTION RECUSA_FRASE 'recusada'");
  // The trigger lets part of a change through before it refuses. Renaming Grupo1 to "Novo"
  // succeeds for Frase1 and fails at Frase2, so the first row has to be rolled back. The move
  // fails because it writes a row with GRUPO 'Grupo2'.
  Executa(
      "CREATE TRIGGER RECUSA_FRASE_TG FOR FRASES BEFORE UPDATE AS BEGIN"
      " IF (NEW.MNEMONICO = 'Frase2' OR NEW.GRUPO = 'Grupo2') THEN EXCEPTION RECUSA_FRASE; END");
  TArvoreFrases& arvore = NovaArvore();
  EXPECT_FALSE(arvore.RenomeiaGrupo(0, "Novo"));
  EXPECT_EQ(arvore.MoveFrase(0, 0, 1), -1);
  ASSERT_EQ(errosBD.size(), 2);
  // Two database errors are expected here, one for each refused change. They must be removed from
  // the list because TearDown fails the test if any remain.
  errosBD.clear();
  EXPECT_EQ(Nomes(arvore), (QStringList{"Grupo1(Frase1,Frase2)", "Grupo2()"}));
  EXPECT_EQ(Linhas(), (QStringList{"Grupo1/Frase1", "Grupo1/Frase2", "Grupo2/"}));
  TClientDataSet& frases = dm.pTableFrases;
  // No pending change may stay in the dataset, or the next save would send the refused rows again.
  // The walk below checks the rows in memory, apart from those in the database.
  EXPECT_EQ(frases.ChangeCount(), 0);
  QStringList naMemoria;
  for (frases.First(); !frases.Eof(); frases.Next())
    naMemoria << frases.FieldByName("GRUPO").AsString() + "/" + frases.FieldByName("MNEMONICO").AsString();
  EXPECT_EQ(naMemoria, (QStringList{"Grupo1/Frase1", "Grupo1/Frase2", "Grupo2/"}));
  // The tree goes on working afterwards.
  ASSERT_TRUE(arvore.RenomeiaFrase(0, 0, "Outra"));
  EXPECT_EQ(Linhas(), (QStringList{"Grupo1/Frase2", "Grupo1/Outra", "Grupo2/"}));
}

TEST(LaudoPapel, RolagemHorizontalELarguraDoTexto) {
  struct Caso {
    int x, posicao, largura, maximo, esperado;
  };
  // The right side scrolls to x - w + 60 and the left side to x - 30, both limited to the range
  // from 0 to the maximum. For instance 520 - 600 + 60 = -20 becomes 0, 1000 - 600 + 60 = 460
  // becomes 300, and 10 - 30 = -20 becomes 0.
  for (const Caso& c : {
           Caso{500, 0, 600, 300, 0},      // inside
           Caso{520, 0, 600, 300, 0},      // past the right margin, clamped to 0
           Caso{600, 0, 600, 300, 60},     // past the right margin: x - w + 60
           Caso{1000, 0, 600, 300, 300},   // clamped to the maximum
           Caso{40, 100, 600, 300, 10},    // before the left margin: x - 30
           Caso{10, 100, 600, 300, 0},     // clamped to 0
           Caso{130, 100, 600, 300, 100},  // x = p + 30 stays
       })
    EXPECT_EQ(AjustaBarrasDeRolagem(c.x, c.posicao, c.largura, c.maximo), c.esperado)
        << c.x << " " << c.posicao;
  EXPECT_EQ(LarguraEditorPixels(186, 96), 707);
  // The report box's text area, 183.3 mm, down to whole twelfths of an inch.
  EXPECT_EQ(LarguraLinhaLaudoTwips(), 10320);
}

// With a printer installed the editor breaks its lines at the printed line's width.
TEST_F(LaudoTest, ImpressoraDefineALarguraDaLinha) {
  TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
  // The data module's printer context is dropped after each change of backend, so that the window
  // does not measure with one that belongs to the previous printer.
  dm.ApagaDCImpressora();
  CriaExame();
  {
    TpFrmLaudo laudo;
    EXPECT_EQ(laudo.pDBRichEditLaudo->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The line width is converted from twips to pixels: at 96 dpi, 10320 * 96 / 1440 = 688. The
    // document's margin is added on both sides because the wrap width includes it, and without it
    // the lines would break earlier than on paper.
    EXPECT_EQ(laudo.pDBRichEditLaudo->lineWrapColumnOrWidth(),
              10320 * laudo.logicalDpiX() / 1440 + 2 * laudo.pDBRichEditLaudo->document()->documentMargin());
    EXPECT_TRUE(laudo.pDBRichEditLaudo->document()->useDesignMetrics());
  }
  // The window has been destroyed by the end of the block above, so the backend is removed with no
  // editor still using it. Other tests then start without a printer.
  TImpressora::Instancia().InstalaBackend(nullptr);
  dm.ApagaDCImpressora();
}

// Walks through the window's texts and states: the title, the menu captions that name the selected
// node, the delete message, and the limits of the font size box.
TEST_F(LaudoTest, JanelaMostraArvoreMenusEMensagens) {
  Frase("Grupo1", "Frase1");
  Frase("Grupo2", "");
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  EXPECT_EQ(laudo.windowTitle(), "Laudo - Maria da Conceição");
  QTreeWidget* arvore = laudo.pArvoreFrases;
  ASSERT_EQ(arvore->topLevelItemCount(), 2);
  // Showing the first window clears the static flag, which records that the tree has been loaded.
  EXPECT_FALSE(TpFrmLaudo::ArvoreNaoCarregada);

  laudo.AtualizaMenuArvore();  // no selection: the first node
  EXPECT_EQ(arvore->currentItem()->text(0), "Grupo1");
  EXPECT_EQ(laudo.pMenuItemCriarFrase->text(), "Criar nova &Frase para o Grupo Grupo1");
  EXPECT_EQ(laudo.pMenuItemDeletar->text(), "&Deletar Grupo Grupo1");
  // A group that still has phrases cannot be deleted, so its item is disabled. Inserting and
  // viewing need a phrase and are disabled for any group.
  EXPECT_FALSE(laudo.pMenuItemDeletar->isEnabled());
  EXPECT_FALSE(laudo.pMenuItemInserirFrase->isEnabled());
  EXPECT_FALSE(laudo.pMenuItemObservar->isEnabled());
  arvore->setCurrentItem(arvore->topLevelItem(0)->child(0));
  laudo.AtualizaMenuArvore();
  EXPECT_EQ(laudo.pMenuItemInserirFrase->text(), "Inserir Frase Frase1 no &Texto");
  EXPECT_EQ(laudo.pMenuItemObservar->text(), "&Observar Conteúdo da Frase Frase1");
  EXPECT_EQ(laudo.pMenuItemDeletar->text(), "&Deletar Frase Frase1");
  EXPECT_TRUE(laudo.pMenuItemDeletar->isEnabled());
  EXPECT_TRUE(laudo.pMenuItemInserirFrase->isEnabled());
  laudo.DesabilitaAtualizarArvore();
  EXPECT_FALSE(laudo.pMenuItemAtualizaArvore->isEnabled());
  laudo.HabilitaAtualizarArvore();
  EXPECT_TRUE(laudo.pMenuItemAtualizaArvore->isEnabled());

  // Delete on a group with phrases.
  arvore->setCurrentItem(arvore->topLevelItem(0));
  arvore->setFocus();
  // The key reaches the deletion code without passing through the disabled menu item, so the
  // refusal must also be made there, with a message.
  QTest::keyClick(arvore, Qt::Key_Delete);
  EXPECT_EQ(respostas.Textos(), QStringList{"O Grupo Grupo1 possui Frases.\n"});
  EXPECT_EQ(respostas.Perguntas().value(0).titulo, "Atenção");

  // Font size box: 6 to 30.
  QLineEdit* tamanho = laudo.pFormatacao->pEditTamanhoFonte;
  // The limits themselves are accepted, their neighbours 5 and 31 are not, and text that is no
  // number gets the same message as a size out of range.
  for (const auto& [texto, aceito] :
       {std::pair<QString, bool>{"5", false}, {"31", false}, {"abc", false}, {"6", true}, {"30", true}}) {
    respostas.Limpa();
    tamanho->setFocus();
    tamanho->selectAll();
    QTest::keyClicks(tamanho, texto);
    // Moving the focus to the report is what applies the typed size. Either the message appears,
    // or the caret's format takes the size.
    laudo.pDBRichEditLaudo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(respostas.Textos(),
              aceito ? QStringList() : QStringList{"O tamanho da fonte deve estar entre 6 e 30"})
        << texto.toStdString();
    if (aceito) {
      EXPECT_EQ(laudo.pDBRichEditLaudo->textCursor().charFormat().fontPointSize(), texto.toInt());
    }
  }
  // Enter applies the size at once, the focus staying in the box; out of range it says so.
  for (const auto& [texto, aceito] : {std::pair<QString, bool>{"14", true}, {"31", false}}) {
    respostas.Limpa();
    tamanho->setFocus();
    tamanho->selectAll();
    QTest::keyClicks(tamanho, texto);
    QTest::keyClick(tamanho, Qt::Key_Return);
    EXPECT_EQ(respostas.Textos(),
              aceito ? QStringList() : QStringList{"O tamanho da fonte deve estar entre 6 e 30"})
        << texto.toStdString();
    EXPECT_EQ(laudo.pDBRichEditLaudo->textCursor().charFormat().fontPointSize(), 14) << texto.toStdString();
    EXPECT_TRUE(tamanho->hasFocus());
  }
  laudo.pDBRichEditLaudo->setFocus();
  QApplication::processEvents();
  laudo.close();
}

// Edits a phrase in its dialog and then inserts it into the report, checking that the bold format
// travels with it and does not spread to the text around it.
TEST_F(LaudoTest, FraseEditadaEInseridaComSeuFormato) {
  Frase("Grupo1", "Frase1");
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  QTreeWidget* arvore = laudo.pArvoreFrases;
  arvore->setCurrentItem(arvore->topLevelItem(0)->child(0));
  QString titulo;
  RoteiroModal roteiro({[&](QWidget* janela) {
    auto* dialogo = qobject_cast<TpFrmFraseLaudo*>(janela);
    ASSERT_NE(dialogo, nullptr);
    titulo = dialogo->windowTitle();
    // Bold is switched on before typing, so it applies to the characters that follow.
    dialogo->pFormatacao->pBotaoNegrito->click();
    DigitaLaudo(dialogo->pDBRichEditFrase, "Função preservada");
    dialogo->pBotaoOk->click();
  }});
  laudo.ObservarConteudo();
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(titulo, "Frase: Frase1      Grupo: Grupo1");
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/Frase1+"});

  // Into the report between two words, by the Right arrow on the phrase.
  QTest::keyClicks(laudo.pDBRichEditLaudo, "Antes depois");
  QTextCursor cursor = laudo.pDBRichEditLaudo->textCursor();
  // Position 6 lies just after "Antes ". The phrase has 17 characters, so the caret must end at 6
  // + 17 = 23, behind the inserted text.
  cursor.setPosition(6);
  laudo.pDBRichEditLaudo->setTextCursor(cursor);
  arvore->setFocus();
  QTest::keyClick(arvore, Qt::Key_Right);
  EXPECT_EQ(laudo.pDBRichEditLaudo->toPlainText(), "Antes Função preservadadepois");
  QTextCursor leitura(laudo.pDBRichEditLaudo->document());
  // charFormat describes the character before the cursor. Position 8 therefore looks at the second
  // letter of the inserted phrase, and position 3 at a letter of "Antes".
  leitura.setPosition(8);
  EXPECT_EQ(leitura.charFormat().fontWeight(), QFont::Bold);
  leitura.setPosition(3);
  EXPECT_NE(leitura.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(laudo.pDBRichEditLaudo->textCursor().position(), 23);
  laudo.close();
}

// Opening the window puts both tables in edit state, so closing has to decide between cancelling
// and posting. Without a change it cancels, which keeps the stored bytes from being rewritten in
// this program's own RTF.
TEST_F(LaudoTest, FecharSemAlterarCancelaEGravadoVoltaIgual) {
  // A stored text in another writer's style: opened and closed untouched, its bytes stay.
  const QByteArray original =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Fun\\'e7\\'e3o preservada, \\u8805? 50 %\\par}";
  CriaExame(original, 1);
  {
    TpFrmLaudo laudo;
    Mostra(laudo);
    EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm.pTableDICOMData.State(), TDataSetState::dsEdit);
    EXPECT_EQ(laudo.pDBRichEditLaudo->toPlainText(), "Função preservada, ≥ 50 %");
    laudo.close();
  }
  EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 0);
  EXPECT_EQ(dm.pTableDICOMData.State(), TDataSetState::dsBrowse);
  // With no change pending there is nothing to send, and the comparison below shows that the
  // database still holds the original bytes.
  dm.pTableErgometrias.ApplyUpdates(0);
  EXPECT_EQ(LaudoGravado(), original);

  // Written, saved with the exam and reopened: the same document.
  QByteArray escrito;
  {
    TpFrmLaudo laudo;
    Mostra(laudo);
    laudo.pDBRichEditLaudo->moveCursor(QTextCursor::End);
    laudo.pFormatacao->pBotaoItalico->click();
    DigitaLaudo(laudo.pDBRichEditLaudo, " Conclusão");
    // The RTF is taken before closing and compared with that of the reopened document. Both come
    // from the same writer, so a difference points to something lost on the way through the
    // dataset and the database.
    escrito = EscreveRTF(laudo.pDBRichEditLaudo->document());
    laudo.close();
  }
  EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), 1);
  dm.pTableErgometrias.ApplyUpdates(0);
  dm.pTableDICOMData.ApplyUpdates(0);
  // Reloads from the database, so the next window cannot simply show what was left in memory.
  Abre();
  TpFrmLaudo laudo;
  Mostra(laudo);
  EXPECT_EQ(EscreveRTF(laudo.pDBRichEditLaudo->document()), escrito);
  EXPECT_TRUE(laudo.pDBRichEditLaudo->toPlainText().endsWith("50 % Conclusão"));
  laudo.close();
}

// A changed text is posted on closing, and the DICOM status follows whether the report has text.
TEST_F(LaudoTest, FecharAlteradoPostaEMarcaOStatusDicom) {
  struct Caso {
    int status;
    QString texto;
    int esperado;
    int modo;
    bool salvar;
  };
  // Status 0 becomes 1 when text is written, and 1 goes back to 0 when the report is emptied,
  // while 2 is left as it is. The callback that enables saving is called for exam modes 20 and 30
  // but not for 10.
  for (const Caso& c :
       {Caso{0, "Normal", 1, 20, true}, Caso{1, "", 0, 30, true}, Caso{2, "Normal", 2, 10, false}}) {
    // The rows of the previous round use the same numbers, so they are removed first, the
    // dependent tables before the exam and the patient.
    Executa("DELETE FROM DICOMDATA");
    Executa("DELETE FROM ERGOMETRIAS");
    Executa("DELETE FROM EXAMES");
    Executa("DELETE FROM PACIENTES");
    CriaExame("{\\rtf1 x\\par}", c.status);
    console.modo = c.modo;
    bool salvar = false;
    TpFrmLaudo laudo;
    laudo.HabilitaSalvarConsole = [&salvar] { salvar = true; };
    Mostra(laudo);
    laudo.pDBRichEditLaudo->selectAll();
    // Typing an empty string would send no key and leave the old text in place, so the selected
    // text is removed with Delete.
    if (c.texto.isEmpty())
      QTest::keyClick(laudo.pDBRichEditLaudo, Qt::Key_Delete);
    else
      QTest::keyClicks(laudo.pDBRichEditLaudo, c.texto);
    laudo.close();
    EXPECT_EQ(dm.pTableErgometrias.State(), TDataSetState::dsBrowse);
    // The text is posted to the dataset and waits there as one pending change; the database
    // receives it with ApplyUpdates.
    EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);
    EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), c.esperado) << c.status;
    EXPECT_EQ(salvar, c.salvar) << c.modo;
  }
}

// The report's plain text as stored in the database.
QString TextoGravado(const QByteArray& laudo) {
  QTextDocument documento;
  // Returns a visible marker for a text that cannot be read, so that a comparison does not mistake
  // a reading failure for an empty report.
  if (!LeRTF(laudo, &documento)) return "<ilegível>";
  return documento.toPlainText();
}

// A phrase put in with the Right arrow moves the focus to the tree: the text is kept
// as modified, posted by "Sair" and stored with the exam's save; the DICOM status follows.
TEST_F(LaudoTest, FraseInseridaPelaSetaEGravadaAoSair) {
  Frase("Grupo1", "Frase1");
  // No WHERE is needed as the phrase above is the only row in the table at this point; the window
  // is created afterwards.
  Executa("UPDATE FRASES SET TEXTO = ?", {QByteArray("{\\rtf1 Teste m\\'e1ximo sem altera\\'e7\\'f5es.\\par}")});
  CriaExame(QByteArray(), 0);
  TpFrmLaudo laudo;
  Mostra(laudo);
  QTreeWidget* arvore = laudo.pArvoreFrases;
  arvore->setCurrentItem(arvore->topLevelItem(0)->child(0));
  arvore->setFocus();
  QTest::keyClick(arvore, Qt::Key_Right);
  // The focus has to stay in the tree after an insertion, otherwise the second Right arrow would
  // move the caret in the report and not insert the phrase again.
  EXPECT_EQ(QApplication::focusWidget(), arvore);
  QTest::keyClick(arvore, Qt::Key_Right);  // the next Right arrow inserts again
  laudo.pToolbarButtonSair->click();
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);
  EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), 1);
  dm.pTableErgometrias.ApplyUpdates(0);
  dm.pTableDICOMData.ApplyUpdates(0);
  // The two insertions follow each other directly, with no space or line break added between them.
  EXPECT_EQ(TextoGravado(LaudoGravado()).toStdString(),
            "Teste máximo sem alterações.Teste máximo sem alterações.");
  EXPECT_EQ(Conta("SELECT DCM_STATUSEXAME FROM DICOMDATA WHERE NUMEROEXAME = 1"), 1);
}

// The editor that leaves the screen without being closed (hidden and shown again, or stepping aside
// for a question asked over another window) comes back as it was: the typing, its modified state
// and the focus in the tree are kept, and closing it posts the text.
TEST_F(LaudoTest, EscondidoEMostradoDeNovoGuardaODigitado) {
  Frase("Grupo1", "Frase1");
  QWidget outra;
  const struct {
    const char* nome;
    std::function<void(TpFrmLaudo&)> passo;
  } casos[] = {{"escondido e mostrado",
                [](TpFrmLaudo& laudo) {
                  laudo.hide();
                  laudo.show();
                }},
               {"pergunta de outra janela", [&outra](TpFrmLaudo&) {
                  Mostra(outra);
                  // The lambda captures just outra, so it cannot reach the fixture's respostas and
                  // uses a responder of its own for this question.
                  RespondedorFila respostas;
                  MostraMensagem("Deseja realmente sair do Voran?", "Atenção!", MB_YESNO,
                                 IconeDialogo::Pergunta, IDNO, &outra);
                }}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Executa("DELETE FROM ERGOMETRIAS");
    Executa("DELETE FROM EXAMES");
    Executa("DELETE FROM PACIENTES");
    CriaExame();
    // Mode 20 is one of those in which a changed report enables saving, so the callback shows
    // below that closing still recognised the text as changed.
    console.modo = 20;
    bool salvar = false;
    TpFrmLaudo laudo;
    laudo.HabilitaSalvarConsole = [&salvar] { salvar = true; };
    Mostra(laudo);
    DigitaLaudo(laudo.pDBRichEditLaudo, "Exame normal");
    // Puts the focus in the tree before the step, so that the test can tell a restored focus from
    // one that falls back to the editor.
    laudo.pArvoreFrases->setFocus();
    c.passo(laudo);
    EXPECT_TRUE(laudo.isVisible());
    EXPECT_EQ(laudo.pDBRichEditLaudo->toPlainText(), "Exame normal");
    EXPECT_TRUE(laudo.pDBRichEditLaudo->Modified());
    EXPECT_EQ(laudo.focusWidget(), laudo.pArvoreFrases);
    laudo.close();
    // The second window is declared outside the loop and would otherwise stay visible after the
    // round that shows it.
    outra.hide();
    EXPECT_TRUE(salvar);
    EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 1);
    dm.pTableErgometrias.ApplyUpdates(0);
    EXPECT_EQ(TextoGravado(LaudoGravado()).toStdString(), "Exame normal");
  }
}

// Text typed and then left for the tree by a click is stored on closing.
TEST_F(LaudoTest, TextoDigitadoAntesDeClicarNaArvoreEGravado) {
  Frase("Grupo1", "Frase1");
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  DigitaLaudo(laudo.pDBRichEditLaudo, "Exame normal");
  QTreeWidget* arvore = laudo.pArvoreFrases;
  // visualItemRect gives viewport coordinates, so the click has to be sent to the viewport and not
  // to the tree widget. A real click is used because it moves the focus in the way the user does.
  QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {},
                    arvore->visualItemRect(arvore->topLevelItem(0)).center());
  ASSERT_EQ(QApplication::focusWidget(), arvore);
  EXPECT_EQ(laudo.pDBRichEditLaudo->toPlainText(), "Exame normal");
  laudo.close();
  dm.pTableErgometrias.ApplyUpdates(0);
  EXPECT_EQ(TextoGravado(LaudoGravado()).toStdString(), "Exame normal");
}

// Leaving the text for the format controls or the tree keeps its caret, selection and undo history.
TEST_F(LaudoTest, SelecaoEDesfazerSobrevivemAMudancaDeFoco) {
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  TDBRichEditDVL* texto = laudo.pDBRichEditLaudo;
  texto->setFocus();
  DigitaLaudo(texto, "Ritmo sinusal");
  QTextCursor cursor = texto->textCursor();
  cursor.setPosition(6);
  // "Ritmo " takes 6 characters and "sinusal" 7, so the selection runs from 6 to 13. Position 10
  // later reads inside it and position 3 outside it.
  cursor.setPosition(13, QTextCursor::KeepAnchor);  // "sinusal"
  texto->setTextCursor(cursor);

  QLineEdit* tamanho = laudo.pFormatacao->pEditTamanhoFonte;
  tamanho->setFocus();
  EXPECT_EQ(texto->textCursor().selectedText(), "sinusal");
  tamanho->selectAll();
  QTest::keyClicks(tamanho, "20");
  // Leaving the size box applies the 20 to the selection that the editor kept while it had no
  // focus.
  texto->setFocus();
  QTextCursor leitura(texto->document());
  leitura.setPosition(10);
  EXPECT_EQ(leitura.charFormat().fontPointSize(), 20);
  leitura.setPosition(3);
  EXPECT_NE(leitura.charFormat().fontPointSize(), 20);

  // One more trip to the tree and back comes between the change and the undo, so the undo history
  // has to survive it.
  laudo.pArvoreFrases->setFocus();
  texto->setFocus();
  // The size change and the typing are separate undo steps: the first Ctrl+Z restores the size and
  // keeps the text, and the second removes the text typed.
  QTest::keyClick(texto, Qt::Key_Z, Qt::ControlModifier);  // the size change
  leitura.setPosition(10);
  EXPECT_NE(leitura.charFormat().fontPointSize(), 20);
  QTest::keyClick(texto, Qt::Key_Z, Qt::ControlModifier);  // the typing
  EXPECT_EQ(texto->toPlainText(), "");
  laudo.close();
}

// A stored report that cannot be read stays as it is: no phrase and no format goes into the
// read-only notice, and closing keeps the stored bytes.
TEST_F(LaudoTest, LaudoIlegivelRecusaFraseEFormato) {
  // The closing brace is missing, so the reader rejects the text. The window then shows a notice
  // in its place, and that notice must never be saved over the report.
  const QByteArray truncado = "{\\rtf1\\ansi Conclus\\'e3o: exame";
  Frase("Grupo1", "Frase1");
  Executa("UPDATE FRASES SET TEXTO = ?", {QByteArray("{\\rtf1 Normal.\\par}")});
  CriaExame(truncado, 0);
  TpFrmLaudo laudo;
  Mostra(laudo);
  TDBRichEditDVL* texto = laudo.pDBRichEditLaudo;
  ASSERT_TRUE(texto->Ilegivel());
  QTreeWidget* arvore = laudo.pArvoreFrases;
  arvore->setCurrentItem(arvore->topLevelItem(0)->child(0));
  arvore->setFocus();
  QTest::keyClick(arvore, Qt::Key_Right);
  // Drops the phrase on the editor, a second way of inserting that has to respect the notice just
  // as the Right arrow does.
  laudo.FimDoArraste(texto, QPoint(5, 5));
  EXPECT_EQ(texto->toPlainText().toStdString(), TDBRichEditDVL::TextoIlegivel);
  texto->selectAll();
  laudo.pFormatacao->pBotaoNegrito->click();
  EXPECT_FALSE(texto->document()->isModified());
  EXPECT_NE(texto->textCursor().charFormat().fontWeight(), QFont::Bold);
  laudo.pToolbarButtonSair->click();
  // Nothing is pending and the status remains 0, so neither the insertion attempts nor the bold
  // button counted as an edit.
  EXPECT_EQ(dm.pTableErgometrias.ChangeCount(), 0);
  EXPECT_EQ(dm.pTableDICOMData.FieldByName("DCM_STATUSEXAME").AsInteger(), 0);
  EXPECT_EQ(LaudoGravado(), truncado);
}

// "Fonte" offers the selection's colour and gives the selection the colour chosen, which is stored.
TEST_F(LaudoTest, FonteComCorAplicaASelecao) {
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  TDBRichEditDVL* texto = laudo.pDBRichEditLaudo;
  DigitaLaudo(texto, "Teste positivo");
  QTextCursor cursor = texto->textCursor();
  cursor.setPosition(6);
  // "Teste " takes 6 characters and "positivo" 8, so the selection runs from 6 to 14.
  cursor.setPosition(14, QTextCursor::KeepAnchor);
  texto->setTextCursor(cursor);
  RespostaTeste vermelho;
  // The answer is queued before the click, because the font dialog takes it while the click is
  // still being handled.
  vermelho.cor = clRed;
  respostas.Responde(vermelho);
  laudo.pFormatacao->pBotaoFonte->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].tipo, PerguntaDialogo::Tipo::Fonte);
  // Text without a colour of its own is offered as black.
  EXPECT_EQ(respostas.Perguntas()[0].cor, clBlack);
  EXPECT_EQ(texto->textCursor().selectedText(), "positivo");
  laudo.close();
  dm.pTableErgometrias.ApplyUpdates(0);
  QTextDocument gravado;
  ASSERT_TRUE(LeRTF(LaudoGravado(), &gravado));
  QTextCursor leitura(&gravado);
  leitura.setPosition(10);
  EXPECT_EQ(leitura.charFormat().foreground().color(), QColor(Qt::red));
  leitura.setPosition(3);
  // The word outside the selection must have no colour property at all, not merely black: the
  // colour is stored just where it was applied.
  EXPECT_FALSE(leitura.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

// Renaming in place and dropping a phrase on the tree, as the user does them.
TEST_F(LaudoTest, RenomearNoLugarEArrastarNaArvore) {
  Frase("Grupo1", "Frase1");
  Frase("Grupo2", "");
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  QTreeWidget* arvore = laudo.pArvoreFrases;
  // Renames through the menu item, which opens an editor inside the tree. Events are processed so
  // that the name is committed, and the closed editor is then deleted, because the next call would
  // otherwise find it again.
  const auto renomeia = [&](QTreeWidgetItem* item, const QString& nome) {
    arvore->setCurrentItem(item);
    laudo.pMenuItemRenomear->trigger();
    auto* editor = arvore->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, nome);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  renomeia(arvore->topLevelItem(0)->child(0), "Frase1");  // unchanged name confirmed
  EXPECT_EQ(respostas.Textos(), QStringList{"Já existe uma Frase com o nome Frase1 neste Grupo de Frases."});
  // The group keeps its position 1 in the tree after being renamed, although "Final" now sorts
  // before Grupo1 in the rows.
  renomeia(arvore->topLevelItem(1), "Final");
  EXPECT_EQ(arvore->topLevelItem(1)->text(0), "Final");
  EXPECT_EQ(Linhas(), (QStringList{"Final/", "Grupo1/Frase1"}));

  // Dropped on the other group's node: moved, the source group keeps its placeholder.
  arvore->setCurrentItem(arvore->topLevelItem(0)->child(0));
  // Calls the end of the drag directly with the centre of the target node, so the test depends on
  // no real drag and drop. The tree then selects the phrase in its new group.
  laudo.FimDoArraste(arvore, arvore->visualItemRect(arvore->topLevelItem(1)).center());
  EXPECT_EQ(arvore->topLevelItem(0)->childCount(), 0);
  ASSERT_EQ(arvore->topLevelItem(1)->childCount(), 1);
  EXPECT_EQ(arvore->currentItem()->text(0), "Frase1");
  EXPECT_EQ(Linhas(), (QStringList{"Final/Frase1", "Grupo1/"}));
  laudo.close();
}

// Clipboard buttons follow the selection, the tree column follows the mouse on its frame, an
// empty tree leaves only the group and refresh items, and the toolbar positions are kept.
TEST_F(LaudoTest, BarraEColunaDaArvoreSeguemOUsuario) {
  // No phrases are inserted, so the window's tree consists of the Grupo1 that loading creates.
  // That is what lets its deletion further down leave the tree empty.
  CriaExame();
  {
    TpFrmLaudo laudo;
    Mostra(laudo);
    QTest::keyClicks(laudo.pDBRichEditLaudo, "abc");
    EXPECT_FALSE(laudo.pToolbarButtonCopiar->isEnabled());
    laudo.pDBRichEditLaudo->selectAll();
    EXPECT_TRUE(laudo.pToolbarButtonCopiar->isEnabled());
    EXPECT_TRUE(laudo.pToolbarButtonRecortar->isEnabled());

    QGroupBox* caixa = laudo.pGroupBoxArvore;
    const int y = 3;  // on the frame, above the tree
    // Two pixels from the right edge lie in the zone that resizes the column, so the split cursor
    // appears; at the middle of the frame it must be the normal arrow again.
    QTest::mouseMove(caixa, QPoint(caixa->width() - 2, y));
    EXPECT_EQ(caixa->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(caixa, QPoint(caixa->width() / 2, y));
    EXPECT_EQ(caixa->cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(caixa, Qt::LeftButton, {}, QPoint(caixa->width() - 2, y));
    // The event states that the left button is held, which marks it as part of the drag begun by
    // the press. The release below ends the resizing.
    QMouseEvent arraste(QEvent::MouseMove, QPointF(5, y), caixa->mapToGlobal(QPointF(5, y)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caixa, &arraste);
    EXPECT_EQ(caixa->width(), 10);
    QTest::mouseRelease(caixa, Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_FALSE(laudo.RedimensionandoArvore);

    respostas.Limpa();
    laudo.pArvoreFrases->setCurrentItem(laudo.pArvoreFrases->topLevelItem(0));
    laudo.Deletar();  // Grupo1, without phrases
    EXPECT_TRUE(respostas.Perguntas().isEmpty());
    laudo.AtualizaMenuArvore();
    // With no node left, the items that act on a group or a phrase must be disabled, since there
    // is nothing they could refer to.
    for (QAction* item : {laudo.pMenuItemInserirFrase, laudo.pMenuItemCriarFrase, laudo.pMenuItemObservar,
                          laudo.pMenuItemDeletar, laudo.pMenuItemRenomear})
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(laudo.pMenuItemCriarGrupo->isEnabled());
    EXPECT_TRUE(laudo.pMenuItemAtualizaArvore->isEnabled());
    laudo.close();
  }
  // The window has been closed and destroyed by now, so the setting read here is what it left
  // behind.
  EXPECT_FALSE(TSettingsStore("Laudo").ReadString("Laudo", "Barras").isEmpty());
}

// The phrase dialog closed without OK leaves the phrase's text as it was.
TEST_F(LaudoTest, DialogoDaFraseCanceladoNaoGrava) {
  Frase("Grupo1", "Frase1");
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  laudo.pArvoreFrases->setCurrentItem(laudo.pArvoreFrases->topLevelItem(0)->child(0));
  RoteiroModal roteiro({[](QWidget* janela) {
    auto* dialogo = qobject_cast<TpFrmFraseLaudo*>(janela);
    ASSERT_NE(dialogo, nullptr);
    QTest::keyClicks(dialogo->pDBRichEditFrase, "descartado");
    dialogo->pBotaoCancelar->click();
  }});
  laudo.ObservarConteudo();
  EXPECT_EQ(roteiro.Executados(), 1);
  EXPECT_EQ(dm.pTableFrases.State(), TDataSetState::dsBrowse);
  // There is no plus sign after the phrase, so its TEXTO is still null.
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/Frase1"});
  laudo.close();
}

// A library dialog shown meanwhile leaves its own filter and tag: the editor sets its again.
TEST_F(LaudoTest, AtivacaoDevolveOFiltroDasFrasesDoLaudo) {
  CriaExame();
  TpFrmLaudo laudo;
  Mostra(laudo);
  {
    TpFrmBibliotecaDuasLinhas biblioteca;
    Mostra(biblioteca);
    // Showing the library switches the shared phrase table to its own first page, which has tag 0.
    EXPECT_EQ(dm.pTableFrases.Tag, 0);
    biblioteca.close();
  }
  // Activating the report window again is what restores its filter and tag.
  Mostra(laudo);
  EXPECT_EQ(dm.pTableFrases.Tag, TArvoreFrases::TagLaudo);
  laudo.pArvoreFrases->setCurrentItem(laudo.pArvoreFrases->topLevelItem(0));
  // Linhas selects the rows of supergroup 'Laudo', so finding the new phrase there proves that it
  // was not created under the library's group.
  laudo.CriaFrase();
  EXPECT_EQ(Linhas(), QStringList{"Grupo1/Frase1"});
  laudo.close();
}

}  // namespace

// What the editor shows after a paste from another program is what "Sair", the exam's
// save and reopening give back: numbered and lettered lists keep their numbers, bullets
// stay bullets, a table becomes lines with cells apart by tabs. A picture is refused
// with a message, at paste and when the editor opens a stored text that holds one.
TEST_F(LaudoTest, ColadoEGravadoComoMostrado) {
  // Reduces a document to one comparable line: blocks joined by a bar, with a bullet before those
  // that belong to a list. Numbers are not added here, so "1." in the result has to be part of the
  // block's text.
  const auto mostrado = [](const QTextDocument& d) {
    QStringList linhas;
    for (QTextBlock b = d.begin(); b != d.end(); b = b.next())
      linhas << (b.textList() ? QString::fromUtf8("• ") : QString()) + b.text();
    return linhas.join(u'|');
  };
  // Each case starts from a single fresh exam. The dependent rows are deleted first, and CriaExame
  // then inserts the same numbers again and reopens the tables.
  const auto reinicia = [this](const QByteArray& laudo) {
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    CriaExame(laudo);
  };
  struct Caso {
    const char* nome;
    const char* formato;
    QByteArray dados;
    const char* esperado;
    bool figura;
  };
  // A numbered list is expected as text such as "1." followed by a tab, while bullets stay a real
  // list. In the HTML picture case the paragraph that held the picture remains as an empty line,
  // hence the two bars in "Antes||Depois".
  const Caso casos[] = {
      {"numerada", "text/html", "<ol><li>Ritmo sinusal</li><li>Sem arritmias</li></ol>",
       "1.\tRitmo sinusal|2.\tSem arritmias", false},
      {"letras", "text/html", "<ol type=\"a\"><li>Um</li><li>Dois</li></ol>", "a.\tUm|b.\tDois", false},
      {"marcadores", "text/html", "<ul><li>Um</li><li>Dois</li></ul>", "• Um|• Dois", false},
      {"tabela", "text/html",
       "<table><tr><td>FC</td><td>PA</td></tr><tr><td>150</td><td>180/90</td></tr></table>",
       "FC\tPA|150\t180/90", false},
      {"figura em HTML", "text/html",
       "<p>Antes</p><p><img src=\"figura.png\" width=\"20\" height=\"20\"></p><p>Depois</p>", "Antes||Depois",
       true},
      {"figura em RTF", "text/rtf", "{\\rtf1 Antes{\\pict\\pngblip 89504e47}Depois\\par}", "AntesDepois",
       true},
      {"só a figura", "image/png", QByteArray(), "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    reinicia(QByteArray());
    // The clipboard takes ownership of this object in setMimeData, so the test does not delete it.
    auto* colado = new QMimeData;
    if (QByteArray(c.formato) == "image/png") {
      QImage figura(20, 20, QImage::Format_RGB32);
      figura.fill(Qt::red);
      // A bare picture goes in as image data rather than as bytes under a format name, so its
      // dados entry is not used.
      colado->setImageData(figura);
    } else {
      colado->setData(c.formato, c.dados);
    }
    QApplication::clipboard()->setMimeData(colado);
    respostas.Limpa();
    QString antes;
    {
      TpFrmLaudo laudo;
      Mostra(laudo);
      // Brings the buttons up to date with the new clipboard content; the paste button has to be
      // enabled before it can be clicked.
      laudo.pFormatacao->Sincroniza();  // as at every repaint
      ASSERT_TRUE(laudo.pToolbarButtonColar->isEnabled());
      laudo.pToolbarButtonColar->click();
      // Taken before the window closes, this is what the user saw. The reopened report must match
      // it exactly, not just contain the expected text.
      antes = mostrado(*laudo.pDBRichEditLaudo->document());
      laudo.pToolbarButtonSair->click();
    }
    EXPECT_TRUE(antes.contains(QString::fromUtf8(c.esperado))) << antes.toStdString();
    // Exactly one message is expected for content with a picture and none for the rest. It is
    // counted before the report is opened again.
    ASSERT_EQ(respostas.Perguntas().size(), c.figura ? 1 : 0);
    if (c.figura) {
      EXPECT_TRUE(respostas.Perguntas()[0].texto.contains("não serão mantidas"));
    }
    dm.pTableErgometrias.ApplyUpdates(0);
    // Loads the report from the database, so the second window shows what was really stored.
    Abre();
    TpFrmLaudo laudo;
    Mostra(laudo);
    EXPECT_EQ(mostrado(*laudo.pDBRichEditLaudo->document()).toStdString(), antes.toStdString());
    laudo.close();
  }

  // A stored text written elsewhere with a picture: the editor says at once that the
  // picture will not be kept.
  reinicia("{\\rtf1 Antes{\\*\\shppict{\\pict\\pngblip 89504e47}}Depois\\par}");
  respostas.Limpa();
  TpFrmLaudo laudo;
  Mostra(laudo);
  // Showing the window is enough to raise the message; nothing has been pasted or edited at this
  // point.
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
  EXPECT_TRUE(respostas.Perguntas()[0].texto.contains("não serão mantidas"));
  laudo.close();
}
