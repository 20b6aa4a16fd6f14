#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <array>
#include <map>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../EntradaLimitada.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Espera.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "SimModuloUSB.h"
#include "SimTeem.h"
#include "TErgometria.h"
#include "TGrafico.h"
#include "TSQLConnection.h"
#include "TClientDataSet.h"
#include "TestEnv.h"
#include "dvlGraph.h"
#include "main.h"

namespace {

// A graph's three axes as drawn: origin, maximum and divisions; the second Y axis only when shown.
struct EixosDesenhados {
  std::array<double, 3> origem{}, maximo{};
  std::array<int, 3> divisoes{};
  bool segundoY = false;
};

EixosDesenhados EixosDe(TdvlGraph& g) {
  EixosDesenhados e;
  const TAxis* eixos[] = {g.XAxis(), g.YAxis(), g.YAxis2()};
  for (std::size_t i = 0; i < 3; ++i) {
    e.origem[i] = eixos[i]->OriginValue();
    e.maximo[i] = eixos[i]->Maximo();
    e.divisoes[i] = eixos[i]->NumberOfDivisions();
  }
  e.segundoY = g.SecondYaxis();
  return e;
}

bool Dentro(const EixosDesenhados& e, std::size_t eixo, double v) {
  return v >= e.origem[eixo] - 1e-6 && v <= e.maximo[eixo] + 1e-6;
}

// Fields of a plot object's series, by axis (X, Y, second Y).
std::array<QStringList, 3> CamposDe(const TGrafico& g) {
  std::array<QStringList, 3> campos;
  const TEixo* eixos[] = {g.EixoX.get(), g.EixoY.get(), g.EixoY2.get()};
  for (std::size_t i = 0; i < 3; ++i)
    for (int k = 0; k < eixos[i]->Count(); ++k) campos[i] << eixos[i]->Item(k)->Campo.Nome;
  return campos;
}

// A cardiopulmonary exam: one long stage under manual control, the TEEM 100 on COM6, oxygen
// uptake per kilogram on the graphs.
void PreparaExameCardiopulmonar() {
  GravaBaseAnalisador(0, 6, true);
}

// What one print job drew: the axes of each metabolic graph when it was put on the page.
using EixosImpressos = std::map<int, EixosDesenhados>;

EixosImpressos ImprimeGraficos(TpJanelaMonitorECG& janela, bool imagem, bool central) {
  TpFrmCentralDeImpressao& c = *pFrmCentralDeImpressao;
  c.LimpaSelecao();
  if (imagem)
    c.ModoImagem();
  else
    c.ModoImpressora();
  for (int i = 0; i < 16; ++i) c.GraficosConsole[static_cast<std::size_t>(i)] = janela.Grafico(i);
  c.SecoesDaImpressao.GraficosMetabolicos = !central;
  c.SecoesDaImpressao.GraficoMetabolicoGrande = central;
  EixosImpressos impressos;
  // Graph n of the pages is on the paper when the job reports n x 5 + 20 (page one) or n x 5 + 25.
  const QMetaObject::Connection ligacao = QObject::connect(c.pProgressBar, &QProgressBar::valueChanged, [&](int v) {
    if (central) return;
    const int n = v <= 60 ? (v - 20) / 5 : (v - 25) / 5;
    if (v >= 20 && v % 5 == 0 && v != 65 && n >= 0 && n <= 14) impressos[n] = EixosDe(*c.pSLGgraphMetabolico);
  });
  EXPECT_TRUE(c.Imprime("Gráficos", true, true));
  QObject::disconnect(ligacao);
  if (central) impressos[15] = EixosDe(*c.pGraficoMetabolicoGrande);
  if (imagem) c.ModoImpressora();
  return impressos;
}

}  // namespace

