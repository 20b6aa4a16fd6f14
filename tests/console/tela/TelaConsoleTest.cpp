#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QTest>
#include <functional>
#include <map>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "../EntradaLimitada.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "Espera.h"
#include "SimEletro.h"
#include "SimEsteiraKT.h"
#include "SimEsteiraKelvanor.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TEsteira.h"
#include "TSQLConnection.h"
#include "frmRecuperacao.h"
#include "ModosConsole.h"
#include "main.h"

// Each test program of this folder runs once per screen size (1024x768 and 1280x1024).
namespace {
QRect AreaDaTela() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Rejects every modal window that comes up, noting its name, title and frame; `responde`, when
// given, answers the window instead (see RespostaModal: repeated until it has closed).
RespostaModal FechaModais(QMap<QString, QRect>& vistos, std::function<void(QWidget*)> responde = {}) {
  return RespostaModal([](QWidget*) { return true; },
                       [&vistos, responde](QWidget* w) {
                         vistos.insert(w->objectName() + "/" + w->windowTitle(), w->frameGeometry());
                         if (responde)
                           responde(w);
                         else if (auto* d = qobject_cast<QDialog*>(w))
                           d->reject();
                         else
                           w->close();
                       });
}

// Whether the widget's place in the window's picture holds pixels of a colour clearly apart from
// the colour that fills most of it (its background): text that can be read.
bool TemTextoVisivel(QWidget* janela, QWidget* w) {
  const QImage img =
      janela->grab(QRect(w->mapTo(janela, QPoint(0, 0)), w->size())).toImage().convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> contagem;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++contagem[img.pixel(x, y)];
  QRgb fundo = 0;
  int maximo = -1;
  for (const auto& [cor, n] : contagem)
    if (n > maximo) maximo = n, fundo = cor;
  int distintos = 0;
  for (const auto& [cor, n] : contagem) {
    const int d = std::abs(qRed(cor) - qRed(fundo)) + std::abs(qGreen(cor) - qGreen(fundo)) +
                  std::abs(qBlue(cor) - qBlue(fundo));
    if (d > 150) distintos += n;
  }
  return distintos >= 5;
}

// The visible one-line edits of the window whose text is wider than the room inside them.
QStringList EdicoesCortadas(QWidget* janela) {
  QStringList cortadas;
  for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
    if (!e->isVisible() || e->text().isEmpty()) continue;
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e) : 0;
    const QRect dentro = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e)
                             .marginsRemoved(e->textMargins());
    // QLineEdit keeps a margin of 2 pixels on each side of its text.
    if (e->fontMetrics().horizontalAdvance(e->text()) > dentro.width() - 4)
      cortadas << e->objectName() + " \"" + e->text() + "\"";
  }
  return cortadas;
}

// Pairs of visible labels of the measures table that overlap.
QStringList RotulosSobrepostos(QWidget* tabela) {
  QList<QLabel*> rotulos;
  for (QLabel* l : tabela->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) rotulos << l;
  QStringList sobrepostos;
  for (int i = 0; i < rotulos.size(); ++i)
    for (int j = i + 1; j < rotulos.size(); ++j) {
      const QRect a(rotulos[i]->mapTo(tabela, QPoint(0, 0)),
                    QSize(rotulos[i]->fontMetrics().horizontalAdvance(rotulos[i]->text()), rotulos[i]->height()));
      const QRect b(rotulos[j]->mapTo(tabela, QPoint(0, 0)),
                    QSize(rotulos[j]->fontMetrics().horizontalAdvance(rotulos[j]->text()), rotulos[j]->height()));
      if (a.intersects(b) || rotulos[i]->width() < a.width() || rotulos[j]->width() < b.width())
        sobrepostos << rotulos[i]->objectName() + "/" + rotulos[j]->objectName();
    }
  return sobrepostos;
}

