#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>

#include "../../converter/BaseLegada.h"
#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaConversor.h"
#include "EntradaVoran.h"
#include "Main.h"
#include "ServicosJanelas.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmAnamnese.h"
#include "frmLaudo20.h"
#include "frmRegistros.h"
#include "frmRitmo.h"
#include "frmTabela.h"
#include "main.h"

namespace {

// Leaves the program: "Sim" to the exit question.
void RevisaoConvertidoSai(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  respostas.Responde(IDYES);
  janela.Acao("pMenuItemSair")->trigger();
}

// A database Voran has started on once, then filled by the real converter from a legacy base of two
// one-lead exams of patient "Ana": 40 by "Dr. Lima", whose CRM text differs from his row's, with a
// record of one lead at 300/s; 41 with no physician and a record without samples. Neither has a
// report title or a module text. Then two exams as Voran stores them, of patient "Bia": 7 with its
// title, 8 without. Every exam has one rhythm strip, a weight and a height, and no IMC, MVV or FEV1.
QString BaseComExamesConvertidosENativos() {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) { RevisaoConvertidoSai(janela, respostas); };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  const QByteArray ritmo(20000, '\x01');
  GravaBaseLegada(
      TestEnv::NovaPasta(),
      {{"Responsaveis.db", {{{"Nome", "Dr. Lima"}, {"CRM", "CRM-SP 99001"}}}},
       {"pacientes.db", {{{"Nome", "Ana"}, {"DataNascimento", QDate(1950, 3, 14)}, {"Numero", 5}}}},
       {"Exames.DB",
        {{{"NumeroExame", 40},
          {"TipoExame", "ERGOMETRIA"},
          {"NumeroPaciente", 5},
          {"Data", QDate(2010, 5, 6)},
          {"Hora", QTime(9, 30)},
          {"Responsavel", "Dr. Lima"},
          {"CRM", "CRM-SP 99.001"}},
         {{"NumeroExame", 41},
          {"TipoExame", "ERGOMETRIA"},
          {"NumeroPaciente", 5},
          {"Data", QDate(2010, 6, 7)}}}},
       {"Ergometrias.DB",
        {{{"NumeroExame", 40}, {"Peso", 70.5}, {"NumeroDerivacoes", 1}},
         {{"NumeroExame", 41}, {"Peso", 71.0}, {"NumeroDerivacoes", 1}}}},
       {"Registros.db",
        {{{"NumeroExame", 40},
          {"NumeroRegistro", 1},
          {"TipoRegistro", 0},
          {"Amostras", QByteArray(4400, '\x02')}},
         {{"NumeroExame", 41}, {"NumeroRegistro", 1}, {"TipoRegistro", 0}}}},
       {"Ritmo.DB",
        {{{"NumeroExame", 40}, {"NumeroAmostra", 1}, {"Ritmo_1", ritmo}},
         {{"NumeroExame", 41}, {"NumeroAmostra", 1}, {"Ritmo_1", ritmo}}}}});
  EXPECT_EQ(EntradaConversor([](Conversor::TpFrmPrincipal& janela) { janela.ButtonTransporta->click(); }), 0);
  ConexaoBase c(base);
  // The legacy tables here have no height; the anamnesis takes OK only with one.
  c.ExecSQL("UPDATE ERGOMETRIAS SET ESTATURA = 165 WHERE NUMEROEXAME IN (40, 41)");
  c.ExecSQL("INSERT INTO RESPONSAVEIS (ID, NOME, CRM) VALUES (9, 'Dra. Reis', '555')");
  c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO) VALUES ('Bia', ?, 9, 'Feminino')",
            {QDate(1980, 6, 15)});
  for (const int exame : {7, 8}) {
    c.ExecSQL(
        "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA, ID_RESPONSAVEL, "
        "RESPONSAVEL, CRM) VALUES (?, 'ERGOMETRIA', 9, ?, ?, 9, 'Dra. Reis', '555')",
        {exame, QDate(2020, 6, 15), QTime(9, 30)});
    c.ExecSQL(
        "INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA, NUMERODERIVACOES, ELETRO, TITULODORELATORIO) "
        "VALUES (?, 70, 170, 1, 'SERIAL', ?)",
        {exame, exame == 7 ? QVariant("Teste") : QVariant(QMetaType(QMetaType::QString))});
    c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC) VALUES (?, 1, 0, 90)",
              {exame});
    c.ExecSQL("INSERT INTO RITMO (NUMEROEXAME, NUMEROAMOSTRA, RITMO_1) VALUES (?, 1, ?)", {exame, ritmo});
  }
  c.Close();
  return base;
}

