#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "Impressoras.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "TEletro.h"
#include "TEletroBluetooth.h"
#include "TEletroSkyvane.h"
#include "TEletroUSB.h"
#include "TEletroUSBR2.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TestEnv.h"
#include "dvlGraph.h"
#include "frmImpressao.h"
#include "main.h"

namespace {
// Kind of the connected module, numbered as the settings' "Versao Eletro"; 0 without one.
int TipoDoModulo(const TEletro* e) {
  if (dynamic_cast<const TEletroUSB*>(e)) return 1;
  if (dynamic_cast<const TEletroSkyvane*>(e)) return 4;
  if (dynamic_cast<const TEletroBluetooth*>(e)) return 3;
  if (dynamic_cast<const TEletroUSBR2*>(e)) return 2;
  return 0;
}

// What scripts/simulate printed and how it ended, run as a newcomer runs it with this program, on
// the test `filho`, in place of Voran; `argumentos` are the script's.
struct SimulacaoSaida {
  bool terminou = false;
  int codigo = -1;
  QString texto;
};

SimulacaoSaida SimulacaoRoda(const char* filho, const QStringList& argumentos = {}) {
  QProcessEnvironment ambiente = TestEnv::AmbienteDoFilho();
  ambiente.insert("HOME", TestEnv::NovaPasta());
  ambiente.insert("BUILD_DIR", VORAN_BUILD_DIR);
  ambiente.insert("VORAN_PROGRAMA", QCoreApplication::applicationFilePath());
  ambiente.insert("VORAN_SIMULACAO_FILHO", "1");
  ambiente.insert("GTEST_FILTER", filho);
  QProcess script;
  script.setProcessEnvironment(ambiente);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(VORAN_SCRIPT_SIMULATE, argumentos);
  SimulacaoSaida saida;
  saida.terminou = script.waitForFinished(150000);
  if (!saida.terminou) script.kill(), script.waitForFinished(5000);
  saida.codigo = script.exitCode();
  saida.texto = QString::fromLocal8Bit(script.readAll());
  return saida;
}

// The graph frames of a printed page, found as the boxes of their light grey minor grids, and in
// each the pixels of plotted lines: neither paper nor grid, nor on a row or column the frame or a
// major grid line fills.
QList<int> SimulacaoTintaNosGraficos(const QImage& impressa) {
  const QImage pagina = impressa.convertToFormat(QImage::Format_RGB32);
  const int largura = pagina.width(), altura = pagina.height();
  const auto cor = [&](int x, int y) { return reinterpret_cast<const QRgb*>(pagina.constScanLine(y))[x]; };
  const auto grade = [](QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 150 && qRed(c) < 230;
  };
  const auto papel = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
  std::vector<char> visto(static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura), 0);
  const auto indice = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) + static_cast<std::size_t>(x);
  };
  QList<int> tintas;
  for (int y0 = 0; y0 < altura; ++y0)
    for (int x0 = 0; x0 < largura; ++x0) {
      if (visto[indice(x0, y0)] || !grade(cor(x0, y0))) continue;
      // The grid's lines, crossed by the major lines and the plot, joined over gaps of two pixels.
      QRect caixa(x0, y0, 1, 1);
      QList<QPoint> pilha{{x0, y0}};
      visto[indice(x0, y0)] = 1;
      while (!pilha.isEmpty()) {
        const QPoint p = pilha.takeLast();
        caixa |= QRect(p, QSize(1, 1));
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) {
            const int x = p.x() + dx, y = p.y() + dy;
            if (x < 0 || y < 0 || x >= largura || y >= altura || visto[indice(x, y)] || !grade(cor(x, y)))
              continue;
            visto[indice(x, y)] = 1;
            pilha << QPoint(x, y);
          }
      }
      if (caixa.width() < largura / 10 || caixa.height() < largura / 10) continue;
      const auto tinta = [&](int x, int y) { return !papel(cor(x, y)) && !grade(cor(x, y)); };
      std::vector<char> linha(static_cast<std::size_t>(altura), 0),
          coluna(static_cast<std::size_t>(largura), 0);
      for (int y = caixa.top(); y <= caixa.bottom(); ++y) {
        int n = 0;
        for (int x = caixa.left(); x <= caixa.right(); ++x) n += tinta(x, y);
        linha[static_cast<std::size_t>(y)] = n * 2 > caixa.width();
      }
      for (int x = caixa.left(); x <= caixa.right(); ++x) {
        int n = 0;
        for (int y = caixa.top(); y <= caixa.bottom(); ++y) n += tinta(x, y);
        coluna[static_cast<std::size_t>(x)] = n * 2 > caixa.height();
      }
      int pontos = 0;
      for (int y = caixa.top() + 2; y <= caixa.bottom() - 2; ++y)
        for (int x = caixa.left() + 2; x <= caixa.right() - 2; ++x)
          pontos +=
              tinta(x, y) && !linha[static_cast<std::size_t>(y)] && !coluna[static_cast<std::size_t>(x)];
      tintas << pontos;
    }
  return tintas;
}