// What a person cannot read in an area: two visible controls that overlap, a caption wider than
// its control (labels, buttons, check boxes, group box titles), a control cut by the box it is in.
QStringList ProblemasDeLeitura(QWidget* area) {
  QStringList problemas;
  QList<QWidget*> folhas;
  const auto nome = [](QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    const auto* l = qobject_cast<QLabel*>(w);
    return QString(w->metaObject()->className()) + (l ? " \"" + l->text() + "\"" : QString()) + " in " +
           w->parentWidget()->objectName();
  };
  for (QWidget* w : area->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const QFontMetrics m = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      folhas << w;
      if (!l->text().isEmpty() && m.horizontalAdvance(l->text()) > l->contentsRect().width())
        problemas << nome(w) + " \"" + l->text() + "\" cut";
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      folhas << w;
      if (c->width() < c->minimumSizeHint().width()) problemas << nome(w) + " \"" + c->text() + "\" cut";
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      folhas << w;
      if (m.horizontalAdvance(QString(b->text()).remove('&')) + 4 > b->width())
        problemas << nome(w) + " \"" + b->text() + "\" cut";
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (m.horizontalAdvance(QString(g->title()).remove('&')) + 8 > g->width())
        problemas << nome(w) + " \"" + g->title() + "\" cut";
    } else if (qobject_cast<QLineEdit*>(w)) {
      folhas << w;
    }
  }
  for (QWidget* w : folhas)
    if (!w->parentWidget()->rect().contains(w->geometry())) problemas << nome(w) + " cut by its box";
  const auto lugar = [area](QWidget* w) { return QRect(w->mapTo(area, QPoint(0, 0)), w->size()); };
  for (int i = 0; i < folhas.size(); ++i)
    for (int j = i + 1; j < folhas.size(); ++j)
      if (!folhas[i]->isAncestorOf(folhas[j]) && !folhas[j]->isAncestorOf(folhas[i]) &&
          lugar(folhas[i]).intersects(lugar(folhas[j])))
        problemas << nome(folhas[i]) + " over " + nome(folhas[j]);
  return problemas;
}

// Where the pressure, double product and Borg controls of the bar are, in the window.
QMap<QString, QRect> LugaresDaBarra(QWidget* janela) {
  QMap<QString, QRect> lugares;
  for (const char* nome : {"pGroupBoxPAS", "pBotaoPASAnterior", "pEditPAS", "pBotaoPASProxima", "pGroupBoxPAD",
                           "pEditPAD", "pGroupBoxDP", "pPanelDP", "pGroupBoxBorg", "pBotaoBorgAnterior", "pPanelBorg",
                           "pBotaoBorgProxima", "pBotaoRegistroDeRepouso", "pBotaoControles"}) {
    auto* w = janela->findChild<QWidget*>(nome);
    lugares.insert(nome, w && w->isVisible() ? QRect(w->mapTo(janela, QPoint(0, 0)), w->size()) : QRect());
  }
  return lugares;
}

// Where each shown control of the control bar and of the detail bar is, in the window, by name.
QMap<QString, QRect> LugaresDosControles(QWidget* janela) {
  QMap<QString, QRect> lugares;
  for (const char* area : {"pPanelControleGeral", "pPanelBarraDeDetalhes"})
    for (QWidget* w : janela->findChild<QWidget*>(area)->findChildren<QWidget*>())
      if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
        lugares.insert(w->objectName(), QRect(w->mapTo(janela, QPoint(0, 0)), w->size()));
  return lugares;
}

// The shown controls of the control bar and of the detail bar (or the upper bar in its place) that are
// not wholly inside the screen.
QStringList ControlesForaDaTela(QWidget* janela) {
  QStringList fora;
  for (const char* area : {"pPanelControleGeral", "pPanelBarraDeDetalhes", "pPanelBarraSuperior"})
    for (QWidget* w : janela->findChild<QWidget*>(area)->findChildren<QWidget*>())
      if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_") &&
          !AreaDaTela().contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
        fora << w->objectName();
  return fora;
}
}  // namespace

