#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "CursorDados.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TPaciente.h"
#include "TPaintBox.h"
#include "dvlGraph.h"
#include "frmConfigGraficos.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
void PreparaBaseGraficos() { GravaBaseExameSimples("Paciente Graficos", 80); }

// Gas sample k (1-based) of the exam: TEMPO k/2 minutes.
void AnexaAmostraGas(int k) {
  TClientDataSet& a = pDataModuleTolvex->pTableAmostrasGas;
  a.Append();
  a.FieldByName("NUMEROEXAME").SetAsInteger(pErgometria->GetNumeroExame());
  a.FieldByName("NUMEROAMOSTRA").SetAsInteger(k);
  a.FieldByName("TEMPO").SetAsFloat(k * 0.5);
  a.FieldByName("TEMPOMINUTOS").SetAsDateTime(k * 30 / 86400.0);
  a.FieldByName("FC").SetAsFloat(100.7 + k);
  a.FieldByName("VO2").SetAsFloat(1 + 0.1 * k);
  a.FieldByName("VO2REL").SetAsFloat(10 + k);
  a.FieldByName("POTENCIA").SetAsFloat(20 * k);
  a.FieldByName("POTENCIAREL").SetAsFloat(0.25 * k);
  a.FieldByName("VE").SetAsFloat(20 + k);
  a.FieldByName("DP").SetAsInteger(10000 + k);
  a.FieldByName("ESTAGIO").SetAsString(QString("E%1").arg(k));
  a.Post();
}

double Coluna(const char* nome) { return pDataModuleTolvex->pTableErgometrias.FieldByName(nome).AsFloat(); }

// Pixel of the central graph's marker m in the overlay, as the plot object computes it.
int PixelMarcador(TGrafico& c, int m) {
  const TAxis& x = *c.Grafico->XAxis();
  return static_cast<int>((c.ValorMarcador[static_cast<std::size_t>(m)] - x.OriginValue()) *
                          (c.Grafico->Xend() - c.Grafico->Xorigin()) / (x.NumberOfDivisions() * x.ScalePerDivision()));
}

void Arrasta(TPaintBox* caixa, QPoint de, QPoint para) {
  QTest::mousePress(caixa, Qt::LeftButton, {}, de);
  QTest::mouseMove(caixa, para);
  QTest::mouseRelease(caixa, Qt::LeftButton, {}, para);
}

// X of each bar (a MoveTo whose Y is a systolic value) in the pressure trend.
QMap<int, double> BarrasPressao(TdvlGraph* g) {
  QStringList comandos;
  g->getComandos(comandos);
  QMap<int, double> barras;
  static const QRegularExpression mover(R"(MoveTo\((.*), (\d+)\);)");
  for (const QString& c : comandos) {
    const auto m = mover.match(c);
    if (m.hasMatch()) barras.insert(m.captured(2).toInt(), QString(m.captured(1)).replace(',', '.').toDouble());
  }
  return barras;
}
}  // namespace