// A cardiopulmonary exam measured by the simulated TEEM 100 on its own, its frames following a
// climbing treadmill load, then stored and opened: the metabolic screen shows its data, and the sixteen
// printed metabolic graphs ("Gráficos metabólicos" and "Gráfico metabólico central", on page images
// and on the printer) span exactly the console's axes, each stored point the screen shows inside
// its printed frame, the peak of the exam included.
TEST(GraficosMetabolicosImpressos, ExameMedidoPeloAnalisadorSimuladoImpressoInteiro) {
  PastasNovas pastas;
  PreparaExameCardiopulmonar();
  SimTeem teem(false);
  ASSERT_TRUE(teem.LigaPorta(6));
  SimModuloUSB modulo(ModuloRapido());
  modulo.TocaEcg({});
  SubstituiJanelasPaciente("Paciente Metabolico", 75);
  RespondedorFila respostas;
  int exame = 0, modoRevisao = 0;
  QString painelVE;
  std::array<EixosDesenhados, 16> console{};
  std::array<std::array<QStringList, 3>, 16> campos;
  std::map<QString, EixosImpressos> impressos;
  std::map<QString, QList<double>> armazenados;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    ComecaExame(janela);
    exame = pErgometria->GetNumeroExame();
    ASSERT_NE(janela.Eletro(), nullptr) << "the simulated module was not found";
    auto* rotuloFC = janela.findChild<QLabel*>("pLabelFC");
    ASSERT_TRUE(EsperaAte(
        [&] {
          janela.pWatchdogTimer();
          return !rotuloFC->text().isEmpty();
        },
        20000))
        << "no heart rate measured";
    if (!janela.CronometroRodando()) QTest::keyClick(&janela, Qt::Key_F1);
    TClientDataSet& amostras = pDataModuleTolvex->pTableAmostrasGas;
    // Four minutes of exercise on a climbing load, a frame of the analyzer every five seconds.
    for (int s = 1; s <= 240; ++s) {
      Tica(janela);
      if (s % 5) continue;
      const int antes = janela.Gas().NumeroAmostraGas;
      teem.Mede(4.0f + static_cast<float>(s) / 40, 2.0f + static_cast<float>(s) / 30);
      ASSERT_TRUE(EsperaAte([&] { return janela.Gas().NumeroAmostraGas > antes; }, 10000))
          << "the analyzer's frame at " << s << " s was not taken";
    }
    ASSERT_GE(amostras.RecordCount(), 40);
    painelVE = janela.findChild<QLabel*>("pPanelVE")->text();
    SalvaExame(janela, respostas);
    JanelasConsole().AbrirExame = [&](QWidget*, bool) {
      pDataModuleTolvex->pTableExames.Locate("NUMEROEXAME", exame);
      return 10;
    };
    janela.Acao("pMenuItemAbrir")->trigger();
    modoRevisao = janela.ModoDoExame();
    for (int i = 0; i < 16; ++i) {
      console[static_cast<std::size_t>(i)] = EixosDe(*janela.Grafico(i)->Grafico);
      campos[static_cast<std::size_t>(i)] = CamposDe(*janela.Grafico(i));
    }
    // The stored samples, every field a graph plots.
    QStringList nomes;
    for (const auto& porEixo : campos)
      for (const QStringList& c : porEixo)
        for (const QString& campo : c)
          if (!nomes.contains(campo.toUpper())) nomes << campo.toUpper();
    const QList<QVariantList> linhas = pDataModuleTolvex->pDatabaseTolvex->Consulta(
        "SELECT " + nomes.join(", ") + " FROM AMOSTRASGAS WHERE NUMEROEXAME = ?", {exame});
    for (const QVariantList& l : linhas)
      for (qsizetype k = 0; k < nomes.size(); ++k) armazenados[nomes[k]] << l[k].toDouble();
    TImpressora::Instancia().InstalaBackend(std::make_unique<TBackendImpressaoPdf>(TestEnv::NovaPasta()));
    for (const bool imagem : {true, false})
      for (const bool central : {false, true})
        impressos[QString(imagem ? "imagem" : "impressora") + (central ? " central" : " pequenos")] =
            ImprimeGraficos(janela, imagem, central);
    TImpressora::Instancia().InstalaBackend(nullptr);
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoranLimitada(opcoes), 0);
  JanelasConsole() = {};
  EXPECT_EQ(modoRevisao, 20);
  EXPECT_FALSE(painelVE.isEmpty());

  ASSERT_GE(armazenados["TEMPO"].size(), 40);
  const auto valores = [&](const QString& campo) { return armazenados[campo.toUpper()]; };

  // The peak of the exam in the top quarter of the console's axes: time, VE, VO2 rel and VO2/FC.
  const struct {
    int grafico;
    std::size_t eixo;
    const char* campo;
  } picos[] = {{1, 0, "TEMPO"}, {1, 1, "VE"}, {2, 1, "VO2REL"}, {5, 1, "VO2HR"}, {15, 0, "TEMPO"}};
  for (const auto& p : picos) {
    const EixosDesenhados& e = console[static_cast<std::size_t>(p.grafico)];
    const QList<double> v = valores(p.campo);
    ASSERT_FALSE(v.isEmpty()) << p.campo;
    const double maior = *std::max_element(v.begin(), v.end());
    EXPECT_GT(maior, e.origem[p.eixo] + 0.75 * (e.maximo[p.eixo] - e.origem[p.eixo]))
        << "graph " << p.grafico << " " << p.campo;
  }

  ASSERT_EQ(impressos.size(), 4u);
  for (const auto& [trabalho, graficos] : impressos) {
    const bool central = trabalho.endsWith("central");
    ASSERT_EQ(graficos.size(), central ? 1u : 15u) << trabalho.toStdString();
    for (const auto& [n, papel] : graficos) {
      const EixosDesenhados& tela = console[static_cast<std::size_t>(n)];
      const auto& series = campos[static_cast<std::size_t>(n)];
      SCOPED_TRACE(trabalho.toStdString() + ", graph " + std::to_string(n));
      EXPECT_EQ(papel.segundoY, tela.segundoY);
      for (std::size_t eixo = 0; eixo < (tela.segundoY ? 3u : 2u); ++eixo) {
        EXPECT_DOUBLE_EQ(papel.origem[eixo], tela.origem[eixo]) << "axis " << eixo;
        EXPECT_DOUBLE_EQ(papel.maximo[eixo], tela.maximo[eixo]) << "axis " << eixo;
      }
      // Every stored point the screen's frame holds lies inside the printed frame.
      ASSERT_FALSE(series[0].isEmpty());
      const QList<double> xs = valores(series[0][0]);
      int pontos = 0;
      QStringList fora;
      for (std::size_t eixo = 1; eixo < 3; ++eixo)
        for (const QString& campo : series[eixo]) {
          const QList<double> ys = valores(campo);
          for (qsizetype i = 0; i < xs.size(); ++i) {
            if (!Dentro(tela, 0, xs[i]) || !Dentro(tela, eixo, ys[i])) continue;
            ++pontos;
            if (!Dentro(papel, 0, xs[i]) || !Dentro(papel, eixo, ys[i]))
              fora << QString("%1 (%2, %3)").arg(campo).arg(xs[i]).arg(ys[i]);
          }
        }
      EXPECT_EQ(fora.size(), 0) << fora.mid(0, 3).join("; ").toStdString();
      if (n == 1 || n == 2 || n == 5 || n == 15) {
        EXPECT_GT(pontos, 0);
      }
    }
  }
}
