#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QToolButton>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "ServicosRevisao.h"
#include "TSQLConnection.h"
#include "frmRegistros.h"
#include "frmResultados.h"
#include "frmTabela.h"
#include "main.h"

namespace {

QString RevisaoConsolePainel(const TpJanelaMonitorECG& janela) {
  return qobject_cast<QLabel*>(janela.Controle("pPanelNumRegistros"))->text();
}

// Leaves the records viewer by its exit button, running antes first.
std::function<void(QWidget*)> RevisaoConsoleSaiDosRegistros(std::function<void()> antes = {}) {
  return [antes](QWidget* w) {
    auto* registros = dynamic_cast<TpFrmRegistros*>(w);
    ASSERT_NE(registros, nullptr);
    if (antes) antes();
    registros->pToolbarButtonSair->click();
  };
}

// Answers the questions of leaving the program with Yes.
void RevisaoConsoleSai(TpJanelaMonitorECG& janela, RespondedorFila& respostas) {
  for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);
  janela.Acao("pMenuItemSair")->trigger();
}

}  // namespace

// The records command runs the review loop; after it Save follows the exam
// tables' pending changes; the report command shows the editor and leaves.
TEST(RevisaoConsole, LacoDosRegistrosESalvarSoComAlteracoes) {
  PastasNovas pastas;
  BaseExameEmRevisao(3);
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  bool salvarAoAbrir = true, salvarSemAlteracao = true, salvarComAlteracao = false, laudo = false;
  int telas = 0;
  QString painel;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    salvarAoAbrir = janela.Habilitado("pMenuItemSalvar");
    {
      RoteiroModal roteiro({RevisaoConsoleSaiDosRegistros()});
      janela.Acao("pMenuItemRegistros")->trigger();
      telas += roteiro.Executados();
    }
    salvarSemAlteracao = janela.Habilitado("pMenuItemSalvar");
    {
      RoteiroModal roteiro({RevisaoConsoleSaiDosRegistros([] {
        TClientDataSet& e = pDataModuleTolvex->pTableErgometrias;
        e.Edit();
        e.FieldByName("PESO").SetAsFloat(71);
        e.Post();
      })});
      janela.Acao("pMenuItemRegistros")->trigger();
      telas += roteiro.Executados();
    }
    salvarComAlteracao = janela.Habilitado("pMenuItemSalvar");
    painel = RevisaoConsolePainel(janela);
    janela.Acao("pMenuItemEmissaoLaudo")->trigger();
    laudo = JanelasConsole().LaudoVisivel();
    RevisaoConsoleSai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_FALSE(salvarAoAbrir);
  EXPECT_EQ(telas, 2);
  EXPECT_FALSE(salvarSemAlteracao);
  EXPECT_TRUE(salvarComAlteracao);
  EXPECT_EQ(painel, "3");
  EXPECT_TRUE(laudo);
  EXPECT_FALSE(ServicosRevisao().RegistrosMudaram);
}

// Records cut from the rhythm during the loop: the records command comes on,
// and after the loop Save and the count follow them.
TEST(RevisaoConsole, RegistrosCortadosDoRitmoLigamRegistrosESalvar) {
  PastasNovas pastas;
  BaseExameEmRevisao(0);
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  bool registrosAntes = true, registrosDepois = false, salvar = false;
  QString painel;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    registrosAntes = janela.Habilitado("pMenuItemRegistros");
    // What the rhythm window does when it cuts a record.
    TClientDataSet& r = pDataModuleTolvex->pTableRegistros;
    r.Append();
    r.FieldByName("NUMEROREGISTRO").SetAsInteger(1);
    r.FieldByName("TIPOREGISTRO").SetAsInteger(0);
    r.FieldByName("FC").SetAsInteger(90);
    r.Post();
    ASSERT_TRUE(ServicosRevisao().RegistrosMudaram);
    ServicosRevisao().RegistrosMudaram();
    registrosDepois = janela.Habilitado("pMenuItemRegistros");
    {
      RoteiroModal roteiro({RevisaoConsoleSaiDosRegistros()});
      janela.Acao("pMenuItemRegistros")->trigger();
    }
    salvar = janela.Habilitado("pMenuItemSalvar");
    painel = RevisaoConsolePainel(janela);
    RevisaoConsoleSai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_FALSE(registrosAntes);
  EXPECT_TRUE(registrosDepois);
  EXPECT_TRUE(salvar);
  EXPECT_EQ(painel, "1");
}