TEST(GraficosConsole, TendenciasPressaoNaAmostraMarcadoresEGraficoCentral) {
  PastasNovas pastas;
  PreparaBaseGraficos();
  SimModuloUSB modulo;
  modulo.TocaEcg({});
  RespondedorFila respostas;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
    ASSERT_TRUE(amostras.Active());

    // Power from the exam's weight (80 kg).
    pFrmDialogoConfigGerais->Potencia = 1;
    janela.CalculaPotencia(5, 10);
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelPotencia")->text(), "2,32");
    pFrmDialogoConfigGerais->Potencia = 0;
    janela.CalculaPotencia(5, 10);
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelPotencia")->text(), "185,6");
    EXPECT_NEAR(janela.ValoresGas.Potencia, 185.59, 0.01);

    // Before exercise on a manually driven treadmill the display follows the entries.
    const int faseAntes = janela.Fase;
    const bool controle = pFrmDialogoConfigGerais->ControleAutomatico;
    const int unidade = pFrmDialogoConfigGerais->UnidadeVelocidade;
    pFrmDialogoConfigGerais->ControleAutomatico = false;
    pFrmDialogoConfigGerais->UnidadeVelocidade = 1;
    janela.MudaFase(20);
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelPotencia")->text(), "0,0");
    janela.findChild<QLineEdit*>("pEditInclinacao")->setText("10");
    janela.pEditInclinacaoExit();
    janela.findChild<QLineEdit*>("pEditVelocidade")->setText("5");
    janela.pEditVelocidadeExit();
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelPotencia")->text(), "185,6");
    janela.MudaFase(faseAntes);
    pFrmDialogoConfigGerais->ControleAutomatico = controle;
    pFrmDialogoConfigGerais->UnidadeVelocidade = unidade;

    // Trends: 11 points keep 1 minute per division; the twelfth point, at 180 s, makes it 2.
    for (int k = 0; k < 11; ++k) {
      AnexaInt32(*janela.StreamFC, 100 + k);
      AnexaFloat32(*janela.StreamST, 0.1f);
    }
    janela.RedesenhaTendencias();
    EXPECT_EQ(janela.pSLGgraphST->XAxis()->ScalePerDivision(), 1);
    AnexaInt32(*janela.StreamFC, 111);
    AnexaFloat32(*janela.StreamST, 0.1f);
    janela.ContadorTendencia = 180;
    janela.FCAtual = 120;
    janela.AdicionaPontoTendencia(false);
    EXPECT_EQ(janela.pSLGgraphFC->XAxis()->ScalePerDivision(), 2);
    EXPECT_EQ(janela.pSLGgraphPA->XAxis()->ScalePerDivision(), 2);
    // The mm unit: axis -5..5 mm, the stream keeps mV.
    pFrmDialogoConfigGerais->UnidadeAmplitude = 1;
    const QByteArray st = *janela.StreamST;
    janela.RedesenhaTendencias();
    EXPECT_EQ(janela.pSLGgraphST->YAxis()->OriginValue(), -5);
    EXPECT_EQ(janela.pSLGgraphST->YAxis()->Maximo(), 5);
    EXPECT_EQ(*janela.StreamST, st);
    EXPECT_EQ(janela.findChild<QLabel*>("pStaticTextTituloGraficoST")->text(), "STY (mm)");
    pFrmDialogoConfigGerais->UnidadeAmplitude = 0;

    // Pressure bars after a redraw: from the last record before exercise, each at its trend time; none for
    // a pressure whose PAS or PAD was emptied (0 for none).
    TClientDataSet& pressao = pDataModuleTolvex->pTableRegistrosPressao;
    const struct {
      int fase, segundos, pas, pad = 80;
    } registros[] = {{10, 5, 141},   {10, 50, 142}, {30, 59, 143},   {30, 89, 0},
                     {30, 119, 144}, {40, 29, 145}, {40, 59, 146, 0}};
    int n = 0;
    for (const auto& r : registros) {
      pressao.Append();
      pressao.FieldByName("NUMEROEXAME").SetAsInteger(pErgometria->GetNumeroExame());
      pressao.FieldByName("NUMEROREGISTRO").SetAsInteger(++n);
      pressao.FieldByName("FASE").SetAsInteger(r.fase);
      pressao.FieldByName("SEGUNDOSTOTAL").SetAsInteger(r.segundos);
      for (const auto& [coluna, valor] : {std::pair{"PAS", r.pas}, std::pair{"PAD", r.pad}})
        if (valor > 0) pressao.FieldByName(coluna).SetAsInteger(valor);
      pressao.Post();
    }
    janela.TempoFimEsforco = 300;
    janela.RedesenhaTendencias();
    const QMap<int, double> barras = BarrasPressao(janela.pSLGgraphPA);
    EXPECT_FALSE(barras.contains(141));
    EXPECT_NEAR(barras.value(142), 1 / 60.0, 1e-4);
    EXPECT_NEAR(barras.value(143), 1.0, 1e-4);
    EXPECT_NEAR(barras.value(144), 2.0, 1e-4);
    EXPECT_NEAR(barras.value(145), 330 / 60.0, 1e-4);
    EXPECT_FALSE(barras.contains(0));
    EXPECT_FALSE(barras.contains(146));

    // Pressure into the latest gas sample.
    janela.UltimaPAS = 150;
    janela.UltimaPAD = 95;
    janela.GravaPressaoNaAmostra();  // phase 10
    EXPECT_EQ(janela.UltimaPAS, -1);
    janela.Fase = 30;
    janela.UltimaPAS = 150;
    janela.UltimaPAD = 95;
    janela.GravaPressaoNaAmostra();  // no sample yet: kept for the next one
    EXPECT_EQ(janela.UltimaPAS, 150);
    for (int k = 1; k <= 10; ++k) AnexaAmostraGas(k);
    janela.DuploProduto = 18000;
    janela.GravaPressaoNaAmostra();
    EXPECT_EQ(janela.UltimaPAS, -1);
    EXPECT_EQ(janela.UltimaPAD, -1);
    EXPECT_EQ(amostras.RecNo(), 10);
    EXPECT_EQ(amostras.FieldByName("PAS").AsFloat(), 150);
    EXPECT_EQ(amostras.FieldByName("PAD").AsFloat(), 95);
    EXPECT_EQ(amostras.FieldByName("DP").AsInteger(), 18000);
    amostras.SetRecNo(9);
    EXPECT_TRUE(amostras.FieldByName("PAS").IsNull());
    amostras.Last();
    janela.Fase = 10;

    // Markers switched on for the first time: rows 2, 5 and 10, stored, copied to the results.
    janela.pMenuItemMarcadoresClick();
    TGrafico& central = *janela.Grafico(TpJanelaMonitorECG::GraficoCentral);
    EXPECT_TRUE(central.MarcadoresMostrados);
    EXPECT_EQ(Coluna("POSICAOMARCADOR1"), 2);
    EXPECT_EQ(Coluna("POSICAOMARCADOR2"), 5);
    EXPECT_EQ(Coluna("POSICAOMARCADOR3"), 10);
    EXPECT_EQ(Coluna("FCMARCADOR1"), 102);
    EXPECT_EQ(Coluna("DPMARCADOR3"), 18000);
    for (const char* c : {"FCMARCADOR3", "VO2RELMARCADOR3", "POTENCIAMARCADOR3", "VEMARCADOR3", "DPMARCADOR3"}) {
      const QString maximo = QString(c).replace("MARCADOR3", "MAXAVAL").replace("POTENCIAMAXAVAL", "POTMAXAVAL");
      EXPECT_EQ(Coluna(c), Coluna(maximo.toLatin1().constData())) << c;
    }
    EXPECT_EQ(Coluna("VO2RELLAAVAL"), Coluna("VO2RELMARCADOR1"));
    EXPECT_EQ(Coluna("FCLAAVAL"), 102);
    EXPECT_EQ(pDataModuleTolvex->pTableErgometrias.FieldByName("ESTAGIOLAAVAL").AsString(), "E2");
    EXPECT_EQ(central.MarcadorAtual, 0);
    for (int i = 0; i < TpJanelaMonitorECG::GraficoCentral; ++i)
      EXPECT_EQ(janela.Grafico(i)->RegistroMarcador[1], 5) << i;

    // The drag on the overlay: 9 px grabs, 10 px does not, a vertical drag moves nothing.
    auto* caixa = janela.findChild<TPaintBox*>("pPaintBoxGC");
    const int p0 = PixelMarcador(central, 0);
    const int y = caixa->height() / 2;
    Arrasta(caixa, QPoint(p0 + 10, y), QPoint(p0 + 60, y));
    EXPECT_EQ(Coluna("POSICAOMARCADOR1"), 2);
    Arrasta(caixa, QPoint(p0 + 2, y), QPoint(p0 + 2, y + 40));
    EXPECT_EQ(Coluna("POSICAOMARCADOR1"), 2);
    EXPECT_EQ(central.RegistroMarcador[0], 2);
    const int passo = PixelMarcador(central, 1) - PixelMarcador(central, 0);  // three rows
    Arrasta(caixa, QPoint(p0 + 9, y), QPoint(p0 + 9 + passo / 3, y));
    EXPECT_EQ(Coluna("POSICAOMARCADOR1"), 3);
    EXPECT_EQ(Coluna("FCLAAVAL"), 103);
    EXPECT_EQ(janela.Grafico(4)->RegistroMarcador[0], 3);

    // The legend picks the current marker only while the markers are shown.
    janela.pShapeMarcador1MouseDown(2);
    for (int i = 0; i <= TpJanelaMonitorECG::GraficoCentral; ++i) EXPECT_EQ(janela.Grafico(i)->MarcadorAtual, 2);

    // The pressure graph copied into the centre shows one PAS/PAD caption.
    QTest::mouseClick(janela.findChild<TdvlGraph*>("pSLGgraphFCPAMet"), Qt::RightButton);
    EXPECT_TRUE(central.EixoX->Item(0)->Campo.E("TEMPO"));
    EXPECT_TRUE(central.EixoY->Item(0)->Campo.E("VEVO2"));
    QTest::mouseClick(janela.findChild<TdvlGraph*>("pSLGgraphFCPAMet"), Qt::LeftButton);
    EXPECT_TRUE(central.EixoY->Item(0)->Campo.E("FC"));
    ASSERT_EQ(central.EixoY2->Count(), 2);
    EXPECT_TRUE(central.Grafico->SecondYaxis());
    EXPECT_EQ(janela.findChild<QLabel*>("pLabelY2GC1")->text(), "PAS/PAD");
    EXPECT_FALSE(janela.findChild<QLabel*>("pLabelY2GC1")->isHidden());
    EXPECT_TRUE(janela.findChild<QLabel*>("pLabelY2GC2")->isHidden());
    EXPECT_EQ(central.RegistroMarcador[0], 3);
    EXPECT_EQ(central.MarcadorAtual, 2);
    QTest::mouseClick(janela.findChild<TdvlGraph*>("pSLGgraphRMet"), Qt::LeftButton);
    EXPECT_FALSE(central.Grafico->SecondYaxis());
    EXPECT_TRUE(janela.findChild<QLabel*>("pLabelY2GC1")->isHidden());

    // Values at a sample, and cleared.
    janela.MostraValoresAmostraGas(3);
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelCrono")->text(), "01:30");
    EXPECT_EQ(janela.ValoresGas.FC, 103);
    janela.MostraValoresAmostraGas(0);
    EXPECT_EQ(janela.findChild<QLabel*>("pPanelCrono")->text(), "00:00");
    EXPECT_EQ(janela.ValorBorg, 7);
    EXPECT_EQ(janela.ValoresGas.VE, -1);

    respostas.Responde(IDNO);  // do not save the exam
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
}

