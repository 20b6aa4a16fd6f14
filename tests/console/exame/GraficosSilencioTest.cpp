/*
 * Makes the simulated module fall silent in the middle of an exam and checks that the gap stays
 * empty wherever the trend is drawn. The callback measures, locks the module, measures again, and
 * then derives the X positions of the gap from the recorded heart rate stream and the pressure
 * table. Those positions are looked up in three places in turn: the live graphs, the results
 * window and the printed page. The findings are kept in locals and judged after EntradaVoran
 * returns.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "Impressoras.h"
#include "ModosConsole.h"
#include "PaginasGraficos.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SimModuloUSB.h"
#include "TEletro.h"
#include "TestEnv.h"
#include "dvlGraph.h"
#include "frmGraficos.h"
#include "frmRelatorio.h"
#include "main.h"

namespace {

// Whether a graph drew to any of the X given.
QString PontosEm(TdvlGraph* g, const QList<double>& lacunas) {
  // Lists the matching X values so that a failure names them. The 1e-4 tolerance absorbs rounding
  // in the drawn values and is far below the 0.25 between trend points. An empty lacunas also
  // gives an empty string, so the test must prove separately that the gap has points.
  QStringList achados;
  for (const double x : XDesenhados(g))
    for (const double l : lacunas)
      if (std::abs(x - l) < 1e-4) achados << QString::number(x);
  return achados.join(' ');
}

// Runs the watchdog handler by hand so the label is current when read. isVisibleTo asks whether
// the label would show within the window, whatever the state of the window itself.
bool SemEletro(TpJanelaMonitorECG& janela) {
  janela.pWatchdogTimer();
  return janela.findChild<QLabel*>("pLabelEletroSemDados")->isVisibleTo(&janela);
}

void RegistraPressao(TpJanelaMonitorECG& janela, const QString& pas) {
  janela.findChild<QLineEdit*>("pEditPAS")->setText(pas);
  QTest::keyClick(&janela, Qt::Key_F6);
}

}  // namespace

// One exam in exercise with an ECG silence of about 35 s and a pressure taken in it: the trend points of
// the silence hold no heart rate nor ST level, and no FC, ST or DP point stands in the silence on the
// live trend, on "Gráficos" of the results and on the printed graphs page, whose axes are those of the
// measured values.
TEST(GraficosSilencio, SilencioDoEletroSemPontoNosGraficos) {
  PastasNovas pastas;
  GravaBaseExameSimples("Paciente Lacuna", 70);
  SimModuloUSB::Config config;
  config.Velocidade = 10;
  SimModuloUSB modulo(config);
  modulo.TocaEcg({});
  RespondedorFila respostas;
  QByteArray fc, st;
  QList<double> lacunas, lacunaPressao;  // X of the silence's trend points and of its pressure row
  // A failed ASSERT in the callback leaves only the callback, so these start as "?": a graph that
  // was never examined then differs from the expected empty string.
  QString vivoFC = "?", vivoST = "?", revisaoFC = "?", revisaoST = "?", revisaoDP = "?", papelFC = "?",
          papelST = "?", papelDP = "?";
  double origemFC = 0, origemDP = 0, papelOrigemFC = 0, papelOrigemDP = 0;
  int menorFC = 0, menorDP = 0, telas = 0;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    auto* rotuloFC = janela.findChild<QLabel*>("pLabelFC");
    // Both values are required, since the gap is later judged on heart rate and ST level alike.
    const auto medindo = [&] {
      janela.pWatchdogTimer();
      return !rotuloFC->text().isEmpty() && !std::isnan(janela.NivelSTDoCanalRitmo());
    };
    ASSERT_TRUE(EsperaAte(medindo, 20000)) << "no heart rate or ST level measured";
    // Gives the trend measured points ahead of the gap.
    for (int s = 0; s < 30; ++s) Tica(janela);
    RegistraPressao(janela, "150");
    modulo.Trava(true);
    ASSERT_TRUE(EsperaAte([&] { return SemEletro(janela); }, 10000));
    // 10 ticks, the pressure, then 25 more put the reading inside a gap of about 35 s, long enough
    // for at least two points 15 s apart.
    for (int s = 0; s < 10; ++s) Tica(janela);
    RegistraPressao(janela, "160");
    for (int s = 0; s < 25; ++s) Tica(janela);
    modulo.Trava(false);
    ASSERT_TRUE(EsperaAte([&] { return !SemEletro(janela) && medindo(); }, 20000));
    for (int s = 0; s < 30; ++s) Tica(janela);
    RegistraPressao(janela, "170");
    fc = *janela.StreamFC;
    st = *janela.StreamST;
    // Each point is a 4-byte little-endian integer, and zero marks one without heart rate. X is in
    // minutes: index 0 stands at 0.25 and index 3 at 1.0.
    for (int k = 0; k < fc.size() / 4; ++k)
      if (qFromLittleEndian<qint32>(fc.constData() + 4 * k) == 0) lacunas << (k + 1) / 4.0;
    vivoFC = PontosEm(janela.pSLGgraphFC, lacunas);
    vivoST = PontosEm(janela.pSLGgraphST, lacunas);

    janela.MudaModo(MODO_FINALIZADO);
    TClientDataSet& pressao = pDataModuleTolvex->pTableRegistrosPressao;
    QList<int> fcs, dps;
    // A row without DP is the one taken in the silence; its seconds become minutes to match the
    // graph, so 90 s gives 1.5. The other rows supply the values for the lowest DP.
    for (pressao.First(); !pressao.Eof(); pressao.Next())
      if (pressao.FieldByName("DP").IsNull())
        lacunaPressao << pressao.FieldByName("SEGUNDOSTOTAL").AsInteger() / 60.0;
      else
        dps << pressao.FieldByName("DP").AsInteger();
    for (int k = 0; k < fc.size() / 4; ++k)
      if (const int v = qFromLittleEndian<qint32>(fc.constData() + 4 * k); v > 0) fcs << v;
    // min_element on an empty list would return end(), which must not be dereferenced; the 0 used
    // instead fails the checks for a positive minimum.
    menorFC = fcs.isEmpty() ? 0 : *std::min_element(fcs.begin(), fcs.end());
    menorDP = dps.isEmpty() ? 0 : *std::min_element(dps.begin(), dps.end());

    // "Resultados" -> "Gráficos".
    RoteiroModal roteiro({[&](QWidget* w) {
      auto* graficos = dynamic_cast<TpFrmGraficos*>(w);
      ASSERT_NE(graficos, nullptr);
      revisaoFC = PontosEm(graficos->pSLGgraphFC, lacunas);
      revisaoST = PontosEm(graficos->pSLGgraphST, lacunas);
      revisaoDP = PontosEm(graficos->pSLGgraphDP, lacunaPressao);
      origemFC = graficos->pSLGgraphFC->YAxis()->OriginValue();
      origemDP = graficos->pSLGgraphDP->YAxis()->OriginValue();
      graficos->pBotaoOK->click();
    }});
    // The script must already exist here, as the window it answers opens from this trigger; its
    // click on OK closes that window.
    janela.Acao("pMenuItemGraficos")->trigger();
    telas = roteiro.Executados();

    // The printed graphs page of the same exam.
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
    {
      TpFrmRelatorio relatorio;
      relatorio.MargemInferior = 20;
      relatorio.IniciaPaginaImagem();
      relatorio.IniciaDocumento("graficos");
      TPaginasGraficos paginas(relatorio);
      EXPECT_TRUE(paginas.ImprimeGraficos(TDadosGraficosExame::DoExame()));
      papelFC = PontosEm(paginas.pSLGgraphFC.get(), lacunas);
      papelST = PontosEm(paginas.pSLGgraphST.get(), lacunas);
      papelDP = PontosEm(paginas.pSLGgraphDP.get(), lacunaPressao);
      papelOrigemFC = paginas.pSLGgraphFC->YAxis()->OriginValue();
      papelOrigemDP = paginas.pSLGgraphDP->YAxis()->OriginValue();
    }
    // Comes after the inner block, so the report and its pages are gone before their backend is
    // replaced.
    TImpressora::Instancia().InstalaBackend(nullptr);
    DescartaExameESai(janela, respostas);
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};

  // The silence's trend points: no heart rate, no ST level; measured points on both sides.
  ASSERT_GE(lacunas.size(), 2) << "no silence in the trend";
  // The loop reads st at offsets counted from fc, so a shorter st would be read past its end.
  ASSERT_EQ(st.size(), fc.size());
  for (int k = 0; k < fc.size() / 4; ++k) {
    float v;
    const quint32 bits = qFromLittleEndian<quint32>(st.constData() + 4 * k);
    // Copies the bit pattern into a float, keeping NaN intact, where a numeric conversion would
    // change the value.
    std::memcpy(&v, &bits, 4);
    // Exact lookup works because quarters have exact binary forms and both sides use the same
    // expression.
    EXPECT_EQ(std::isnan(v), lacunas.contains((k + 1) / 4.0)) << "point " << k + 1 << ": " << v;
  }
  EXPECT_GT(lacunas.first(), 0.25);
  // The size over 16 is the X of the last point: 32 bytes are 8 points, ending at 2.0. The gap
  // must finish before it, so measuring did resume.
  EXPECT_LT(lacunas.last(), fc.size() / 16.0);
  ASSERT_EQ(lacunaPressao.size(), 1);
  EXPECT_EQ(telas, 1);
  for (const auto& [nome, achados] : {std::pair<const char*, QString>{"vivo FC", vivoFC}, {"vivo ST", vivoST},
                                      {"revisao FC", revisaoFC}, {"revisao ST", revisaoST},
                                      {"revisao DP", revisaoDP}, {"papel FC", papelFC}, {"papel ST", papelST},
                                      {"papel DP", papelDP}})
    EXPECT_EQ(achados.toStdString(), "") << nome;
  EXPECT_GT(menorFC, 0);
  // The zeros of the gap were left out of the minimum, so an axis that took them in would start
  // lower and fail here.
  EXPECT_EQ(origemFC, menorFC);
  EXPECT_EQ(papelOrigemFC, menorFC);
  EXPECT_GT(menorDP, 0);
  EXPECT_EQ(origemDP, menorDP);
  EXPECT_EQ(papelOrigemDP, menorDP);
}