// Records deleted in the tables window are numbered again from 1; with none
// left the records command goes off.
TEST(RevisaoConsole, TabelasRenumeramOsRegistrosQueFicam) {
  PastasNovas pastas;
  const QString base = BaseExameEmRevisao(5);
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  const auto apaga = [](QList<int> numeros) {
    return [numeros](QWidget* w) {
      ASSERT_NE(dynamic_cast<TpFrmTabela*>(w), nullptr);
      TClientDataSet& r = pDataModuleTolvex->pTableRegistros;
      for (int n : numeros) {
        ASSERT_TRUE(r.Locate("NUMEROREGISTRO", n));
        r.Delete();
      }
      static_cast<QDialog*>(w)->reject();
    };
  };
  QString painel, painelVazio;
  bool salvar = false, registrosVazio = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    {
      RoteiroModal roteiro({apaga({2})});
      janela.Acao("pMenuItemTabelas")->trigger();
    }
    painel = RevisaoConsolePainel(janela);
    salvar = janela.Habilitado("pMenuItemSalvar");
    janela.Acao("pMenuItemSalvar")->trigger();
    {
      RoteiroModal roteiro({apaga({1, 2, 3, 4})});
      janela.Acao("pMenuItemTabelas")->trigger();
    }
    painelVazio = RevisaoConsolePainel(janela);
    registrosVazio = janela.Habilitado("pMenuItemRegistros");
    // Leaves without saving the second deletion.
    respostas.Responde(IDYES);
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(painel, "4");
  EXPECT_TRUE(salvar);
  EXPECT_EQ(painelVazio, "0");
  EXPECT_FALSE(registrosVazio);
  ConexaoBase c(base);
  const auto linhas = c.Consulta("SELECT NUMEROREGISTRO, FC FROM REGISTROS WHERE NUMEROEXAME = 7 ORDER BY 1");
  c.Close();
  const QList<QList<int>> esperadas = {{1, 101}, {2, 103}, {3, 104}, {4, 105}};
  ASSERT_EQ(linhas.size(), esperadas.size());
  for (int i = 0; i < linhas.size(); ++i) {
    EXPECT_EQ(linhas[i][0].toInt(), esperadas[i][0]);
    EXPECT_EQ(linhas[i][1].toInt(), esperadas[i][1]);
  }
}

// An exam with no module text opened for review takes the kind its record's size tells. The text is
// worked out by the program, not changed by the user: it is stored at once, and Save stays off after
// the records loop.
TEST(RevisaoConsole, ExameSemEletroTomaOTipoDoTamanhoDasAmostras) {
  struct Caso {
    int Bytes;
    const char* Eletro;
  };
  for (const Caso& caso : {Caso{12 * 4400, "SERIAL"}, Caso{105600, "USB"}}) {
    SCOPED_TRACE(caso.Eletro);
    PastasNovas pastas;
    const QString base = BaseExameEmRevisao(0);
    {
      ConexaoBase c(base);
      c.ExecSQL("UPDATE ERGOMETRIAS SET ELETRO = NULL WHERE NUMEROEXAME = 7");
      c.ExecSQL(
          "INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC, AMOSTRAS) "
          "VALUES (7, 1, 0, 90, ?)",
          {QByteArray(caso.Bytes, '\x01')});
      c.Close();
    }
    RespondedorFila respostas;
    JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
    QString noExame;
    bool salvarAoAbrir = true, salvarAposRegistros = true;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.Acao("pMenuItemAbrir")->trigger();
      noExame = pDataModuleTolvex->pTableErgometrias.FieldByName("ELETRO").AsString();
      salvarAoAbrir = janela.Habilitado("pMenuItemSalvar");
      {
        RoteiroModal roteiro({RevisaoConsoleSaiDosRegistros()});
        janela.Acao("pMenuItemRegistros")->trigger();
      }
      salvarAposRegistros = janela.Habilitado("pMenuItemSalvar");
      RevisaoConsoleSai(janela, respostas);
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    JanelasConsole() = {};
    EXPECT_EQ(noExame, caso.Eletro);
    EXPECT_FALSE(salvarAoAbrir);
    EXPECT_FALSE(salvarAposRegistros);
    ConexaoBase c(base);
    const auto linhas = c.Consulta("SELECT ELETRO FROM ERGOMETRIAS WHERE NUMEROEXAME = 7");
    c.Close();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(), caso.Eletro);
  }
}

// Looking at the results of a stored exam and leaving by "Cancela" or by closing the window
// changes nothing: Save stays off, though the exam holds the default report title it was
// given when it opened.
TEST(RevisaoConsole, ResultadosCanceladosNaoAlteramOExame) {
  PastasNovas pastas;
  {
    // An exam stored without a report title: opening it gives it the default one.
    ConexaoBase c(BaseExameEmRevisao(3));
    c.ExecSQL("UPDATE ERGOMETRIAS SET TITULODORELATORIO = NULL WHERE NUMEROEXAME = 7");
    c.Close();
  }
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  bool salvar = true, salvarAposOk = false;
  int telas = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    for (const bool fecha : {false, true}) {
      RoteiroModal roteiro({[fecha](QWidget* w) {
        auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
        ASSERT_NE(calculos, nullptr);
        if (fecha)
          calculos->reject();
        else
          calculos->pBotaoCancela->click();
      }});
      janela.Acao("pMenuItemCalculos")->trigger();
      telas += roteiro.Executados();
    }
    salvar = janela.Habilitado("pMenuItemSalvar");
    // A value changed and kept with OK turns Save on.
    RoteiroModal roteiro({[](QWidget* w) {
      auto* calculos = dynamic_cast<TpFrmCalculos*>(w);
      ASSERT_NE(calculos, nullptr);
      pDataModuleTolvex->pTableErgometrias.FieldByName("MVV").SetAsFloat(150);
      calculos->Alterado = true;
      calculos->pBotaoOK->click();
    }});
    janela.Acao("pMenuItemCalculos")->trigger();
    telas += roteiro.Executados();
    salvarAposOk = janela.Habilitado("pMenuItemSalvar");
    RevisaoConsoleSai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_EQ(telas, 3);
  EXPECT_FALSE(salvar);
  EXPECT_TRUE(salvarAposOk);
}
