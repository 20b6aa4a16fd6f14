#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TCanalECG.h"
#include "TEletro.h"
#include "Types.h"
#include "frmDialogoConfigCanal.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Settings of the metabolic-screen tests: the screen shown at start, no treadmill control, no analyzer.
void FaixasGraficosPreparaBase(int derivacoes, bool telaGraficos) {
  GravaDBCLocal(NovaBaseVoran());
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Ergometro", "ControleAutomatico", false);
  registro.WriteInteger("Geral", "NumeroDerivacoes", derivacoes);
  registro.WriteBool("Geral", "TelaGraficosVisivel", telaGraficos);
  const int canais[3] = {7, 1, 10};
  for (int k = 0; k < 3; ++k) registro.WriteInteger("Geral", QString("Canal Grafico %1").arg(k + 1), canais[k]);
}

// Runs the program on a simulated module and hands the window to the test.
void FaixasGraficosComConsole(const std::function<void(TpJanelaMonitorECG&)>& teste) {
  SimModuloUSB::Config c;
  c.Velocidade = 10;
  SimModuloUSB modulo(c);
  modulo.TocaEcg({});
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    teste(janela);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
}

QString FaixasGraficosTexto(TpJanelaMonitorECG& j, const QString& nome) {
  if (auto* b = j.findChild<QPushButton*>(nome)) return b->text();
  return j.findChild<QLabel*>(nome)->text();
}

bool FaixasGraficosVisivel(TpJanelaMonitorECG& j, const QString& nome) {
  return j.findChild<QWidget*>(nome)->isVisibleTo(&j);
}
}  // namespace