TEST(TelaConsole, JanelaEDialogosCabemNaTelaETextosDoExameSaoLegiveis) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo;
  RespondedorFila respostas;
  QRect janelaIdle, minimo;
  QMap<QString, QRect> dialogos;
  QStringList cortadasRepouso, cortadasEsforco, cortadasRecuperacao, ilegiveis;
  QString crono, linha1, linha2;
  QStringList sobrepostos;
  bool medidasVisiveis = false;
  int fase = -1;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    QCoreApplication::processEvents();
    janelaIdle = janela.frameGeometry();
    minimo = QRect(QPoint(0, 0), janela.minimumSizeHint());
    {
      const auto fecha = FechaModais(dialogos);
      for (const char* item : {"pMenuItemNovo", "pMenuItemAbrir", "pMenuItemSobre", "pMenuItemUsuario"})
        janela.Acao(item)->trigger();
    }
    SubstituiJanelasPaciente("Paciente Tela", 70);
    janela.Acao("pMenuItemNovo")->trigger();
    cortadasRepouso = EdicoesCortadas(&janela);
    ConfirmaFaseExame(janela);
    fase = janela.Fase;
    QTest::keyClick(&janela, Qt::Key_F1);
    Tica(janela);
    Tica(janela);
    for (const char* nome : {"pPanelCrono", "pLinhaControlaEsteira1", "pLinhaControlaEsteira2", "pGroupBoxCronometro"}) {
      auto* w = janela.findChild<QWidget*>(nome);
      if (!w || !w->isVisible() || !TemTextoVisivel(&janela, w)) ilegiveis << nome;
    }
    crono = janela.findChild<QLabel*>("pPanelCrono")->text();
    linha1 = janela.findChild<QLabel*>("pLinhaControlaEsteira1")->text();
    linha2 = janela.findChild<QLabel*>("pLinhaControlaEsteira2")->text();
    cortadasEsforco = EdicoesCortadas(&janela);
    // The measures page of the side panel, from the menu (which leaves the metabolic screen; a panel
    // already on that page hides at the first press).
    janela.Acao("pMenuItemMedidas")->trigger();
    if (janela.findChild<QWidget*>("pPageControlEsquerda")->isHidden()) janela.Acao("pMenuItemMedidas")->trigger();
    QCoreApplication::processEvents();
    medidasVisiveis = janela.findChild<QWidget*>("Panel15")->isVisible();
    sobrepostos = RotulosSobrepostos(janela.findChild<QWidget*>("Panel15"));
    for (int s = 0; s < 8; ++s) Tica(janela);
    sobrepostos << ProblemasDeLeitura(janela.findChild<QWidget*>("pPanelMediaDobrada"));
    for (const char* nome : {"pGroupBoxTreino", "pLabelVelocidadeTreino", "pUnidadeVelocidadeTreino"}) {
      auto* w = janela.findChild<QWidget*>(nome);
      if (!w || !w->isVisible() || !TemTextoVisivel(&janela, w)) ilegiveis << nome;
    }
    cortadasRecuperacao = EdicoesCortadas(&janela);
    // The clock's ticks outrun the module: the records asked on the way wait for samples it has not
    // sent yet, and the close says they were not stored.
    DescartaExameESai(janela, respostas, {"o eletrocardiógrafo não enviou amostras novas."});
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  const QRect tela = AreaDaTela();
  EXPECT_TRUE(tela.contains(janelaIdle)) << "window " << janelaIdle.width() << "x" << janelaIdle.height();
  EXPECT_LE(minimo.width(), tela.width());
  EXPECT_LE(minimo.height(), tela.height());
  EXPECT_GE(dialogos.size(), 3);
  for (auto d = dialogos.cbegin(); d != dialogos.cend(); ++d)
    EXPECT_TRUE(tela.contains(d.value())) << d.key().toStdString() << " at " << d.value().x() << "," << d.value().y()
                                          << " " << d.value().width() << "x" << d.value().height();
  EXPECT_EQ(fase, 30);
  EXPECT_EQ(crono, "00:02");
  EXPECT_TRUE(linha1.contains("mph")) << linha1.toStdString();
  EXPECT_TRUE(linha2.startsWith("Rapido")) << linha2.toStdString();
  EXPECT_TRUE(ilegiveis.isEmpty()) << ilegiveis.join(", ").toStdString();
  EXPECT_TRUE(cortadasRepouso.isEmpty()) << cortadasRepouso.join(", ").toStdString();
  EXPECT_TRUE(cortadasEsforco.isEmpty()) << cortadasEsforco.join(", ").toStdString();
  EXPECT_TRUE(cortadasRecuperacao.isEmpty()) << cortadasRecuperacao.join(", ").toStdString();
  EXPECT_TRUE(medidasVisiveis);
  EXPECT_TRUE(sobrepostos.isEmpty()) << sobrepostos.join(", ").toStdString();
}

// The windows of an exam under review open inside the screen: anamnesis, results, tables, graphs,
// records, rhythm and export.
TEST(TelaConsole, JanelasDaRevisaoCabemNaTela) {
  PastasNovas pastas;
  BaseExameEmRevisao(2);
  RespondedorFila respostas;
  JanelasConsole().AbrirExame = [](QWidget*, bool) { return 10; };
  QMap<QString, QRect> janelas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemAbrir")->trigger();
    const auto fecha = FechaModais(janelas);
    for (const char* item : {"pMenuItemAnamneseIndicacao", "pMenuItemCalculos", "pMenuItemTabelas", "pMenuItemGraficos",
                             "pMenuItemRegistros", "pMenuItemRitmo", "pMenuItemExportarExame"})
      if (janela.Acao(item)->isEnabled()) janela.Acao(item)->trigger();
    for (int i = 0; i < 3; ++i) respostas.Responde(IDYES);  // exit
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  const QRect tela = AreaDaTela();
  EXPECT_GE(janelas.size(), 5) << QStringList(janelas.keys()).join(", ").toStdString();
  for (auto j = janelas.cbegin(); j != janelas.cend(); ++j)
    EXPECT_TRUE(tela.contains(j.value())) << j.key().toStdString() << " at " << j.value().x() << "," << j.value().y()
                                          << " " << j.value().width() << "x" << j.value().height();
}