// The rows of EXAMES and ERGOMETRIAS as stored, every column, one text a row.
QStringList LinhasDosExames(const QString& base) {
  ConexaoBase c(base);
  QStringList texto;
  for (const char* tabela : {"EXAMES", "ERGOMETRIAS"})
    for (const QVariantList& linha :
         c.Consulta(QString("SELECT * FROM %1 ORDER BY NUMEROEXAME").arg(tabela))) {
      QStringList valores;
      for (const QVariant& v : linha)
        valores << (v.isNull()                            ? QString("NULL")
                    : v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex()
                                                          : v.toString());
      texto << QString(tabela) + ": " + valores.join('|');
    }
  c.Close();
  return texto;
}

// Questions are kept in perguntas; the exit question gets "Sim", any other "Não". "Abrir" opens exam
// abrir (of "Bia" below 10, else of "Ana").
void RespondeEAbre(QStringList& perguntas, int& abrir) {
  InstalaRespondedor([&perguntas](const PerguntaDialogo& p) {
    perguntas << p.texto;
    RespostaTeste r;
    r.botao = p.texto == "Deseja realmente sair do Voran?" ? IDYES : IDNO;
    return r;
  });
  JanelasConsole().AbrirExame = [&abrir](QWidget*, bool) {
    EXPECT_TRUE(pDataModuleTolvex->pTablePacientes.Locate("NOME", abrir < 10 ? "Bia" : "Ana"));
    EXPECT_TRUE(pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", abrir));
    return 10;
  };
}

}  // namespace

// Each review window, the anamnesis (left with OK) and the report editor looked at and left without a
// change, on exams made by the converter and on exams stored by Voran, with and without a report title:
// Save stays off, closing the exam asks nothing, and the exams' rows stay as stored (no CRM, physician,
// title, module or predicted value written for them).
TEST(RevisaoConvertido, JanelasSemAlteracaoNaoMarcamOExame) {
  PastasNovas pastas;
  const QString base = BaseComExamesConvertidosENativos();
  const QStringList antes = LinhasDosExames(base);
  ASSERT_EQ(antes.size(), 8);
  const struct Janela {
    const char* Comando;
    std::function<void(QWidget*)> Sai;  // on the modal window; the report editor is not modal
    bool Modal = true;
  } janelas[] = {
      {"pMenuItemRegistros",
       [](QWidget* w) {
         auto* registros = dynamic_cast<TpFrmRegistros*>(w);
         ASSERT_NE(registros, nullptr);
         registros->pToolbarButtonSair->click();
       }},
      {"pMenuItemRitmo",
       [](QWidget* w) {
         auto* ritmo = dynamic_cast<TpFrmRitmo*>(w);
         ASSERT_NE(ritmo, nullptr);
         // Each page has its own "Sair".
         (ritmo->pNotebookRitmo->currentIndex() == 0 ? ritmo->pToolbarButtonSair1D
                                                     : ritmo->pToolbarButtonSair)
             ->click();
       }},
      {"pMenuItemTabelas",
       [](QWidget* w) {
         auto* tabela = dynamic_cast<TpFrmTabela*>(w);
         ASSERT_NE(tabela, nullptr);
         tabela->pBotaoOK->click();
       }},
      {"pMenuItemAnamneseIndicacao",
       [](QWidget* w) {
         auto* anamnese = dynamic_cast<TpFrmAnamnese*>(w);
         ASSERT_NE(anamnese, nullptr);
         anamnese->pBotaoOk->click();
       }},
      {"pMenuItemEmissaoLaudo",
       [](QWidget*) {
         ASSERT_TRUE(pFrmLaudo && pFrmLaudo->isVisible());
         pFrmLaudo->pToolbarButtonSair->click();
       },
       false},
  };
  QStringList perguntas;
  int abrir = 0;
  RespondeEAbre(perguntas, abrir);
  QStringList falhas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const int exame : {40, 41, 7, 8}) {
      for (const Janela& j : janelas) {
        const QString caso = QString("exame %1, %2").arg(exame).arg(j.Comando);
        abrir = exame;
        janela.Acao("pMenuItemAbrir")->trigger();
        if (janela.ModoDoExame() != 20) {
          falhas << caso + ": não abriu";
          continue;
        }
        if (j.Modal) {
          RoteiroModal roteiro({j.Sai});
          janela.Acao(j.Comando)->trigger();
          if (roteiro.Executados() != 1) falhas << caso + ": a janela não apareceu";
        } else {
          janela.Acao(j.Comando)->trigger();
          j.Sai(nullptr);
        }
        if (janela.Habilitado("pMenuItemSalvar")) falhas << caso + ": Salvar ligado";
        perguntas.clear();
        janela.Acao("pMenuItemFechar")->trigger();
        if (!perguntas.isEmpty()) falhas << caso + ", ao fechar: " + perguntas.join(" | ");
      }
    }
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};
  EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
  const QStringList depois = LinhasDosExames(base);
  EXPECT_EQ(depois, antes) << depois.join('\n').toStdString();
}

