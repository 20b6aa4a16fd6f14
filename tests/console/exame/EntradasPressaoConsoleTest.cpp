#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTestEventList>
#include <variant>

#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "ServicosJanelas.h"
#include "main.h"

namespace {
// Ctrl+A as a keyboard sends it: the control character, not the letter.
void SelecionaTudo(QWidget* w) { QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier); }

// A click into the entry, Ctrl+A and the digits.
void Digita(QLineEdit* entrada, const QString& digitos) {
  QTest::mouseClick(entrada, Qt::LeftButton);
  SelecionaTudo(entrada);
  QTest::keyClicks(entrada, digitos);
}

// What comes between a stored entry and the next typing into the same entry.
struct LinhaDigitacao {
  const char* Nome;
  const char* Digitado;  // typed and stored first; nullptr: the entry's first typing
  void (*Entre)(TpJanelaMonitorECG&, QLineEdit*);
};

const LinhaDigitacao Linhas[] = {
    {"primeira entrada", nullptr, nullptr},
    {"foco mantido depois de F6", "150", [](TpJanelaMonitorECG&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_F6); }},
    {"Tab entre", "140",
     [](TpJanelaMonitorECG&, QLineEdit* e) {
       QTest::keyClick(e, Qt::Key_F6);
       QTest::keyClick(e, Qt::Key_Tab);
       EXPECT_NE(QApplication::focusWidget(), e);
       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
       EXPECT_EQ(QApplication::focusWidget(), e);
     }},
    {"clique entre", "130",
     [](TpJanelaMonitorECG& j, QLineEdit*) {
       QTest::mouseClick(j.findChild<QPushButton*>("pBotaoRegistroPressao"), Qt::LeftButton);
     }},
};

struct ResultadoDigitacao {
  QString Mostrado;  // the entry after the refused digit
  int Gravado = -1;  // the value the next F6 stored
  int Recusas = 0;   // "O valor digitado deve estar entre 0 e 300." shown
};

// What the entry shows and the refusals said, then what F6 stores in the pressure column.
ResultadoDigitacao MostradoEGravado(QLineEdit* entrada, const RespondedorFila& respostas, const QString& coluna) {
  ResultadoDigitacao r;
  r.Mostrado = entrada->text();
  r.Recusas = static_cast<int>(respostas.Textos().count("O valor digitado deve estar entre 0 e 300."));
  QTest::keyClick(entrada, Qt::Key_F6);
  TClientDataSet& pressoes = pDataModuleTolvex->pTableRegistrosPressao;
  pressoes.Last();
  r.Gravado = pressoes.FieldByName(coluna).AsInteger();
  return r;
}
}  // namespace

// A refused pressure digit gives back what the entry showed before that typing began, whatever came between
// it and an earlier typing (F6 with the focus kept, Tab out and back, a click), and the next F6 stores that
// value: never a text remembered from an earlier typing.
class EntradasPressaoConsole : public ::testing::TestWithParam<const char*> {};

TEST_P(EntradasPressaoConsole, DigitoRecusadoDevolveOQueAEntradaMostrava) {
  const QString nome = GetParam();
  const QString coluna = nome.mid(strlen("pEdit"));
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Pressao", 70);
  RespondedorFila respostas;
  QString inicial;
  QList<ResultadoDigitacao> resultados;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 5000));
    auto* entrada = janela.findChild<QLineEdit*>(nome);
    inicial = entrada->text();
    for (const LinhaDigitacao& linha : Linhas) {
      SCOPED_TRACE(linha.Nome);
      if (linha.Digitado) {
        Digita(entrada, linha.Digitado);
        linha.Entre(janela, entrada);
      }
      respostas.Limpa();
      Digita(entrada, "1600");
      resultados << MostradoEGravado(entrada, respostas, coluna);
    }
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(resultados.size(), std::size(Linhas));
  for (std::size_t i = 0; i < std::size(Linhas); ++i) {
    SCOPED_TRACE(Linhas[i].Nome);
    const QString antes = Linhas[i].Digitado ? Linhas[i].Digitado : inicial;
    EXPECT_EQ(resultados[i].Recusas, 1);
    EXPECT_EQ(resultados[i].Mostrado.toStdString(), antes.toStdString());
    EXPECT_EQ(resultados[i].Gravado, antes.toInt());
  }
}

namespace {
// Editing keys inside a typing after "150" was stored, and a last digit the range refuses.
struct LinhaEdicao {
  const char* Nome;
  QTestEventList Teclas;
};

QTestEventList SequenciaTeclas(std::initializer_list<std::variant<const char*, Qt::Key>> partes) {
  QTestEventList teclas;
  for (const auto& parte : partes) {
    if (const auto* texto = std::get_if<const char*>(&parte))
      teclas.addKeyClicks(QString::fromLatin1(*texto));
    else
      teclas.addKeyClick(std::get<Qt::Key>(parte));
  }
  return teclas;
}
}  // namespace

// Backspace, Delete, the arrows, Home and End are part of a typing: a digit refused after them gives back
// what the entry showed before the typing began, never a number typed in part, and the next F6 stores it.
TEST_P(EntradasPressaoConsole, DigitoRecusadoDepoisDeEdicaoNaoDeixaNumeroParcial) {
  const QString nome = GetParam();
  const QString coluna = nome.mid(strlen("pEdit"));
  LinhaEdicao linhas[] = {
      {"Backspace", SequenciaTeclas({"15", Qt::Key_Backspace, "600"})},
      {"Delete", SequenciaTeclas({"15", Qt::Key_Left, Qt::Key_Delete, "600"})},
      {"Left e End", SequenciaTeclas({"16", Qt::Key_Left, Qt::Key_End, "00"})},
      {"Home e End", SequenciaTeclas({"16", Qt::Key_Home, Qt::Key_End, "00"})},
      {"Backspace antes dos digitos",
       SequenciaTeclas({Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, "1600"})},
  };
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Pressao", 70);
  RespondedorFila respostas;
  QList<ResultadoDigitacao> resultados;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 5000));
    auto* entrada = janela.findChild<QLineEdit*>(nome);
    for (LinhaEdicao& linha : linhas) {
      SCOPED_TRACE(linha.Nome);
      Digita(entrada, "150");
      QTest::keyClick(entrada, Qt::Key_F6);
      respostas.Limpa();
      QTest::mouseClick(entrada, Qt::LeftButton);
      SelecionaTudo(entrada);
      linha.Teclas.simulate(entrada);
      resultados << MostradoEGravado(entrada, respostas, coluna);
    }
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(resultados.size(), std::size(linhas));
  for (std::size_t i = 0; i < std::size(linhas); ++i) {
    SCOPED_TRACE(linhas[i].Nome);
    EXPECT_EQ(resultados[i].Recusas, 1);
    EXPECT_EQ(resultados[i].Mostrado.toStdString(), "150");
    EXPECT_EQ(resultados[i].Gravado, 150);
  }
}

INSTANTIATE_TEST_SUITE_P(Entradas, EntradasPressaoConsole, ::testing::Values("pEditPAS", "pEditPAD"),
                         [](const auto& info) { return std::string(info.param).substr(strlen("pEdit")); });