// The words of the legends and keys of a PDF (those holding a letter, not the axes' numbers) that
// overlap another such word of their page, as "word / word (page n)".
QStringList SimulacaoLegendasSobrepostas(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  if (!p.waitForFinished(60000)) return {"pdftotext did not finish"};
  static const QRegularExpression pagina("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                         "yMax=\"([-0-9.]+)\">([^<]*)</word>");
  QStringList sobrepostas;
  std::vector<std::pair<QString, QRectF>> palavras;
  int numero = 0;
  const auto confere = [&] {
    for (std::size_t i = 0; i < palavras.size(); ++i)
      for (std::size_t j = i + 1; j < palavras.size(); ++j)
        if (palavras[i].second.intersects(palavras[j].second))
          sobrepostas << QString("%1 / %2 (page %3)").arg(palavras[i].first, palavras[j].first).arg(numero);
    palavras.clear();
  };
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  for (auto m = pagina.globalMatch(texto); m.hasNext();) {
    const QRegularExpressionMatch w = m.next();
    if (w.captured(0).startsWith("<page")) {
      confere();
      ++numero;
      continue;
    }
    // A word's box less a tenth of a point on each side: words that only touch do not overlap.
    const QRectF caixa(QPointF(w.captured(1).toDouble() + 0.1, w.captured(2).toDouble() + 0.1),
                       QPointF(w.captured(3).toDouble() - 0.1, w.captured(4).toDouble() - 0.1));
    static const QRegularExpression letra("[A-Za-zÀ-ÿ]");
    if (w.captured(5).contains(letra)) palavras.emplace_back(w.captured(5), caixa);
  }
  confere();
  return sobrepostas;
}

}  // namespace