// The value boxes of the metabolic screen show a five-digit value whole, each inside its box.
TEST(TelaConsole, ValoresDaTelaMetabolicaInteiros) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  RespondedorFila respostas;
  QStringList cortados;
  int caixas = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.Acao("pMenuItemGraficosMet")->trigger();
    QCoreApplication::processEvents();
    auto* tela = janela.findChild<QWidget*>("pPanelGraficosMetabolicos");
    for (QGroupBox* caixa : tela->findChildren<QGroupBox*>()) {
      if (caixa->objectName() == "pGroupBoxMarcadores") continue;
      ++caixas;
      for (QLabel* valor : caixa->findChildren<QLabel*>()) {
        if (valor->text().isEmpty()) valor->setText("123,45");
        QCoreApplication::processEvents();
        const QFontMetrics m = valor->fontMetrics();
        if (valor->height() < m.height() || valor->width() < m.horizontalAdvance(valor->text()) ||
            !caixa->rect().contains(valor->geometry()))
          cortados << caixa->title() + " " + valor->objectName();
      }
    }
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(caixas, 13);
  EXPECT_TRUE(cortados.isEmpty()) << cortados.join(", ").toStdString();
}

// Each control of the main window has a name of its own: the console writes a value, an enabled state
// or a caption to the control registered under a name, so a second control of that name would never
// show them.
TEST(TelaConsole, CadaControleDaJanelaComNomeProprio) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  RespondedorFila respostas;
  QStringList repetidos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    QMap<QString, int> nomes;
    for (QObject* o : janela.findChildren<QObject*>()) {
      if (o->objectName().isEmpty() || o->objectName().startsWith("qt_")) continue;
      QObject* dono = o;
      while (dono && !dono->isWidgetType()) dono = dono->parent();
      // Controls of the forms the window owns have names of their own form.
      if (dono && static_cast<QWidget*>(dono)->window() == &janela) ++nomes[o->objectName()];
    }
    for (auto n = nomes.cbegin(); n != nomes.cend(); ++n)
      if (n.value() > 1) repetidos << n.key();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_TRUE(repetidos.isEmpty()) << repetidos.join(", ").toStdString();
}

namespace {
// The buttons of the controls form as the form shows them: end of exam, protocol, the two ramp buttons.
QList<bool> BotoesControles(QWidget* formulario) {
  QList<bool> estados;
  for (const char* nome : {"pBotaoFimExame", "pBotaoEscolheProtocolo", "pBotaoAjustaRampa", "pBotaoMudaRampa"})
    estados << formulario->findChild<QPushButton*>(nome)->isEnabled();
  return estados;
}
}  // namespace

TEST(TelaConsole, BotoesDosControlesEComandosDaEsteiraSeguemOModo) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo;
  RespondedorFila respostas;
  struct Estado {
    int modo = -1;
    QList<bool> controles;
    bool setas = true, comandos = false;
  };
  QList<Estado> estados;
  QStringList comandosAbertos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    const auto anota = [&](bool fimDeExame) {
      Estado e;
      e.modo = janela.ModoDoExame();
      for (const char* seta : {"pBotaoPASAnterior", "pBotaoPASProxima", "pBotaoPADAnterior", "pBotaoPADProxima",
                               "pBotaoBorgAnterior", "pBotaoBorgProxima"})
        e.setas = e.setas && janela.findChild<QPushButton*>(seta)->isEnabled();
      e.comandos = janela.findChild<QPushButton*>("pBotaoComandosEsteira")->isEnabled();
      QMap<QString, QRect> vistos;
      const auto fecha = FechaModais(vistos, [&](QWidget* w) {
        e.controles = BotoesControles(w);
        if (fimDeExame)
          w->findChild<QPushButton*>("pBotaoFimExame")->click();
        else
          w->close();
      });
      QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoControles"), Qt::LeftButton);
      estados << e;
    };
    const auto comandos = [&] {
      QMap<QString, QRect> vistos;
      {
        const auto fecha = FechaModais(vistos);
        QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoComandosEsteira"), Qt::LeftButton);
      }
      comandosAbertos << vistos.keys().join(",");
    };
    anota(false);
    SubstituiJanelasPaciente("Paciente Controles", 70);
    janela.Acao("pMenuItemNovo")->trigger();
    anota(false);
    ConfirmaFaseExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    // The first record, asked for when leaving rest, is stored in exercise: the protocol is fixed.
    EXPECT_TRUE(QTest::qWaitFor([] { return pDataModuleTolvex->pTableRegistros.RecordCount() >= 1; }, 20000));
    Tica(janela);
    comandos();
    for (int s = 0; s < 9; ++s) Tica(janela);
    comandos();
    respostas.Responde(IDYES);  // "Deseja realmente finalizar a prova?"
    anota(true);
    anota(false);
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  const struct {
    int modo;
    QList<bool> controles;
    bool setas, comandos;
  } esperados[] = {
      {0, {false, true, false, false}, false, true},
      {10, {true, true, false, false}, true, true},
      // In recovery: a record was taken in exercise, so the protocol can no longer be chosen.
      {10, {true, false, false, false}, true, true},
      {30, {false, false, false, false}, false, true},
  };
  ASSERT_EQ(estados.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(estados[i].modo, esperados[i].modo) << i;
    EXPECT_EQ(estados[i].controles, esperados[i].controles) << i;
    EXPECT_EQ(estados[i].setas, esperados[i].setas) << i;
    EXPECT_EQ(estados[i].comandos, esperados[i].comandos) << i;
  }
  // "Comandos" opens the treadmill command panel in exercise and in recovery.
  EXPECT_EQ(comandosAbertos, QStringList(2, "pFrmEsteira/Controles da Esteira"));
}