// Ten samples; the markers come on rows 2, 5 and 10, where VO2, VE and the power were in turn not measured.
// Each marker's stored value and its copy in the threshold or maximum columns are empty for what its sample
// holds none of, and so is each panel of the values at that sample; the other values are kept.
TEST(GraficosConsole, MarcadorNumaAmostraSemValorDeixaOValorVazio) {
  PastasNovas pastas;
  PreparaBaseGraficos();
  SimModuloUSB modulo;
  modulo.TocaEcg({});
  RespondedorFila respostas;
  const struct {
    int linha;
    QStringList esvaziadas;  // of the sample
    QStringList vazias;      // of the marker's columns (n for its number)
    QStringList paineisVazios;
  } casos[] = {
      {2,
       {"VO2", "VO2REL"},
       {"VO2ABSMARCADORn", "VO2RELMARCADORn", "VO2ABSLAAVAL", "VO2RELLAAVAL"},
       {"pPanelVO2Graficos", "pPanelVO2XW"}},
      {5, {"VE"}, {"VEMARCADORn"}, {"pPanelVE"}},
      {10,
       {"POTENCIA", "POTENCIAREL"},
       {"POTENCIAMARCADORn", "POTENCIARELMARCADORn", "POTMAXAVAL", "POTRELMAXAVAL"},
       {"pPanelPotencia", "pPanelVO2XW"}},
  };
  const QStringList colunas = {"VO2ABSMARCADORn", "VO2RELMARCADORn", "VEMARCADORn", "POTENCIAMARCADORn",
                               "POTENCIARELMARCADORn"};
  const QStringList paineis = {"pPanelVO2Graficos", "pPanelVE", "pPanelPotencia", "pPanelVO2XW"};
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    janela.Acao("pMenuItemNovo")->trigger();
    pFrmDialogoConfigGerais->Potencia = 1;
    pFrmDialogoConfigGerais->MarcadorLA = 0;
    pFrmDialogoConfigGerais->MarcadorMaximo = 2;
    TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
    for (int k = 1; k <= 10; ++k) AnexaAmostraGas(k);
    for (const auto& c : casos) {
      amostras.SetRecNo(c.linha);
      amostras.Edit();
      for (const QString& coluna : c.esvaziadas) amostras.FieldByName(coluna).Clear();
      amostras.Post();
    }
    janela.pMenuItemMarcadoresClick();
    TClientDataSet& e = pDataModuleTolvex->pTableErgometrias;
    for (int m = 0; m < 3; ++m) {
      const auto& c = casos[m];
      SCOPED_TRACE(c.esvaziadas.join(", ").toStdString());
      const QString n = QString::number(m + 1);
      EXPECT_EQ(e.FieldByName("POSICAOMARCADOR" + n).AsInteger(), c.linha);
      for (const QString& coluna : colunas + c.vazias) {
        const QString nome = QString(coluna).replace("MARCADORn", "MARCADOR" + n);
        EXPECT_EQ(e.FieldByName(nome).IsNull(), c.vazias.contains(coluna)) << nome.toStdString();
      }
      janela.MostraValoresAmostraGas(c.linha);
      for (const QString& painel : paineis)
        EXPECT_EQ(janela.findChild<QLabel*>(painel)->text().isEmpty(), c.paineisVazios.contains(painel))
            << painel.toStdString() << " " << janela.findChild<QLabel*>(painel)->text().toStdString();
    }
    respostas.Responde(IDNO);
    janela.Acao("pMenuItemFechar")->trigger();
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
}