// A weight typed in the anamnesis of a stored exam, converted or not, and OK: Save turns on, and saving
// stores the weight with the body-mass index worked out from it; closing then asks nothing.
TEST(RevisaoConvertido, PesoDigitadoNaAnamneseMarcaEGravaOExame) {
  PastasNovas pastas;
  const QString base = BaseComExamesConvertidosENativos();
  QStringList perguntas;
  int abrir = 0;
  RespondeEAbre(perguntas, abrir);
  const int exames[] = {41, 8};
  QStringList falhas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const int exame : exames) {
      const QString caso = QString("exame %1").arg(exame);
      abrir = exame;
      janela.Acao("pMenuItemAbrir")->trigger();
      if (janela.ModoDoExame() != 20) {
        falhas << caso + ": não abriu";
        continue;
      }
      {
        RoteiroModal roteiro({[](QWidget* w) {
          auto* anamnese = dynamic_cast<TpFrmAnamnese*>(w);
          ASSERT_NE(anamnese, nullptr);
          anamnese->pEditPeso->clear();
          QTest::keyClicks(anamnese->pEditPeso, "80");
          QTest::keyClick(anamnese->pEditPeso, Qt::Key_Return);
          anamnese->pBotaoOk->click();
        }});
        janela.Acao("pMenuItemAnamneseIndicacao")->trigger();
        if (roteiro.Executados() != 1) falhas << caso + ": a anamnese não apareceu";
      }
      if (!janela.Habilitado("pMenuItemSalvar")) falhas << caso + ": Salvar desligado";
      perguntas.clear();
      janela.Acao("pMenuItemSalvar")->trigger();
      janela.Acao("pMenuItemFechar")->trigger();
      if (!perguntas.isEmpty()) falhas << caso + ": " + perguntas.join(" | ");
    }
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  InstalaRespondedor(nullptr);
  JanelasConsole() = {};
  EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
  ConexaoBase c(base);
  for (const int exame : exames) {
    const auto linhas = c.Consulta("SELECT PESO, IMC FROM ERGOMETRIAS WHERE NUMEROEXAME = ?", {exame});
    ASSERT_EQ(linhas.size(), 1) << exame;
    EXPECT_DOUBLE_EQ(linhas[0][0].toDouble(), 80) << exame;
    const double estatura = exame == 8 ? 170 : 165;
    EXPECT_NEAR(linhas[0][1].toDouble(), 80 / (estatura * 0.01 * estatura * 0.01), 1e-4) << exame;
  }
  c.Close();
}