// The settings dialog's recovery button opens the recovery form, and what it keeps is the
// recovery of the next exam.
TEST(TelaConsole, RecuperacaoConfiguradaPelasConfiguracoesValeNoExame) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  RespondedorFila respostas;
  int passos = 0;
  QString recuperacao;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    {
      // The settings dialog of a new installation: the clinic's name, the recovery form from its
      // button (answered by the next step while this one waits), then OK.
      RoteiroModal roteiro({[](QWidget* w) {
                              QTest::keyClicks(w->findChild<QLineEdit*>("pDBEditNome"), "Clinica");
                              w->findChild<QPushButton*>("pBotaoConfiguraRecuperacao")->click();
                              w->findChild<QPushButton*>("pBotaoOk")->click();
                            },
                            [](QWidget* w) {
                              auto* forma = dynamic_cast<TpFrmRecuperacao*>(w);
                              ASSERT_NE(forma, nullptr);
                              forma->pRadioFixo->click();
                              forma->pEditVelocidade->selectAll();
                              QTest::keyClicks(forma->pEditVelocidade, "2,5");
                              forma->pBotaoOk->click();
                            }});
      janela.Acao("pMenuItemProtocolo")->trigger();
      passos = roteiro.Executados();
    }
    SubstituiJanelasPaciente("Paciente Recuperacao", 70);
    janela.Acao("pMenuItemNovo")->trigger();
    ConfirmaFaseExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    for (int s = 0; s < 10; ++s) Tica(janela);
    recuperacao = janela.findChild<QLineEdit*>("pEditVelocidade")->text();
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(passos, 2);
  EXPECT_EQ(recuperacao, "2,5");
  EXPECT_FALSE(respostas.Textos().contains("O nome do usuário não pode ficar em branco."));
}

// The clinic's name, address and phone typed in the settings are kept in the database and shown
// when the settings open again.
TEST(TelaConsole, DadosDaClinicaDigitadosVoltamAoReabrirAsConfiguracoes) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  RespondedorFila respostas;
  const QStringList campos = {"pDBEditNome", "pDBEditEnderecoClinica", "pDBEditTelefoneClinica"};
  const QStringList digitados = {"Clinica Coracao", "Rua das Flores, 12", "(11) 5555-0101"};
  QStringList lidos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    {
      RoteiroModal configuracoes({[&](QWidget* w) {
        for (int i = 0; i < campos.size(); ++i) {
          auto* campo = w->findChild<QLineEdit*>(campos[i]);
          campo->selectAll();
          QTest::keyClick(campo, Qt::Key_Delete);
          QTest::keyClicks(campo, digitados[i]);
        }
        w->findChild<QPushButton*>("pBotaoOk")->click();
      }});
      janela.Acao("pMenuItemUsuario")->trigger();
    }
    {
      RoteiroModal configuracoes({[&](QWidget* w) {
        for (const QString& campo : campos) lidos << w->findChild<QLineEdit*>(campo)->text();
        w->findChild<QPushButton*>("pBotaoCancelar")->click();
      }});
      janela.Acao("pMenuItemUsuario")->trigger();
    }
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // the changed settings are not kept
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(lidos, digitados) << respostas.Textos().join(" | ").toStdString();
}

// Choosing one lead in the settings disables the two bar commands of the menu.
TEST(TelaConsole, UmaDerivacaoNasConfiguracoesDesabilitaAsBarras) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  RespondedorFila respostas;
  bool ferramentas = true, detalhes = true;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    {
      RoteiroModal configuracoes({[](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>("pDBEditNome"), "Clinica");
        auto* grupo = w->findChild<QWidget*>("pRadioGroupNroCanais");
        grupo->findChildren<QRadioButton*>().at(ItemRadioDerivacoes(1))->click();
        w->findChild<QPushButton*>("pBotaoOk")->click();
      }});
      janela.Acao("pMenuItemAmbiente")->trigger();
    }
    ferramentas = janela.Acao("pMenuItemBarradeFerramentas")->isEnabled();
    detalhes = janela.Acao("pMenuItemBarradeDetalhes")->isEnabled();
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // the changed settings are not kept
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_FALSE(ferramentas);
  EXPECT_FALSE(detalhes);
}

