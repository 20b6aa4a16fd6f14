/*
 * Drives the exam table window and its row editor through their widgets and checks the result in
 * the dataset fields and in the recorded questions. The fixture inserts rows by SQL, opens the
 * tables and hands out an active editor; a test types into a field and moves the focus, which sets
 * off the recalculation or range check. Answers are queued before the action that asks, because
 * the question comes up while that action is still running.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "CommonFolders.h"
#include "BaseResultados.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "TestEnv.h"
#include "frmEdicaoTabela.h"
#include "frmTabela.h"

namespace {

class FrmTabelaTest : public BaseResultados {
 protected:
  // The rows go in before Abre opens the tables. DP starts at 1 rather than 120 * 90 = 10800, so
  // an untouched value can be told from a recomputed one.
  void CriaComDetalhes(bool amostras = true) {
    CriaExame({{"PESO", 60.0}});
    Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS, PAD, FC, DP) VALUES (1, 1, 120, 80, 90, 1)");
    if (amostras)
      Executa("INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, ESTAGIO, VE, VO2, VCO2, FC, BORG, FEO2, FECO2) "
              "VALUES (1, 1, 'Repouso', 30, 1.5, 1.2, 100, 10, 105, 38)");
    Abre();
  }
  // The caller owns the editor. The tests pass 20 for pressure, 30 for gas and 40 for Borg. The
  // window has to be active, since Qt sends focus events only within an active window and the exit
  // rules depend on them.
  std::unique_ptr<TpFrmEdicaoTabela> Editor(int tipo) {
    auto j = std::make_unique<TpFrmEdicaoTabela>(dm);
    j->TipoEdicao = tipo;
    j->show();
    QApplication::setActiveWindow(j.get());
    return j;
  }
  // Sends one key at a time, so checks made during typing run after each digit. Focus stays in the
  // field; the caller must move it to trigger the exit rule.
  static void Digita(TDBEdit* e, const QString& texto) {
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, texto);
  }
  double Gas(const char* campo) { return dm.pTableAmostrasGas.FieldByName(campo).AsFloat(); }
};

TEST_F(FrmTabelaTest, BotoesSeguemAsTabelas) {
  CriaComDetalhes(false);
  TpFrmTabela j(dm);
  j.show();
  EXPECT_EQ(j.windowTitle(), "Dados do Exame");
  EXPECT_FALSE(j.pBotaoEditar[0]->isEnabled());  // no ECG records
  EXPECT_TRUE(j.pBotaoEditar[1]->isEnabled());
  EXPECT_FALSE(j.pBotaoEditar[2]->isEnabled());
  EXPECT_FALSE(j.pBotaoDeletar[3]->isEnabled());
  EXPECT_TRUE(j.pBotaoExportarDados->isEnabled());
  // A double click where the edit button is disabled opens nothing.
  emit j.pDBGridTabelaDadosMetabolicos->DuploClique();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  respostas.Responde(IDYES);
  j.pBotaoDeletar[1]->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "Deseja realmente excluir o registro selecionado?");
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Voran");
  EXPECT_TRUE(dm.pTableRegistrosPressao.IsEmpty());
  // The deleted row was the only one, so its buttons must switch off while the window stays open.
  EXPECT_FALSE(j.pBotaoEditar[1]->isEnabled());
  EXPECT_FALSE(j.pBotaoDeletar[1]->isEnabled());
}

TEST_F(FrmTabelaTest, ExportaPelaJanela) {
  CriaComDetalhes();
  TpFrmTabela j(dm);
  j.show();
  const QString arquivo = TestEnv::NovaPasta() + "/saida.txt";
  RespostaTeste resposta;
  resposta.texto = arquivo;
  respostas.Responde(resposta);
  j.pBotaoExportarDados->click();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Exportar dados do Tolvex Voran");
  EXPECT_EQ(respostas.Perguntas()[0].pasta, PastaDadosVoran() + "/Paciente Teste");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Two line feeds give three pieces, the sample being the second. The file is opened without text
  // translation, so the carriage return stays visible.
  const QList<QByteArray> linhas = f.readAll().split('\n');
  ASSERT_EQ(linhas.size(), 3);
  EXPECT_TRUE(linhas[1].startsWith("Repouso"));
  EXPECT_TRUE(linhas[1].endsWith(";\r"));

  // A folder that cannot take the file: a message naming it, and no file.
  respostas.Limpa();
  // arquivo is now a regular file, so no path below it can be created.
  const QString invalido = arquivo + "/dados.txt";
  resposta.texto = invalido;
  respostas.Responde(resposta);
  respostas.Responde(IDOK);
  j.pBotaoExportarDados->click();
  ASSERT_EQ(respostas.Perguntas().size(), 2);
  EXPECT_TRUE(respostas.Perguntas()[1].texto.contains(invalido));
  EXPECT_FALSE(QFile::exists(invalido));
}

TEST_F(FrmTabelaTest, EditorRecalculaAoSair) {
  CriaComDetalhes();
  // With both values emptied and posted first, the 15.6 and 4.03 below can come only from the
  // editor.
  dm.pTableAmostrasGas.Edit();
  dm.pTableAmostrasGas.FieldByName("FEO2").Clear();
  dm.pTableAmostrasGas.FieldByName("FECO2").Clear();
  dm.pTableAmostrasGas.Post();
  auto j = Editor(30);
  EXPECT_EQ(j->windowTitle(), QStringLiteral("Editando Dados Metabólicos"));
  EXPECT_EQ(j->pStaticTextVE->text(), "VE BTPS");
  Digita(j->Edit(2, "VE"), "30");
  j->Edit(2, "VO2")->setFocus();
  // VE 30 over VO2 1.5 is 20, and over VCO2 1.2 is 25.
  EXPECT_NEAR(Gas("VEVO2"), 20.0, 1e-5);
  EXPECT_NEAR(Gas("VEVCO2"), 25.0, 1e-5);
  EXPECT_NEAR(Gas("FEO2"), 15.6, 1e-5);
  EXPECT_NEAR(Gas("FECO2"), 4.03, 1e-5);
  j->pBotaoOK->click();
  EXPECT_EQ(dm.pTableAmostrasGas.State(), TDataSetState::dsBrowse);
  EXPECT_NEAR(Gas("FEO2"), 15.6, 1e-5);
}

TEST_F(FrmTabelaTest, AnalisadorComPressoesExpiradas) {
  CriaComDetalhes();
  // With type 7, FEO2 and FECO2 hold expired pressures, so leaving VE must keep 105 and 38; the
  // ratio to VO2 still follows the new VE.
  config.TipoAnalisador = 7;
  auto j = Editor(30);
  Digita(j->Edit(2, "VE"), "40");
  j->Edit(2, "VO2")->setFocus();
  EXPECT_EQ(Gas("FEO2"), 105.0);
  EXPECT_EQ(Gas("FECO2"), 38.0);
  EXPECT_NEAR(Gas("VEVO2"), 40.0 / 1.5, 1e-4);
  j->pBotaoCancelar->click();
  EXPECT_EQ(Gas("VE"), 30.0);
}

// The read-only times of the row editor show as their unit says, "mm:ss".
TEST_F(FrmTabelaTest, TempoDaLinhaEmMinutosESegundos) {
  CriaExame({{"PESO", 60.0}});
  Executa("INSERT INTO REGISTROSPRESSAO (NUMEROEXAME, NUMEROREGISTRO, PAS, PAD, FC, DP, TEMPO) "
          "VALUES (1, 1, 120, 80, 90, 1, '00:03:25')");
  Executa("INSERT INTO AMOSTRASGAS (NUMEROEXAME, NUMEROAMOSTRA, ESTAGIO, VE, VO2, VCO2, FC, TEMPOMINUTOS) "
          "VALUES (1, 1, 'Repouso', 30, 1.5, 1.2, 100, '00:07:09')");
  Abre();
  auto pressao = Editor(20);
  EXPECT_EQ(pressao->Edit(1, "TEMPO")->text(), "03:25");
  pressao->done(2);
  auto gas = Editor(30);
  EXPECT_EQ(gas->Edit(2, "TEMPOMINUTOS")->text(), "07:09");
  gas->done(2);
}

TEST_F(FrmTabelaTest, DuploProdutoDaPressao) {
  CriaComDetalhes();
  auto j = Editor(20);
  EXPECT_EQ(j->windowTitle(), QStringLiteral("Editando Registro da Pressão"));
  Digita(j->Edit(1, "PAD"), "70");
  j->Edit(1, "FC")->setFocus();
  EXPECT_EQ(dm.pTableRegistrosPressao.FieldByName("DP").AsInteger(), 1);  // PAD does not recompute
  // FC is a factor of the product, so leaving it gives 120 * 100 = 12000.
  Digita(j->Edit(1, "FC"), "100");
  j->Edit(1, "PAD")->setFocus();
  EXPECT_EQ(dm.pTableRegistrosPressao.FieldByName("DP").AsInteger(), 12000);
  j->done(1);
  EXPECT_EQ(dm.pTableRegistrosPressao.FieldByName("PAD").AsInteger(), 70);
}

TEST_F(FrmTabelaTest, Borg) {
  CriaComDetalhes();
  auto j = Editor(40);
  TDBEdit* borg = j->Edit(3, "BORG");
  respostas.Responde(IDOK);
  // The 2 passes, as it may begin a 20; the 5 would make 25, so it is refused with one message and
  // dropped.
  Digita(borg, "25");
  EXPECT_EQ(borg->text(), "2");
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "O valor digitado deve estar entre 7 e 20.");

  respostas.Limpa();
  respostas.Responde(IDOK);
  // A lone 5 is too low but is judged on leaving the field, and the focus then returns to it.
  Digita(borg, "5");
  j->Edit(3, "POTENCIA")->setFocus();
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].texto, "O valor digitado deve estar entre 7 e 20.");
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Valor fora de faixa");
  EXPECT_TRUE(borg->hasFocus());

  // Going to Cancel asks nothing.
  respostas.Limpa();
  j->pBotaoCancelar->setFocus();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  j->pBotaoCancelar->click();
  EXPECT_EQ(Gas("BORG"), 10.0);
}

}  // namespace
