#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "RespostaModal.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "frmPaciente.h"
#include "main.h"

namespace {

// Patients "Paciente 01" to "Paciente 30", each with exam 100 + its number; patient 1 also has
// exams 201 to 230.
void SelecaoBaseComMuitasLinhas() {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  ConexaoBase c(base);
  for (int p = 1; p <= 30; ++p) {
    c.ExecSQL(
        "INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) VALUES (?, ?, ?, "
        "'Feminino', 'R')",
        {QString("Paciente %1").arg(p, 2, 10, QChar('0')), QDate(1970, 1, p), p});
    QList<int> exames{100 + p};
    if (p == 1)
      for (int n = 201; n <= 230; ++n) exames << n;
    for (int e : exames) {
      c.ExecSQL(
          "INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA) VALUES (?, 'ERGOMETRIA', ?, ?)",
          {e, p, QDate(2020, 1, 1).addDays(e)});
      c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA) VALUES (?, 70, 170)", {e});
    }
  }
  c.Close();
}

// The last row of the grid that is shown only in part (-1 when the rows fit).
int SelecaoUltimaLinhaEmParte(TDBGrid* g) {
  const int altura = g->viewport()->height();
  const int linha = g->rowAt(altura - 1);
  if (linha < 0) return -1;
  return g->visualRect(g->model()->index(linha, 0)).bottom() >= altura ? linha : -1;
}

// A point of the row's part that is shown.
QPoint SelecaoPontoNaLinha(TDBGrid* g, int linha) {
  const QRect r = g->visualRect(g->model()->index(linha, 0));
  return QPoint(r.center().x(), (r.top() + g->viewport()->height()) / 2);
}

QString SelecaoTexto(TDBGrid* g, int linha) { return g->model()->index(linha, 0).data().toString(); }

// The texts of the highlighted rows.
QStringList SelecaoRealcadas(TDBGrid* g) {
  QStringList textos;
  for (const QModelIndex& i : g->selectionModel()->selectedRows()) textos << i.data().toString();
  return textos;
}

}  // namespace

// In "Abrir", a click or a double-click on a row of a list that is shown only in part: the highlight,
// "Paciente selecionado", the exam list and what opens are all the row clicked.
TEST(SelecaoPacienteTela, LinhaClicadaEmParteFicaRealcadaEEhAQueAbre) {
  PastasNovas pastas;
  SelecaoBaseComMuitasLinhas();
  RespondedorFila respostas;
  struct Caso {
    const char* descricao;
    bool gradeExames;  // the exams list of patient 1, else the patients list
    bool duplo;
    // Done in the window after the click: how it closes (none: the click closes it).
    std::function<void(TpFrmPaciente&)> fecha;
  };
  const Caso casos[] = {
      {"click on a patient, then Abrir exame", false, false,
       [](TpFrmPaciente& j) { j.pBotaoSelecionarExame->click(); }},
      {"double-click on a patient", false, true, [](TpFrmPaciente& j) { j.pBotaoCancelar->click(); }},
      {"double-click on an exam", true, true, {}},
  };
  struct Visto {
    const char* caso;
    QString clicada;
    QStringList realcadas;
    QString selecionado, exames, dados, aberto;
  };
  QList<Visto> vistos;
  QStringList antesDeSair;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    respostas.Limpa();  // what the start-up said of the devices
    for (const Caso& caso : casos) {
      Visto visto{caso.descricao, {}, {}, {}, {}, {}, {}};
      const auto resposta = RespondeA<TpFrmPaciente>([&](TpFrmPaciente* j) {
        if (!visto.clicada.isEmpty()) return;  // answered once; it is closing
        TClientDataSet& pacientes = pDataModuleTolvex->pTablePacientes;
        if (caso.gradeExames) pacientes.Locate("NUMERO", 1);
        TDBGrid* g = caso.gradeExames ? j->pDBGridExames : j->pDBGridSelecaoPaciente;
        const int linha = SelecaoUltimaLinhaEmParte(g);
        visto.clicada = linha < 0 ? "no row shown in part" : SelecaoTexto(g, linha);
        if (linha < 0) return j->reject();
        const QPoint ponto = SelecaoPontoNaLinha(g, linha);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        visto.realcadas = SelecaoRealcadas(g);
        visto.selecionado = j->pEditNomePacienteSelecionado->text();
        visto.exames = SelecaoTexto(j->pDBGridExames, 0);
        if (caso.duplo) {  // the second press comes as the double-click, then its release
          QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
          QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, ponto);
        }
        if (j->pPageControlPaciente->currentWidget() == j->pTabSheetDadosPaciente)
          visto.dados = j->pDBEditNome->text();
        if (!j->isVisible()) return;
        if (caso.fecha)
          caso.fecha(*j);
        else
          j->reject();  // the double-click opened nothing
      });
      janela.Acao("pMenuItemAbrir")->trigger();
      if (janela.ModoDoExame() == 20) {
        visto.aberto = pDataModuleTolvex->pTablePacientes.FieldByName("NOME").AsString() + " " +
                       pDataModuleTolvex->pTableExames.FieldByName("NUMEROEXAME").AsString();
        janela.Acao("pMenuItemFechar")->trigger();
      }
      vistos << visto;
    }
    antesDeSair = respostas.Textos();
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  ASSERT_EQ(vistos.size(), 3);

  for (const Visto& v : vistos) {
    SCOPED_TRACE(std::string(v.caso) + ": " + v.clicada.toStdString());
    EXPECT_EQ(v.realcadas.join(", ").toStdString(), v.clicada.toStdString());
  }
  const Visto& clique = vistos[0];
  ASSERT_TRUE(clique.clicada.startsWith("Paciente "));
  const QString exame = QString::number(100 + clique.clicada.mid(9).toInt());
  EXPECT_EQ(clique.selecionado.toStdString(), clique.clicada.toStdString());
  EXPECT_EQ(clique.exames.toStdString(), exame.toStdString());
  EXPECT_EQ(clique.aberto.toStdString(), (clique.clicada + " " + exame).toStdString());
  EXPECT_EQ(vistos[1].dados.toStdString(), vistos[1].clicada.toStdString());
  EXPECT_EQ(vistos[1].aberto.toStdString(), "");
  EXPECT_EQ(vistos[2].aberto.toStdString(), ("Paciente 01 " + vistos[2].clicada).toStdString());
  EXPECT_TRUE(antesDeSair.isEmpty()) << antesDeSair.join("|").toStdString();
}