// scripts/simulate with this program (on SimulacaoNova.Programa) in place of Voran: the console reaches idle
// on the simulated devices with no message box, on the ECG screen, with the ECG module of each kind the
// script offers as its second argument (none named: the first USB module).
TEST(SimulacaoNova, ConsoleOciosoNaTelaDoEletroSemMensagens) {
  if (qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "the program started by the script";
  for (const QString tipo : {"", "2", "3", "4"}) {
    SCOPED_TRACE(tipo.toStdString());
    const SimulacaoSaida saida =
        SimulacaoRoda("SimulacaoNova.Programa", tipo.isEmpty() ? QStringList() : QStringList{"3", tipo});
    ASSERT_TRUE(saida.terminou) << saida.texto.toStdString();
    EXPECT_EQ(saida.codigo, 0) << saida.texto.toStdString();
    const QString esperado = "console ocioso, tela do eletro, eletro tipo " + (tipo.isEmpty() ? QString("1") : tipo);
    EXPECT_TRUE(saida.texto.contains(esperado)) << saida.texto.toStdString();
  }
}

// scripts/simulate with this program (on SimulacaoNova.ProgramaExame) in place of Voran: a whole
// exam on the simulated devices, whose metabolic screen and printed metabolic pages show the gas
// analyzer's data.
TEST(SimulacaoNova, ExameMostraEImprimeDadosMetabolicos) {
  if (qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "the program started by the script";
  const SimulacaoSaida saida = SimulacaoRoda("SimulacaoNova.ProgramaExame");
  ASSERT_TRUE(saida.terminou) << saida.texto.toStdString();
  EXPECT_EQ(saida.codigo, 0) << saida.texto.toStdString();
  EXPECT_TRUE(saida.texto.contains("exame com dados metabolicos na tela e no papel"))
      << saida.texto.toStdString();
}

// The program that scripts/simulate starts for SimulacaoNova.ConsoleOciosoNaTelaDoEletroSemMensagens.
TEST(SimulacaoNova, Programa) {
  if (!qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "started by scripts/simulate";
  RespondedorFila respostas;
  QStringList janelas;
  const RespostaModal fecha([](QWidget*) { return true; },
                            [&janelas](QWidget* w) {
                              if (!janelas.contains(w->windowTitle())) janelas << w->windowTitle();
                              if (auto* d = qobject_cast<QDialog*>(w))
                                d->reject();
                              else
                                w->close();
                            });
  QStringList antesDoOcioso;
  int modo = -1;
  bool eletro = false, telaEletro = false;
  int tipo = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    eletro = QTest::qWaitFor([&] { return janela.Eletro() && janela.Eletro()->AmostrasProcessadas() >= 600; },
                             20000);
    antesDoOcioso = respostas.Textos() + janelas;
    tipo = TipoDoModulo(janela.Eletro());
    modo = janela.ModoDoExame();
    telaEletro = janela.findChild<QStackedWidget*>("pPageControlTelas")->currentIndex() == 0 &&
                 !janela.Acao("pMenuItemGraficosMet")->isChecked() && janela.isVisible();
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  EXPECT_TRUE(antesDoOcioso.isEmpty()) << antesDoOcioso.join(" | ").toStdString();
  EXPECT_EQ(modo, 0);
  EXPECT_TRUE(eletro);
  EXPECT_TRUE(telaEletro);
  if (antesDoOcioso.isEmpty() && modo == 0 && eletro && telaEletro)
    std::printf("console ocioso, tela do eletro, eletro tipo %d\n", tipo);
  std::fflush(stdout);
  std::quick_exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The program that scripts/simulate starts for SimulacaoNova.ExameMostraEImprimeDadosMetabolicos: a
// new exam leaves rest and the clock starts the belt on the protocol; once the analyzer has sent
// samples the metabolic screen is looked at, the exam is saved, opened again and its metabolic pages
// printed from "Impressão" with the markers on the graphs.
TEST(SimulacaoNova, ProgramaExame) {
  if (!qEnvironmentVariableIsSet("VORAN_SIMULACAO_FILHO")) GTEST_SKIP() << "started by scripts/simulate";
  RespondedorFila respostas;
  SubstituiJanelasPaciente("Paciente Simulado", 75);
  const QString pasta = TestEnv::NovaPasta();
  int modoRevisao = 0;
  QStringList paineisVazios, comLinhasNoExame, comLinhasNaRevisao, trabalhos;
  // The console's metabolic graphs that hold plotted lines.
  const auto comLinhas = [](TpJanelaMonitorECG& janela) {
    QStringList nomes;
    for (int i = 0; i < 16; ++i) {
      QStringList comandos;
      janela.Grafico(i)->Grafico->getComandos(comandos);
      if (!comandos.filter("LineTo").isEmpty()) nomes << janela.Grafico(i)->Grafico->objectName();
    }
    return nomes;
  };
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ASSERT_TRUE(
        EsperaAte([&] { return janela.Eletro() && janela.Eletro()->AmostrasProcessadas() >= 600; }, 20000));
    janela.Acao("pMenuItemNovo")->trigger();
    ConfirmaFaseExame(janela);
    if (!janela.CronometroRodando()) QTest::keyClick(&janela, Qt::Key_F1);
    const int exame = pErgometria->GetNumeroExame();
    // A frame every 5 s once the belt moves.
    ASSERT_TRUE(EsperaAte([&] { return janela.Gas().NumeroAmostraGas >= 4; }, 90000))
        << "phase " << janela.Fase << ", samples " << janela.Gas().NumeroAmostraGas;
    if (!janela.Acao("pMenuItemGraficosMet")->isChecked()) janela.Acao("pMenuItemGraficosMet")->trigger();
    QCoreApplication::processEvents();
    for (const char* painel : {"pPanelVE", "pPanelVO2Graficos", "pPanelVCO2Graficos", "pPanelQR"}) {
      auto* valor = janela.findChild<QLabel*>(painel);
      if (!valor || valor->text().isEmpty()) paineisVazios << painel;
    }
    comLinhasNoExame = comLinhas(janela);
    SalvaExame(janela, respostas);
    JanelasConsole().AbrirExame = [&](QWidget*, bool) {
      pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", exame);
      return 10;
    };
    janela.Acao("pMenuItemAbrir")->trigger();
    modoRevisao = janela.ModoDoExame();
    comLinhasNaRevisao = comLinhas(janela);
    auto backend = std::make_unique<TBackendImpressaoPdf>(pasta);
    TBackendImpressaoPdf* pdf = backend.get();
    TImpressora::Instancia().InstalaBackend(std::move(backend));
    {
      const RespostaModal imprime([](QWidget* w) { return dynamic_cast<TpFrmImpressao*>(w) != nullptr; },
                                  [](QWidget* w) {
                                    auto* d = dynamic_cast<TpFrmImpressao*>(w);
                                    if (!d->pBotaoImprimir->isEnabled()) return;
                                    for (QCheckBox* caixa : d->findChildren<QCheckBox*>())
                                      caixa->setChecked(false);
                                    d->pCheckBoxGraficosMetabolicos->setChecked(true);
                                    d->pCheckBoxGraficoMetabolicoGrande->setChecked(true);
                                    d->pCheckBoxMarcadoresNosGraficos->setChecked(true);
                                    d->pBotaoImprimir->click();
                                  });
      janela.Acao("pMenuItemImprimir")->trigger();
    }
    trabalhos = pdf->Arquivos();
    TImpressora::Instancia().InstalaBackend(nullptr);
    respostas.Responde(IDYES);  // exit
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  // Nothing said but the questions of saving and leaving: the script's analyzer, treadmill and
  // protocol are found.
  for (const QString& texto : respostas.Textos())
    EXPECT_TRUE(texto.startsWith("O exame atual não foi salvo!") ||
                texto.startsWith("Deseja gravar o Ritmo") || texto.startsWith("Deseja realmente sair"))
        << texto.toStdString();
  EXPECT_EQ(paineisVazios, QStringList());
  EXPECT_TRUE(comLinhasNoExame.contains("pSLGgraphVEFRMet")) << comLinhasNoExame.join(" ").toStdString();
  EXPECT_TRUE(comLinhasNoExame.contains("pSLGgraphCentro")) << comLinhasNoExame.join(" ").toStdString();
  EXPECT_EQ(modoRevisao, 20);
  EXPECT_EQ(comLinhasNaRevisao, comLinhasNoExame);
  // The printed pages: every graph frame, in the console's order, and lines in the frame of every graph
  // whose values the simulated devices give or the console derives from them: the module's heart rate,
  // the analyzer's VE, VO2 and VCO2 and what follows from them (R, equivalents, fractions, O2 pulse,
  // calories), the belt's power, the central graph. Those of values the simulated devices never measure
  // (VC; ST before an averaged beat) may hold no more than the exam's reference lines.
  ASSERT_FALSE(trabalhos.isEmpty());
  QList<int> tintas;
  for (const QString& trabalho : trabalhos) {
    // Every word of the legends and keys readable: none printed over another.
    const QStringList sobrepostas = SimulacaoLegendasSobrepostas(trabalho);
    EXPECT_TRUE(sobrepostas.isEmpty()) << sobrepostas.join("; ").toStdString();
    QProcess p;
    p.start("pdftoppm",
            {"-r", "150", "-aa", "no", "-aaVector", "no", "-png", trabalho, trabalho + "-pagina"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QFileInfo info(trabalho);
    for (const QString& png :
         info.dir().entryList({info.fileName() + "-pagina*.png"}, QDir::Files, QDir::Name))
      tintas += SimulacaoTintaNosGraficos(QImage(info.dir().filePath(png)));
  }
  ASSERT_EQ(tintas.size(), 16);
  const struct {
    int quadro;
    const char* grafico;
  } medidos[] = {{0, "pSLGgraphFCPAMet"},        {1, "pSLGgraphVEFRMet"},         {2, "pSLGgraphVO2VCO2Met"},
                 {3, "pSLGgraphVEVO2VEVCO2Met"}, {4, "pSLGgraphRMet"},            {5, "pSLGgraphVO2FCMet"},
                 {7, "pSLGgraphFeO2FeCO2Met"},   {8, "pSLGgraphVEVCO2"},          {9, "pSLGgraphPotenciaBorgMet"},
                 {11, "pSLGgraphVO2xPotenciaMet"}, {12, "pSLGgraphVCO2xVO2Met"}, {13, "pSLGgraphFCxVO2Met"},
                 {14, "pSLGgraphCalMet"},        {15, "pSLGgraphCentro"}};
  for (const auto& g : medidos) {
    EXPECT_TRUE(comLinhasNaRevisao.contains(g.grafico)) << g.grafico;
    EXPECT_GT(tintas[g.quadro], 20) << g.grafico;
  }
  if (!::testing::Test::HasFailure()) std::printf("exame com dados metabolicos na tela e no papel\n");
  std::fflush(stdout);
  std::quick_exit(::testing::Test::HasFailure() ? 1 : 0);
}