// Markers switched on over three samples and over none.
TEST(GraficosConsole, MarcadoresPadraoComPoucasAmostras) {
  for (int amostras : {3, 0}) {
    PastasNovas pastas;
    PreparaBaseGraficos();
    SimModuloUSB modulo;
    modulo.TocaEcg({});
    RespondedorFila respostas;
    QList<int> posicoes;
    OpcoesEntradaVoran opcoes;
    opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
      janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
      janela.Acao("pMenuItemNovo")->trigger();
      for (int k = 1; k <= amostras; ++k) AnexaAmostraGas(k);
      janela.pMenuItemMarcadoresClick();
      for (const char* c : {"POSICAOMARCADOR1", "POSICAOMARCADOR2", "POSICAOMARCADOR3"})
        posicoes << static_cast<int>(Coluna(c));
      respostas.Responde(IDNO);
      janela.Acao("pMenuItemFechar")->trigger();
      respostas.Responde(IDYES);
      janela.close();
    };
    EXPECT_EQ(EntradaVoran(opcoes), 0);
    JanelasConsole() = {};
    EXPECT_EQ(posicoes, amostras == 3 ? (QList<int>{2, 2, 3}) : (QList<int>{-1, -1, -1})) << amostras;
  }
}

// A double-click on each trend graph opens the graph dialog on that graph; its OK
// gives the graph the new pen width, and the settings keep it as a pending change.
TEST(GraficosConsole, DuploCliqueNaTendenciaAbreAConfiguracaoDoGrafico) {
  PastasNovas pastas;
  PreparaBaseGraficos();
  SimModuloUSB modulo;
  RespondedorFila respostas;
  struct Caso {
    const char* grafico;
    TAtomico<int> TpFrmDialogoConfigGerais::*espessura;
    int nova;
  };
  const Caso casos[] = {{"pSLGgraphST", &TpFrmDialogoConfigGerais::EspessuraTracoST, 4},
                        {"pSLGgraphFC", &TpFrmDialogoConfigGerais::EspessuraTracoFC, 5},
                        {"pSLGgraphPA", &TpFrmDialogoConfigGerais::EspessuraTracoPA, 3}};
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.grafico);
      auto* g = janela.findChild<TdvlGraph*>(c.grafico);
      ASSERT_TRUE(g);
      pFrmDialogoConfigGerais->AlteracoesPendentes = false;
      TdvlGraph* alvo = nullptr;
      {
        const auto resposta = RespondeA<TpFrmConfigGraficos>([&](TpFrmConfigGraficos* dialogo) {
          alvo = dialogo->GraficoAlvo;
          dialogo->pComboBoxEspessura->setCurrentIndex(c.nova - 1);
          emit dialogo->pComboBoxEspessura->activated(c.nova - 1);
          dialogo->pBotaoOk->click();
        });
        QTest::mouseDClick(g, Qt::LeftButton, {}, g->rect().center());
        EXPECT_EQ(resposta.Respondidas(), 1);
      }
      EXPECT_EQ(alvo, g);
      EXPECT_EQ(g->PenWidth(), c.nova);
      EXPECT_EQ(pFrmDialogoConfigGerais->*c.espessura, c.nova);
      EXPECT_TRUE(pFrmDialogoConfigGerais->AlteracoesPendentes);
    }
    respostas.Responde(IDYES);  // exit
    respostas.Responde(IDNO);   // keep the settings as they were
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
}

