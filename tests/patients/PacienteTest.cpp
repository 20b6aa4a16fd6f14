/*
 * Checks the patient window: searching, creating, saving and refusing patients, the result code of
 * each way out, and filling from a worklist item. The fixture stores three patients and one exam
 * for Ana, then reloads the tables so the window sees them. Some tests use a window shown without
 * blocking and press its buttons directly. Others use Modal, whose first function acts on the open
 * window while the second runs the blocking call and gives its result. The window edits the shared
 * dm.pTablePacientes, so a test checks the dataset's state as well as the widgets.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "BasePacientes.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "frmPaciente.h"

namespace {

class PacienteTest : public BasePacientes {
 protected:
  void SetUp() override {
    BasePacientes::SetUp();
    InserePaciente(1, "Bruno", QDate(1975, 3, 2), "Masculino");
    InserePaciente(2, "André", QDate(1980, 6, 15), "Masculino");
    InserePaciente(3, "Ana", QDate(1990, 1, 20), "Feminino");
    InsereExame(3, 7);
    // The patients above have fixed numbers 1 to 3; starting the sequence at 10 keeps a new
    // patient from colliding with them.
    Executa("ALTER SEQUENCE NUMERO_PROXIMO_PACIENTE RESTART WITH 10");
    Recarrega();
  }
  // A window shown and active, as the console shows it.
  std::unique_ptr<TpFrmPaciente> Janela(bool permite = true) {
    auto janela = std::make_unique<TpFrmPaciente>();
    // Set before show(), so the permission is already in place when the window prepares its
    // buttons.
    janela->PermiteNovoExame = permite;
    janela->show();
    // hasFocus() is true only in the active window, and several tests check where the focus lands.
    QApplication::setActiveWindow(janela.get());
    return janela;
  }
  bool Dados(TpFrmPaciente& j) { return j.pPageControlPaciente->isTabVisible(1); }
  QString Nome() { return dm.pTablePacientes.FieldByName("NOME").AsString(); }
  // Fills the data tab of a new patient.
  void Preenche(TpFrmPaciente& j, const QString& nome, const QString& data, int sexo, const QString& registro) {
    j.pDBEditNome->setFocus();
    QTest::keyClicks(j.pDBEditNome, nome);
    // The date edit has a mask, so typing must start at its first position: "01021980" then reads
    // 01/02/1980.
    j.pDBEditDataNascimento->setCursorPosition(0);
    QTest::keyClicks(j.pDBEditDataNascimento, data);
    // Emitting activated() stands for a choice made by the user, which setCurrentIndex() would not
    // signal. A negative index means no sex.
    if (sexo >= 0)
      j.pDBComboBoxSexo->activated(sexo);
    else
      dm.pTablePacientes.FieldByName("SEXO").Clear();  // a new row starts as "Masculino"
    QTest::keyClicks(j.pDBEditRegistroClinico, registro);
  }
};

// The match ignores case and accents and takes the first name in order: "AN" fits both Ana and
// André and gives Ana, while "and" gives André.
TEST_F(PacienteTest, BuscaPeloNomeMaisProximo) {
  auto j = Janela();
  struct Caso {
    QString digitado, nome;
  };
  for (const Caso& caso : std::vector<Caso>{{"AN", "Ana"}, {"and", "André"}, {"br", "Bruno"}}) {
    j->pEditNomePacienteSelecionado->clear();
    QTest::keyClicks(j->pEditNomePacienteSelecionado, caso.digitado);
    EXPECT_EQ(Nome(), caso.nome) << caso.digitado.toStdString();
    // The search moves the table's row, which elsewhere rewrites this edit. While the user types,
    // the text must stay as typed or the next key would extend the found name.
    EXPECT_EQ(j->pEditNomePacienteSelecionado->text(), caso.digitado);
    EXPECT_FALSE(j->DigitandoNome);
  }
  // Moving in the grid rewrites the search edit with the selected name.
  dm.pTablePacientes.First();
  EXPECT_EQ(j->pEditNomePacienteSelecionado->text(), "Ana");
  EXPECT_EQ(j->pDBGridSelecaoPaciente->LinhaAtual(), 0);
}

TEST_F(PacienteTest, ChecagensAoSalvar) {
  struct Caso {
    const char* descricao;
    QString nome, data;
    int sexo;
    QString registro;
    // Goes into config.AssociarWorklist; when it is true a patient can be saved without the
    // "Prontuário".
    bool associar;
    QString mensagem, titulo;
    bool gravado;
  };
  // Taken at run time, so the case stays "born today" whatever day the test runs.
  const QString hoje = QDate::currentDate().toString("ddMMyyyy");
  const QString preencher = "É necessário preencher o nome, a data de nascimento e o sexo do paciente!";
  const std::vector<Caso> casos = {
      {"sem nome", "", "01021980", 0, "R9", false, preencher, "Tolvex", false},
      {"sem sexo", "Carla", "01021980", -1, "R9", false, preencher, "Tolvex", false},
      {"sem prontuário", "Carla", "01021980", 1, "", false, "É necessário preencher o Prontuário do paciente!",
       "Tolvex", false},
      {"sem prontuário, worklist", "Carla", "01021980", 1, "", true, "", "", true},
      {"nascido hoje", "Carla", hoje, 1, "R9", false, "A data de nascimento informada não é válida.", "Tolvex",
       false},
      {"data inexistente", "Carla", "31021980", 1, "R9", false,
       "31/02/1980 não é uma data válida!\n\nUse a tecla 'ESC' para desfazer as alterações.", "Voran", false},
      {"completo", "Carla", "01021980", 1, "R9", false, "", "", true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    config.AssociarWorklist = caso.associar;
    auto j = Janela();
    j->pBotaoNovoPaciente->click();
    Preenche(*j, caso.nome, caso.data, caso.sexo, caso.registro);
    // Cleared after the fields are filled, so what remains comes from pressing "Salvar".
    respostas.Limpa();
    j->pBotaoSalvar->click();
    if (caso.mensagem.isEmpty()) {
      EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join("|").toStdString();
    } else {
      ASSERT_EQ(respostas.Perguntas().size(), 1);
      EXPECT_EQ(respostas.Perguntas()[0].texto, caso.mensagem);
      EXPECT_EQ(respostas.Perguntas()[0].titulo, caso.titulo);
      EXPECT_EQ(respostas.Perguntas()[0].icone, IconeDialogo::Erro);
    }
    EXPECT_EQ(j->DadosGravados, caso.gravado);
    // A refused save leaves the new row open in insert mode, so the user can correct it without
    // typing everything again.
    EXPECT_EQ(dm.pTablePacientes.State(),
              caso.gravado ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
    EXPECT_EQ(j->pBotaoOk->isEnabled(), caso.gravado);
    // The focus goes to the field to correct: the name when it is empty. When just the sex is
    // missing it goes to the birth date.
    if (caso.nome.isEmpty()) {
      EXPECT_TRUE(j->pDBEditNome->hasFocus());
    }
    if (caso.sexo < 0) {
      EXPECT_TRUE(j->pDBEditDataNascimento->hasFocus());
    }
    if (caso.gravado) {
      EXPECT_EQ(Nome(), "Carla");
      // Day first: "01021980" is 1 February, not 2 January.
      EXPECT_EQ(dm.pTablePacientes.FieldByName("DATANASCIMENTO").Value().toDate(), QDate(1980, 2, 1));
      EXPECT_FALSE(j->pBotaoSalvar->isEnabled());
      EXPECT_FALSE(j->pBotaoCancelar->isEnabled());
      EXPECT_TRUE(j->pBotaoNovoExame2->isEnabled());
      // A saved patient is deleted and a refused one is dropped by reject(), so each case starts
      // from the same three patients and the final count holds.
      dm.pTablePacientes.Delete();
    } else {
      j->reject();
    }
  }
  EXPECT_EQ(dm.pTablePacientes.RecordCount(), 3);
}

// A birth date refused when the field is left is said once: "Salvar" then says nothing more, keeps
// the window on the date and saves nothing.
TEST_F(PacienteTest, DataRecusadaDitaUmaVez) {
  auto j = Janela();
  j->pBotaoNovoPaciente->click();
  Preenche(*j, "Carla", "31021980", 1, "R9");
  // QTest::keyClicks sends keys without moving the focus, so the date has not been checked yet.
  // Entering the field and leaving it is what triggers the first refusal.
  j->pDBEditDataNascimento->setFocus();
  j->pDBEditRegistroClinico->setFocus();
  j->pBotaoSalvar->setFocus();
  j->pBotaoSalvar->click();
  // The texts are joined with " / ", so a second message would make this comparison fail.
  EXPECT_EQ(respostas.Textos().join(" / ").toStdString(),
            "31/02/1980 não é uma data válida!\n\nUse a tecla 'ESC' para desfazer as alterações.");
  EXPECT_TRUE(j->pDBEditDataNascimento->hasFocus());
  EXPECT_FALSE(j->DadosGravados);
  EXPECT_EQ(dm.pTablePacientes.State(), TDataSetState::dsInsert);
  j->reject();
}

TEST_F(PacienteTest, OkRecusaNascidoHoje) {
  auto j = Janela();
  j->pPageControlPaciente->setCurrentIndex(1);
  // Just opening the data tab puts the stored patient in edit mode, though nothing has changed
  // yet: "Salvar" stays disabled and DadosGravados true.
  EXPECT_EQ(dm.pTablePacientes.State(), TDataSetState::dsEdit);
  EXPECT_FALSE(j->pBotaoSalvar->isEnabled());
  EXPECT_TRUE(j->DadosGravados);
  // Written straight to the dataset, past the date edit, so the refusal has to come from the check
  // behind "Ok".
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate::currentDate());
  j->pBotaoOk->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "A data de nascimento informada não é válida.");
  // The same text comes under the title "Voran" from "Ok" and under "Tolvex" from "Salvar".
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Voran");
  EXPECT_TRUE(j->pDBEditDataNascimento->hasFocus());
  EXPECT_TRUE(j->isVisible());
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1990, 1, 21));
  j->pBotaoOk->click();
  EXPECT_EQ(j->result(), 1);
  // "Ok" also ends the edit that opening the tab began, so the table is back in browse mode.
  EXPECT_EQ(dm.pTablePacientes.State(), TDataSetState::dsBrowse);
}

// Callers choose the next step by these numbers: 9 new exam, 10 open exam, 11 resting ECG, 2
// cancel or close. The buttons on both tabs must give the same number for the same action.
TEST_F(PacienteTest, ResultadosDosBotoes) {
  struct Caso {
    const char* descricao;
    std::function<void(TpFrmPaciente&)> acao;
    int resultado;
  };
  const std::vector<Caso> casos = {
      {"novo exame", [](TpFrmPaciente& j) { j.pBotaoNovoExame->click(); }, 9},
      {"ECG de repouso", [](TpFrmPaciente& j) { j.pBotaoECGRepouso->click(); }, 11},
      {"abrir exame", [](TpFrmPaciente& j) { j.pBotaoSelecionarExame->click(); }, 10},
      {"duplo clique no exame",
       [](TpFrmPaciente& j) {
         // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to
         // the grid itself.
         const QPoint p = j.pDBGridExames->visualRect(j.pDBGridExames->model()->index(0, 0)).center();
         QTest::mouseClick(j.pDBGridExames->viewport(), Qt::LeftButton, {}, p);
         QTest::mouseDClick(j.pDBGridExames->viewport(), Qt::LeftButton, {}, p);
       },
       10},
      {"ECG de repouso dos dados",
       [](TpFrmPaciente& j) {
         // The second pair of buttons is on the data tab, and opening it starts an edit. The
         // browse state checked after the call shows that leaving the window ends that edit.
         j.pPageControlPaciente->setCurrentIndex(1);
         j.pBotaoECGRepouso2->click();
       },
       11},
      {"novo exame dos dados",
       [](TpFrmPaciente& j) {
         j.pPageControlPaciente->setCurrentIndex(1);
         j.pBotaoNovoExame2->click();
       },
       9},
      {"cancelar", [](TpFrmPaciente& j) { j.pBotaoCancelar->click(); }, 2},
      {"fechar", [](TpFrmPaciente& j) { j.close(); }, 2},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    // Located again in each round, so a case does not depend on the row the previous one left.
    dm.pTablePacientes.Locate("NOME", "Ana");
    const int resultado = Modal([&] { caso.acao(*pFrmPaciente); },
                                [&] {
                                  TpFrmPaciente janela;
                                  return janela.AbrirExame();
                                });
    EXPECT_EQ(resultado, caso.resultado);
    EXPECT_EQ(Nome(), "Ana");
    EXPECT_EQ(dm.pTablePacientes.State(), TDataSetState::dsBrowse);
  }
  EXPECT_TRUE(respostas.Perguntas().isEmpty());

  // A patient without sex cannot start an exam from the selection tab.
  Executa("UPDATE PACIENTES SET SEXO = NULL WHERE NUMERO = 1");
  // The update went round the dataset by SQL, so the table is reloaded to see the missing sex.
  Recarrega();
  dm.pTablePacientes.Locate("NOME", "Bruno");
  auto j = Janela();
  j->pBotaoNovoExame->click();
  EXPECT_EQ(respostas.Textos(), QStringList({"Favor informar o sexo do paciente."}));
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Tolvex");
  EXPECT_TRUE(j->isVisible());
}

// Leaving by the button or by closing the window must both give 2 and drop the half-filled row.
TEST_F(PacienteTest, NovoPacienteCanceladoENaoGravado) {
  for (bool fechar : {false, true}) {
    const int resultado = Modal(
        [&] {
          TpFrmPaciente& j = *pFrmPaciente;
          EXPECT_FALSE(j.pPageControlPaciente->isTabVisible(0));
          EXPECT_TRUE(j.pPageControlPaciente->currentWidget() == j.pTabSheetDadosPaciente);
          EXPECT_FALSE(j.pBotaoOk->isEnabled());
          EXPECT_TRUE(j.pBotaoSalvar->isEnabled());
          // Typed so that there is really something to discard; the record count below must stay
          // at 3.
          QTest::keyClicks(j.pDBEditNome, "Zeca");
          if (fechar)
            j.close();
          else
            j.pBotaoCancelar->click();
        },
        [&] {
          TpFrmPaciente janela;
          return janela.NovoPaciente();
        });
    EXPECT_EQ(resultado, 2);
    // The counter runs on over both rounds: 1 after the button, 2 after closing the window.
    EXPECT_EQ(console.fechamentos, fechar ? 2 : 1);
    EXPECT_EQ(dm.pTablePacientes.RecordCount(), 3);
    EXPECT_EQ(dm.pTablePacientes.State(), TDataSetState::dsBrowse);
  }
}

TEST_F(PacienteTest, SemPermissaoOsQuatroBotoesFicamDesabilitados) {
  // Lets the patient below be saved with an empty record number.
  config.AssociarWorklist = true;
  auto j = Janela(false);
  // Checked again after each step, because starting, filling and saving a patient each change
  // which buttons are enabled, and none of them may lift the ban.
  const auto desabilitados = [&] {
    for (QPushButton* b : {j->pBotaoNovoExame, j->pBotaoECGRepouso, j->pBotaoNovoExame2, j->pBotaoECGRepouso2})
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  };
  desabilitados();
  j->pBotaoNovoPaciente->click();
  Preenche(*j, "Carla", "01021980", 1, "");
  desabilitados();
  j->pBotaoSalvar->click();
  EXPECT_TRUE(j->DadosGravados);
  desabilitados();
  j.reset();
  // Declared outside the call, so its buttons can still be read after the window has closed.
  TpFrmPaciente w;
  w.PermiteNovoExame = false;
  Modal([] {}, [&] { return w.PreencheDoWorklist("Ana", "20/01/1990", "F", "R1", true); });
  for (QPushButton* b : {w.pBotaoNovoExame, w.pBotaoECGRepouso, w.pBotaoNovoExame2, w.pBotaoECGRepouso2})
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(PacienteTest, SemPacientesEscondeDados) {
  // Deleted from the dependent tables upwards, so no exam is left pointing to a patient that is
  // gone.
  Executa("DELETE FROM ERGOMETRIAS");
  Executa("DELETE FROM EXAMES");
  Executa("DELETE FROM PACIENTES");
  Recarrega();
  auto j = Janela();
  EXPECT_FALSE(Dados(*j));
  EXPECT_FALSE(j->pBotaoDeletarPaciente->isEnabled());
  EXPECT_FALSE(j->pBotaoNovoExame->isEnabled());
  EXPECT_FALSE(j->pBotaoSelecionarExame->isEnabled());
}

TEST_F(PacienteTest, PreenchidoPelaWorklist) {
  // Found: the stored patient is used as it is.
  dm.pTablePacientes.Locate("NOME", "André");
  {
    // The table already stands on André and the last argument is true, so his row is used without
    // a save and a new exam can start at once.
    TpFrmPaciente j;
    Modal(
        [&] {
          EXPECT_TRUE(j.pPageControlPaciente->currentWidget() == j.pTabSheetDadosPaciente);
          EXPECT_FALSE(j.pPageControlPaciente->isTabVisible(0));
          EXPECT_FALSE(j.pBotaoSalvar->isEnabled());
          EXPECT_TRUE(j.DadosGravados);
          EXPECT_TRUE(j.pBotaoNovoExame2->isEnabled());
        },
        [&] { return j.PreencheDoWorklist("André", "15/06/1980", "M", "R1", true); });
  }
  // Not found, sex neither M nor F, under a month-first locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Read month first, 15/06/1980 would have a month 15, so the date has to be taken day first
  // whatever the default locale is.
  TpFrmPaciente j;
  Modal(
      [&] {
        EXPECT_FALSE(j.pDBComboBoxSexo->isEnabled());
        // Index -1 means no choice: an unknown sex stays blank instead of keeping the "Masculino"
        // a new row starts with.
        EXPECT_EQ(j.pDBComboBoxSexo->currentIndex(), -1);
        // What came from the worklist is locked, so the patient keeps matching the item; RG and
        // CPF do not come from it and stay open for typing.
        for (TDBEdit* e : {j.pDBEditNome, j.pDBEditDataNascimento, j.pDBEditRegistroClinico})
          EXPECT_TRUE(e->isReadOnly());
        EXPECT_FALSE(j.pDBEditRG->isReadOnly());
        EXPECT_FALSE(j.pDBEditCPF->isReadOnly());
        EXPECT_FALSE(j.pBotaoOk->isEnabled());
        EXPECT_EQ(j.pDBEditNome->text(), "Sr Łukasz Wałęsa José");
        EXPECT_EQ(j.pDBEditDataNascimento->Texto(), "15/06/1980");
        j.pBotaoCancelar->click();
      },
      [&] { return j.PreencheDoWorklist("Sr Łukasz Wałęsa José", "15/06/1980", "O", "R7", false); });
  // The default locale belongs to the whole process, so it is put back before the next window and
  // the tests that follow.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  EXPECT_EQ(dm.pTablePacientes.RecordCount(), 3);
  // Sex M writes "Masculino".
  TpFrmPaciente k;
  Modal(
      [&] {
        EXPECT_EQ(k.pDBComboBoxSexo->currentText(), "Masculino");
        // The sex must reach the shared paciente object too, not just the combo box.
        EXPECT_EQ(paciente.GetSexo(), "Masculino");
        EXPECT_EQ(dm.pTablePacientes.FieldByName("DATANASCIMENTO").Value().toDate(), QDate(1980, 6, 15));
        k.pBotaoCancelar->click();
      },
      [&] { return k.PreencheDoWorklist("José", "15/06/1980", "M", "R7", false); });
}

}  // namespace