// The strips of the metabolic screen with 12 leads: each button names and configures its strip's
// lead; the gain labels follow the module; the colour swatches take a colour from the colour
// dialog, which the paint bucket then gives the lead of a clicked strip.
TEST(FaixasGraficos, BotoesGanhosEAmostraDeCor) {
  PastasNovas pastas;
  FaixasGraficosPreparaBase(12, true);
  FaixasGraficosComConsole([](TpJanelaMonitorECG& janela) {
    ASSERT_FALSE(janela.SemEletro);
    EXPECT_EQ(janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex(), 1);
    EXPECT_TRUE(janela.Controle("pPanelECGGraficos")->isEnabled());
    const int canais[3] = {7, 1, 10};
    for (int k = 0; k < 3; ++k) {
      const QString botao = QString("pBotaoConfiguraCanalGraficos%1").arg(k);
      EXPECT_TRUE(FaixasGraficosVisivel(janela, QString("pPanelBotaoCanal%1Graficos").arg(k + 1)));
      EXPECT_EQ(janela.Controle(botao)->property("Tag").toInt(), canais[k]);
      EXPECT_EQ(FaixasGraficosTexto(janela, botao), janela.CanalDaFaixa(canais[k])->PegaNome());
      const QString ganho = QString("pLabelSensibilidadeCanalGraficos%1").arg(k);
      EXPECT_EQ(FaixasGraficosTexto(janela, ganho), "10");
      EXPECT_EQ(janela.findChild<QLabel*>(ganho)->palette().color(QPalette::WindowText), QColor(Qt::white));
      EXPECT_EQ(FaixasGraficosTexto(janela, QString("pLabelUnidadeCanalGraficos%1").arg(k)), "mm/mV");  // one line
    }
    EXPECT_EQ(FaixasGraficosTexto(janela, "pBotaoConfiguraCanalGraficos1"), "DII");
    // The record buttons under both screens.
    EXPECT_EQ(FaixasGraficosTexto(janela, "pBotaoRegistroCurto"), "Curto (F8)");
    EXPECT_EQ(janela.Controle("pBotaoRegistroCurto")->toolTip(), "Efetuar um registro curto do traçado");
    for (const char* nome : {"pBotaoRegistroLongo", "pBotaoRegistroDeRepouso"})
      EXPECT_TRUE(FaixasGraficosVisivel(janela, nome)) << nome;

    // The second strip's button opens the channel dialog of its lead; 20 mm/mV reaches the module.
    QString titulo;
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* d = qobject_cast<TpFrmDialogoConfigCanal*>(w);
      ASSERT_NE(d, nullptr);
      titulo = d->windowTitle();
      d->pComboBoxSensibilidade->setCurrentIndex(2);
      d->pBotaoOK->click();
    }});
    QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoConfiguraCanalGraficos1"), Qt::LeftButton);
    EXPECT_EQ(roteiro.Executados(), 1);
    EXPECT_EQ(titulo, "Canal DII");
    EXPECT_EQ(janela.Eletro()->GetGanho(1), 20);
    EXPECT_EQ(FaixasGraficosTexto(janela, "pLabelSensibilidadeCanalGraficos1"), "20");
    EXPECT_EQ(FaixasGraficosTexto(janela, "pLabelSensibilidadeCanalGraficos0"), "10");

    // Colour swatches: the dialog starts at the swatch's colour; a confirmed colour goes to both,
    // a cancelled one changes nothing.
    RespondedorFila cores;
    RespostaTeste vermelho;
    vermelho.cor = clRed;
    cores.Responde(vermelho);
    RespostaTeste cancelado;
    cancelado.cor = clBlue;
    cancelado.aceito = false;
    cores.Responde(cancelado);
    QTest::mouseClick(janela.Controle("pPanelCorTracadoGraficos"), Qt::LeftButton);
    QTest::mouseClick(janela.Controle("pPanelCorTracado"), Qt::LeftButton);
    ASSERT_EQ(cores.Perguntas().size(), 2);
    EXPECT_EQ(cores.Perguntas()[0].tipo, PerguntaDialogo::Tipo::Cor);
    EXPECT_EQ(cores.Perguntas()[0].cor, clYellow);
    EXPECT_EQ(cores.Perguntas()[1].cor, clRed);
    for (const char* amostra : {"pPanelCorTracado", "pPanelCorTracadoGraficos"})
      EXPECT_EQ(janela.Controle(amostra)->property("Color").toUInt(), static_cast<uint>(clRed)) << amostra;

    // The graphs page's bucket, on screen only: a click on the first strip colours its lead.
    JanelasConsole().CorDoTracado = [](QWidget*) { return 0; };
    QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoBaldeGraficos"), Qt::LeftButton);
    EXPECT_TRUE(janela.findChild<QPushButton*>("pBotaoBalde")->isChecked());
    QTest::mouseClick(janela.findChild<QWidget*>("pPanelCanal1Graficos"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pFrmDialogoConfigGerais->CanalTela[7], static_cast<int>(clRed));
    EXPECT_EQ(janela.CanalDaFaixa(7)->PegaCor(), clRed);
    QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoBaldeGraficos"), Qt::LeftButton);
    EXPECT_FALSE(janela.findChild<QPushButton*>("pBotaoBalde")->isChecked());
  });
}

// With twelve leads "Gr. Met." is enabled like its menu item, at idle and in the exercise
// phase, and switches the screen as the menu item does.
TEST(FaixasGraficos, BotaoGrMetComoOItemDoMenu) {
  PastasNovas pastas;
  FaixasGraficosPreparaBase(12, false);
  SubstituiJanelasPaciente("Paciente Teste", 70);
  FaixasGraficosComConsole([](TpJanelaMonitorECG& janela) {
    auto* telas = janela.findChild<QStackedWidget*>("pPageControlTelas");
    const auto confere = [&](const char* quando) {
      SCOPED_TRACE(quando);
      EXPECT_TRUE(janela.Habilitado("pMenuItemGraficosMet"));
      EXPECT_TRUE(janela.Habilitado("pToolbarButtonGrafMetabolicos"));
      const int antes = telas->currentIndex();
      janela.Acao("pToolbarButtonGrafMetabolicos")->trigger();
      EXPECT_EQ(telas->currentIndex(), 1 - antes);
      janela.Acao("pToolbarButtonGrafMetabolicos")->trigger();
      EXPECT_EQ(telas->currentIndex(), antes);
    };
    confere("ocioso");
    ComecaExame(janela);
    confere("esforço");
    RespondedorFila respostas;
    DescartaExame(janela, respostas);
  });
}