namespace {
// What the heart-rate trends and bars of an exam show, and the predicted maximum beside them.
QStringList TendenciasEBarras(TpJanelaMonitorECG& janela) {
  QStringList r;
  for (TdvlGraph* g : {janela.pSLGgraphFC, janela.pSLGgraphST, janela.pSLGgraphPA}) {
    QStringList comandos;
    g->getComandos(comandos);
    r << comandos.join(" ");
  }
  for (const char* barra : {"pDSProgressFCMAX", "pDSProgressFCMAXBarraSup", "pDSProgressFCMAXGraficos"})
    r << QString::number(janela.findChild<QProgressBar*>(barra)->value());
  for (const char* rotulo : {"pLabelFCMAX", "pLabelFCMAX2", "pLabelFCMAX3"})
    r << janela.findChild<QLabel*>(rotulo)->text();
  return r;
}
}  // namespace

// An exam's heart-rate and ST trends, pressure bars and heart-rate bars leave with it: closed, the console
// shows them as before its first exam, and the next exam starts from empty trends and bars.
// No module: no heart rate comes but the one the test shows.
TEST(GraficosConsole, TendenciasDeUmExameNaoPassamAoSeguinte) {
  PastasNovas pastas;
  PreparaBaseGraficos();
  RespondedorFila respostas;
  QStringList antes, noExame, fechado, seguinte;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
    antes = TendenciasEBarras(janela);
    janela.Acao("pMenuItemNovo")->trigger();
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    const QStringList comeco = TendenciasEBarras(janela);
    for (int k = 0; k < 11; ++k) {
      AnexaInt32(*janela.StreamFC, 100 + k);
      AnexaFloat32(*janela.StreamST, 0.1f);
    }
    janela.RedesenhaTendencias();
    janela.MostraFrequenciaCardiaca(150);
    noExame = TendenciasEBarras(janela);
    DescartaExame(janela, respostas);
    fechado = TendenciasEBarras(janela);
    // The next exam starts as this one did.
    SubstituiJanelasPaciente("Outro Paciente", 80);
    janela.Acao("pMenuItemNovo")->trigger();
    ASSERT_EQ(janela.ModoDoExame(), MODO_EXAME);
    seguinte = TendenciasEBarras(janela);
    EXPECT_EQ(seguinte.join(" | ").toStdString(), comeco.join(" | ").toStdString());
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(noExame.size(), 9);
  // The heart-rate and ST trends were drawn (no pressure was taken).
  for (int i = 0; i < 2; ++i) EXPECT_NE(noExame[i].toStdString(), antes[i].toStdString());
  EXPECT_EQ(noExame[3].toStdString(), "150");
  EXPECT_EQ(fechado.join(" | ").toStdString(), antes.join(" | ").toStdString());
}