namespace {
// The small graphs of the metabolic screen that leave their panel or reach the strips below it.
QStringList GraficosForaDoLugar(QWidget* janela) {
  QStringList fora;
  QWidget* pequenos = janela->findChild<QWidget*>("pPanelBaseGraficosEsquerda");
  QWidget* faixas = janela->findChild<QWidget*>("pPanelECGGraficos");
  const auto lugar = [janela](QWidget* w) { return QRect(w->mapTo(janela, QPoint(0, 0)), w->size()); };
  for (QWidget* caixa : pequenos->findChildren<QWidget*>(QRegularExpression("^pPanelGraf\\d+$"))) {
    if (!caixa->isVisible()) continue;
    const QRect r = lugar(caixa);
    if (!lugar(pequenos).contains(r) || r.intersects(lugar(faixas)))
      fora << QString("%1 at %2,%3 %4x%5").arg(caixa->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
  return fora;
}
}  // namespace

// The metabolic screen (the first screen of the console) and the control bar below it, through the
// exam: every caption readable, inside its box and apart from the others, the small graphs inside
// their panel above the strips; the pressures, the double product and Borg each under its caption,
// with its arrows on its own row; every control of the bar and of the detail bar in one place from
// the idle console to the finished exam and the idle console after it, through the first pressure
// and a silence of the ECG module; the double product of the exam gone from the idle console.
TEST(TelaConsole, TelaMetabolicaEBarraDeControlesLegiveisEmLugaresFixos) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo;
  modulo.TocaEcg({});
  RespondedorFila respostas;
  QMap<QString, QStringList> problemas;
  QMap<QString, QRect> antes, depois;
  QList<std::pair<QString, QMap<QString, QRect>>> lugares;
  QStringList titulos, foraDaLinha;
  QString dpDepois, dpOcioso = "?";
  bool silencio = false;
  QList<bool> telaMetabolica;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    QWidget* barra = janela.findChild<QWidget*>("pPanelControleGeral");
    QWidget* metabolica = janela.findChild<QWidget*>("pPanelGraficosMetabolicos");
    const auto olha = [&](const QString& momento) {
      QCoreApplication::processEvents();
      problemas.insert(momento, ProblemasDeLeitura(barra) + ProblemasDeLeitura(metabolica) +
                                    GraficosForaDoLugar(&janela));
      telaMetabolica << metabolica->isVisible();
      lugares.append({momento, LugaresDosControles(&janela)});
    };
    olha("idle");
    SubstituiJanelasPaciente("Paciente Barra", 70);
    janela.Acao("pMenuItemNovo")->trigger();
    olha("rest");
    ConfirmaFaseExame(janela);
    QTest::keyClick(&janela, Qt::Key_F1);
    Tica(janela);
    olha("exercise");
    // A double product needs a measured heart rate.
    ASSERT_TRUE(EsperaAte([&] { return janela.findChild<QLabel*>("pLabelFC")->text().toInt() > 0; }, 20000));
    antes = LugaresDaBarra(&janela);
    QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoRegistroPressao"), Qt::LeftButton);
    olha("exercise, after a pressure");
    depois = LugaresDaBarra(&janela);
    dpDepois = janela.findChild<QLabel*>("pPanelDP")->text();
    for (const char* nome : {"pGroupBoxPAS", "pGroupBoxPAD", "pGroupBoxDP", "pGroupBoxBorg"}) {
      auto* caixa = janela.findChild<QGroupBox*>(nome);
      titulos << (caixa ? caixa->title() : QString());
      if (!caixa) continue;
      for (QWidget* w : caixa->findChildren<QWidget*>())
        if (std::abs(w->geometry().center().y() - caixa->contentsRect().center().y()) > 4)
          foraDaLinha << w->objectName();
    }
    // The module falls silent: the heart rate is blanked.
    modulo.Trava(true);
    silencio = EsperaAte(
        [&] {
          janela.pWatchdogTimer();
          return janela.Controle("pLabelEletroSemDados")->isVisible();
        },
        10000);
    olha("silence");
    modulo.Trava(false);
    ConfirmaFaseExame(janela);
    Tica(janela);
    olha("recovery");
    {
      QMap<QString, QRect> vistos;
      respostas.Responde(IDYES);  // "Deseja realmente finalizar a prova?"
      const auto fecha =
          FechaModais(vistos, [](QWidget* w) { w->findChild<QPushButton*>("pBotaoFimExame")->click(); });
      QTest::mouseClick(janela.findChild<QPushButton*>("pBotaoControles"), Qt::LeftButton);
    }
    olha("finished");
    DescartaExame(janela, respostas);
    olha("idle after closing");
    dpOcioso = janela.findChild<QLabel*>("pPanelDP")->text();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(problemas.size(), 8);
  EXPECT_TRUE(silencio);
  for (auto p = problemas.cbegin(); p != problemas.cend(); ++p)
    EXPECT_TRUE(p.value().isEmpty()) << p.key().toStdString() << ": " << p.value().join(", ").toStdString();
  EXPECT_EQ(titulos, QStringList({"PAS", "PAD", "DP", "Borg"}));
  EXPECT_TRUE(foraDaLinha.isEmpty()) << foraDaLinha.join(", ").toStdString();
  EXPECT_FALSE(dpDepois.isEmpty());
  for (auto a = antes.cbegin(); a != antes.cend(); ++a) {
    EXPECT_FALSE(a.value().isNull()) << a.key().toStdString() << " not shown";
    EXPECT_EQ(a.value(), depois.value(a.key())) << a.key().toStdString() << " moved";
  }
  QMap<QString, QRect> primeiros;
  QStringList movidos;
  for (const auto& [momento, lugar] : lugares)
    for (auto l = lugar.cbegin(); l != lugar.cend(); ++l) {
      if (primeiros.contains(l.key()) && primeiros.value(l.key()) != l.value())
        movidos << QString("%1 in %2 at %3,%4 %5x%6").arg(l.key(), momento).arg(l.value().x()).arg(l.value().y())
                       .arg(l.value().width()).arg(l.value().height());
      primeiros.insert(l.key(), l.value());
    }
  EXPECT_TRUE(movidos.isEmpty()) << movidos.join(", ").toStdString();
  // The analyzer's notice tells the state of its port, which the exam leaves behind.
  QStringList ociosoAoFechar = lugares.last().second.keys();
  ociosoAoFechar.removeOne("pLabelAnalisadorPerdido");
  EXPECT_EQ(QStringList(lugares.first().second.keys()).join(", ").toStdString(), ociosoAoFechar.join(", ").toStdString())
      << "the idle console after closing shows other controls than at start";
  EXPECT_EQ(dpOcioso, "");
  EXPECT_EQ(telaMetabolica, QList<bool>(8, true));
}

// The notices of a silent ECG module and of a treadmill that stopped answering, both shown in
// exercise: each can be read, nothing of the bar is cut or overlapped, and the bar's controls stay put.
TEST(TelaConsole, AvisosDeDispositivosMudosLegiveisSemMoverABarra) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  {
    TSettingsStore registro(TSettingsStore::ChavePrincipal);
    registro.WriteInteger("Ergometro", "Modelo", ESTEIRA_KELVANOR);
    registro.WriteBool("Ergometro", "ControleAutomatico", true);
  }
  SimEsteiraKelvanor esteira(ESTEIRA_KELVANOR);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB modulo;
  RespondedorFila respostas;
  bool avisos = false;
  QStringList problemas, ilegiveis;
  QMap<QString, QRect> antes, depois;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    SubstituiJanelasPaciente("Paciente Avisos", 70);
    ComecaExame(janela);
    TemposEsteira tempos;
    tempos.EsperaResposta = std::chrono::milliseconds(100);
    janela.Esteira()->DefineTempos(tempos);
    QTest::keyClick(&janela, Qt::Key_F1);
    EsperaAte([&] { return esteira.Velocidade() > 0 && janela.Eletro() && janela.Eletro()->AmostrasProcessadas() > 600; },
              15000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    antes = LugaresDaBarra(&janela);
    modulo.Trava(true);
    esteira.Silencia(true);
    const char* nomes[] = {"pLabelEletroSemDados", "pLabelEsteiraSemResposta"};
    avisos = EsperaAte(
        [&] {
          janela.pWatchdogTimer();
          janela.VerificaRespostaEsteira();
          return janela.Controle(nomes[0])->isVisible() && janela.Controle(nomes[1])->isVisible();
        },
        10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    depois = LugaresDaBarra(&janela);
    problemas = ProblemasDeLeitura(janela.findChild<QWidget*>("pPanelControleGeral"));
    for (const char* nome : nomes)
      if (!TemTextoVisivel(&janela, janela.Controle(nome))) ilegiveis << nome;
    modulo.Trava(false);
    esteira.Silencia(false);
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_TRUE(avisos);
  EXPECT_TRUE(problemas.isEmpty()) << problemas.join(", ").toStdString();
  EXPECT_TRUE(ilegiveis.isEmpty()) << ilegiveis.join(", ").toStdString();
  for (auto a = antes.cbegin(); a != antes.cend(); ++a) {
    EXPECT_FALSE(a.value().isNull()) << a.key().toStdString() << " not shown";
    EXPECT_EQ(a.value(), depois.value(a.key())) << a.key().toStdString() << " moved";
  }
}

// The side-panel buttons stay down exactly while the panel shows their page: from the start, from
// the toolbar and from the menu.
TEST(TelaConsole, BotoesDasVistasLateraisSeguemOPainel) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimModuloUSB modulo;
  RespondedorFila respostas;
  QStringList desencontros;
  int vistas = 0;
  bool eletro = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    eletro = janela.Eletro() != nullptr;
    auto* painel = janela.findChild<QStackedWidget*>("pPageControlEsquerda");
    const auto confere = [&](const QString& passo) {
      QCoreApplication::processEvents();
      const struct {
        const char* botao;
        const char* item;
        int pagina;
      } vistasLaterais[] = {{"pToolbarButtonTendencias", "pMenuItemTendencias", 0},
                            {"pToolbarButtonMedias", "pMenuItemMedias", 1},
                            {"pToolbarButtonMedidas", "pMenuItemMedidas", 2}};
      for (const auto& v : vistasLaterais) {
        // The panel on the monitor screen (which the metabolic screen may cover) on the view's page.
        const bool mostra = !painel->isHidden() && painel->currentIndex() == v.pagina;
        vistas += painel->isVisible() && mostra;
        if (janela.Acao(v.botao)->isChecked() != mostra || janela.Acao(v.item)->isChecked() != mostra)
          desencontros << QString("%1: %2 %3/%4, page %5 %6").arg(passo, v.botao).arg(janela.Acao(v.botao)->isChecked())
                              .arg(janela.Acao(v.item)->isChecked()).arg(painel->currentIndex()).arg(painel->isVisible());
      }
    };
    confere("start");
    // The menu item leaves the metabolic screen first.
    for (int i = 0; i < 2; ++i) {
      janela.Acao("pMenuItemMedidas")->trigger();
      confere(QString("menu %1").arg(i + 1));
    }
    for (int i = 0; i < 3; ++i) {
      janela.Acao("pToolbarButtonMedidas")->trigger();
      confere(QString("toolbar %1").arg(i + 1));
    }
    janela.Acao("pToolbarButtonTendencias")->trigger();
    confere("trends");
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  // Without the module the measurements view is disabled: the messages of its connection say why.
  ASSERT_TRUE(eletro) << respostas.Textos().join(" | ").toStdString();
  EXPECT_TRUE(desencontros.isEmpty()) << desencontros.join(", ").toStdString();
  EXPECT_GE(vistas, 3);
}

// The console with each kind of ECG module, through an exam: the window inside the screen and every
// control of the control bar and of the detail bar within reach (they wrap instead of widening it).
TEST(TelaConsole, BarrasDeControlesNaTelaComCadaModulo) {
  for (const int tipo : {1, 2, 3, 4}) {
    SCOPED_TRACE(tipo);
    PastasNovas pastas;
    BarramentoUsbCurto barramento;
    PreparaBaseEConfiguracao();
    {
      TSettingsStore registro(TSettingsStore::ChavePrincipal);
      registro.WriteInteger("Geral", "Versao Eletro", tipo);
      registro.WriteInteger("Geral", "Versao Eletro Atual", tipo);
      registro.WriteInteger("Geral", "Porta Eletro", 5);
    }
    SimEsteiraKT esteira(3);
    ASSERT_TRUE(esteira.LigaPorta(3));
    const std::shared_ptr<void> modulo = CriaSimEletro(tipo, 5, {}, 10, {});
    ASSERT_TRUE(modulo);
    RespondedorFila respostas;
    bool eletro = false;
    QMap<QString, QStringList> fora;
    QMap<QString, QRect> janelas;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      eletro = janela.Eletro() != nullptr;
      janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
      const auto olha = [&](const QString& momento) {
        QCoreApplication::processEvents();
        fora.insert(momento, ControlesForaDaTela(&janela));
        janelas.insert(momento, janela.frameGeometry());
      };
      olha("idle");
      SubstituiJanelasPaciente("Paciente Modulo", 70);
      janela.Acao("pMenuItemNovo")->trigger();
      olha("rest");
      ConfirmaFaseExame(janela);
      Tica(janela);
      olha("exercise");
      janela.Acao("pMenuItemBarradeDetalhes")->trigger();
      olha("exercise, upper bar");
      janela.Acao("pMenuItemBarradeDetalhes")->trigger();
      DescartaExameESai(janela, respostas);
    };
    EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
    JanelasConsole() = {};
    EXPECT_TRUE(eletro) << respostas.Textos().join("|").toStdString();
    ASSERT_EQ(fora.size(), 4);
    for (auto f = fora.cbegin(); f != fora.cend(); ++f) {
      const QRect j = janelas.value(f.key());
      EXPECT_TRUE(AreaDaTela().contains(j)) << f.key().toStdString() << ": window " << j.width() << "x" << j.height();
      EXPECT_TRUE(f.value().isEmpty()) << f.key().toStdString() << ": " << f.value().join(", ").toStdString();
    }
  }
}