// Without an analyzer the FeO2 and FeCO2 value boxes hold no text (their captions belong
// to the gas graph, whose legend they are).
TEST(FaixasGraficos, CaixasFeO2EFeCO2VaziasSemAnalisador) {
  PastasNovas pastas;
  FaixasGraficosPreparaBase(12, true);
  FaixasGraficosComConsole([](TpJanelaMonitorECG& janela) {
    for (const char* caixa : {"GroupBoxFeO2", "GroupBoxFeCO2"}) {
      QStringList textos;
      for (const QLabel* l : janela.findChild<QWidget*>(caixa)->findChildren<QLabel*>())
        if (l->isVisibleTo(&janela)) textos << l->text();
      EXPECT_EQ(textos.join("").trimmed(), "") << caixa;
    }
    EXPECT_EQ(FaixasGraficosTexto(janela, "pLabelGraficosFeO2"), "FeO2");
    EXPECT_EQ(FaixasGraficosTexto(janela, "pLabelGraficosFeCO2"), "FeCO2");
  });
}

// One lead: the metabolic screen is forced and cannot be left, one strip shows channel 0.
TEST(FaixasGraficos, UmaDerivacaoSoNaTelaMetabolica) {
  PastasNovas pastas;
  FaixasGraficosPreparaBase(1, false);
  FaixasGraficosComConsole([](TpJanelaMonitorECG& janela) {
    ASSERT_FALSE(janela.SemEletro);
    EXPECT_EQ(janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex(), 1);
    EXPECT_TRUE(janela.Acao("pMenuItemGraficosMet")->isChecked());
    EXPECT_FALSE(janela.Acao("pMenuItemGraficosMet")->isEnabled());
    EXPECT_FALSE(janela.Acao("pToolbarButtonGrafMetabolicos")->isEnabled());
    EXPECT_TRUE(FaixasGraficosVisivel(janela, "pPanelBotaoCanal1Graficos"));
    EXPECT_TRUE(FaixasGraficosVisivel(janela, "pPanelCanal1Graficos"));
    for (const char* nome :
         {"pPanelBotaoCanal2Graficos", "pPanelCanal2Graficos", "pPanelBotaoCanal3Graficos", "pPanelCanal3Graficos"})
      EXPECT_FALSE(FaixasGraficosVisivel(janela, nome)) << nome;
    EXPECT_EQ(janela.Controle("pBotaoConfiguraCanalGraficos0")->property("Tag").toInt(), 0);
    EXPECT_EQ(FaixasGraficosTexto(janela, "pBotaoConfiguraCanalGraficos0"), pFrmDialogoConfigGerais->Nome1Derivacao);
    EXPECT_EQ(FaixasGraficosTexto(janela, "pLabelSensibilidadeCanalGraficos0"), "10");
    EXPECT_EQ(FaixasGraficosTexto(janela, "pBotaoRegistroCurto"), "Registro (F8)");
    EXPECT_EQ(janela.Controle("pBotaoRegistroCurto")->toolTip(), "Efetuar um registro do traçado");
    for (const char* nome : {"pBotaoRegistroLongo", "pBotaoRegistroDeRepouso"})
      EXPECT_FALSE(FaixasGraficosVisivel(janela, nome)) << nome;
    QTest::keyClick(&janela, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex(), 1);
  });
}

// Without a module the strips' panel, with its buttons, and the colour swatches are disabled.
TEST(FaixasGraficos, SemModuloDesabilitadas) {
  PastasNovas pastas;
  FaixasGraficosPreparaBase(12, true);
  RespondedorFila respostas;
  bool painel = true, botao = true, amostra = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    painel = janela.Controle("pPanelECGGraficos")->isEnabled();
    botao = janela.Controle("pBotaoConfiguraCanalGraficos0")->isEnabled();
    amostra = janela.Controle("pPanelCorTracadoGraficos")->isEnabled();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(painel);
  EXPECT_FALSE(botao);
  EXPECT_FALSE(amostra);
}
