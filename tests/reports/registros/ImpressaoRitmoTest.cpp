/*
 * Prints rhythm strips from a generated recorder file onto page images and checks page counts,
 * captions, progress values and drawn pixels. The fixture creates the blocks, then starts a page
 * image and a document, before a test calls ImpressaoRitmo. The progress callback stores each
 * value in polls and cancels once cancelaEm is reached.
 */
#include <gtest/gtest.h>

#include "ArquivoRitmoTeste.h"
#include "ImpressaoRitmo.h"
#include "Numbers.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRelatorio.h"

namespace {

// Rhythm pages drawn on 300-dpi page images from a recorder file.
class ImpressaoRitmoTest : public ::testing::Test {
 protected:
  static constexpr int S = 4400, M = 480;
  void SetUp() override {
    DefineFormato(FormatoLocal{});
    // The sampling-rate object is shared by the process, so it is created only if missing and then
    // set to 600 for this test.
    if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
    CriaBlocosRitmo(relatorio, nullptr, nullptr);
    relatorio.IniciaPaginaImagem();
    relatorio.IniciaDocumento("Ritmo");
    impressao.S = S;
    impressao.Progresso = [this](int p) {
      polls.push_back(p);
      return p >= cancelaEm;
    };
    for (int c = 0; c < CanaisImpressao; ++c)
      impressao.Nomes[static_cast<std::size_t>(c)] = NomeCanalImpressao("C" + QString::number(c));
  }
  QString Rotulo(const QString& bloco, const QString& nome) {
    return dynamic_cast<TRotuloBloco*>(relatorio.Bloco(bloco)->Controle(nome))->Caption;
  }
  // Dark pixels of the page being drawn inside a rectangle.
  int Escuros(const QRect& r) {
    const QImage* p = relatorio.PaginasImagem.Atual();
    int n = 0;
    // QRect's right() and bottom() are inclusive, hence the <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(p->pixel(x, y)) < 100;
    return n;
  }

  // Must be declared before impressao, which is built from it.
  TpFrmRelatorio relatorio;
  ImpressaoRitmo impressao{relatorio};
  std::vector<int> polls;
  // Above the final progress of 100, so printing runs to the end unless a test lowers it.
  int cancelaEm = 1000;
};

TEST_F(ImpressaoRitmoTest, RitmoInteiroDeVinteECincoFaixasEmDuasPaginas) {
  ArquivoRitmoTeste arquivo(25, S, M);
  impressao.ImprimeRitmoComprimido(LeitorDeRitmo(*arquivo.Ritmo), 25, true, -1, -1);
  EXPECT_EQ(relatorio.NumeroDePaginasImagem, 2);
  // One poll per line: 25 strips, two to a line, make 13.
  EXPECT_EQ(polls.size(), 13u);
  EXPECT_EQ(polls.back(), 100);
  EXPECT_EQ(dynamic_cast<TBloco*>(relatorio.Bloco("pPanelCabecalhoRitmo")->Controle("pPanelTituloRitmo"))->Caption,
            QString::fromUtf8("Traçado de Ritmo"));
  EXPECT_EQ(Rotulo("pPanelCabecalhoRitmo", "pLabelVelocidadeRitmo"), "12,5 mm/s");
  // The last line holds strip 24 alone: one label.
  EXPECT_EQ(Rotulo("pPanelRitmo", "pLabelBlocoRitmo"), "24:07 ");
  EXPECT_EQ(Rotulo("pPanelRitmo", "pLabelBlocoRitmo2"), "");
  // The second page's line, below the margin and the rhythm header: its label and separator.
  TBloco* linha = relatorio.Bloco("pPanelRitmo");
  const int topo = 59 + relatorio.Bloco("pPanelCabecalhoRitmo")->Height;
  EXPECT_GT(Escuros(QRect(linha->Controle("pShapeRitmoTopo")->Left, topo, 600, 40)), 100);
}

TEST_F(ImpressaoRitmoTest, TrechoNormalEmBlocosDeUmaFaixa) {
  ArquivoRitmoTeste arquivo(5, S, M);
  // 2 × S + 1 samples need three blocks of one strip, polled at 33, 66 and 100, with a closing
  // 100. The last block starts at 1000 + 8800 = 9800, inside strip 2 (8800 to 13199), hence its
  // 02:07 and phase Rec.
  impressao.ImprimeTrechoRitmoNormal(LeitorDeRitmo(*arquivo.Ritmo), 5, 1000, 1000 + 2 * S + 1);
  EXPECT_EQ(polls, (std::vector<int>{33, 66, 100, 100}));
  EXPECT_EQ(relatorio.NumeroDePaginasImagem, 1);
  EXPECT_EQ(Rotulo("pPanelRegistroRitmo", "pLabeDadosRegistroRitmo"), "Rec.  02:07 C2  ");
  EXPECT_EQ(Rotulo("pPanelCabecalhoRitmo", "pLabelVelocidadeRitmo"), "25 mm/s");
}

TEST_F(ImpressaoRitmoTest, BandeirasForaDeOrdemOuCancelarNaoImprimem) {
  ArquivoRitmoTeste arquivo(5, S, M);
  // A reversed interval, and below an empty one, returns before the first progress call.
  impressao.ImprimeTrechoRitmoNormal(LeitorDeRitmo(*arquivo.Ritmo), 5, 9000, 100);
  impressao.ImprimeRitmoComprimido(LeitorDeRitmo(*arquivo.Ritmo), 5, false, 9000, 9000);
  EXPECT_TRUE(polls.empty());
  // Now the first poll already cancels, so it is the only one and no page is produced.
  cancelaEm = 0;
  impressao.ImprimeRitmoComprimido(LeitorDeRitmo(*arquivo.Ritmo), 5, true, -1, -1);
  EXPECT_EQ(polls.size(), 1u);
  EXPECT_EQ(relatorio.NumeroDePaginasImagem, 0);
}

}  // namespace
